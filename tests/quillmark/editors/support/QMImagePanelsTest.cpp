// The image information panel loaded from the program's resources (filled from a record
// and read back into one, a pending image id, the title) and the image drop target (the
// flavours it takes, its highlight images, the 'RDrp' report of a drop).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KROffscreen.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/QMClassRegistrations.h"
#include "editors/images/QMUIImageData.h"
#include "editors/support/QMImageDropOnPart.h"
#include "editors/support/QMImageInfoNode.h"
#include "parts/KFDragDrop.h"
#include "support/QMEditorRoundTrip.h"
#include "support/StreamTestSupport.h"

namespace qmimagepanelstest {

using namespace qmtest;

// Packs the first four characters with the first one highest: "OrgP" gives 0x4F726750. Each goes
// through uint8_t so that a character above 127 is not sign-extended over its neighbours. The
// string must have at least four characters.
uint32_t CodeOf(const char* id)
{
    return (uint32_t(uint8_t(id[0])) << 24) | (uint32_t(uint8_t(id[1])) << 16) |
           (uint32_t(uint8_t(id[2])) << 8) | uint8_t(id[3]);
}

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

class ImageInfoPanel : public QMEditorRoundTrip {
protected:
    void SetUp() override
    {
        QMEditorRoundTrip::SetUp();
        // The panel is built from its resource by class name, as a plain part; the cast gives null
        // if some other class was made, and the assertion stops the test there.
        TKRCountedPtr<TKFLeafPart> part;
        QMLoadProgramPart(TKRDynamicString(TQMImageInfoNode::kClassName), KFCode("Node"),
                          QMImageInfoNodeID, part);
        panel = dynamic_cast<TQMImageInfoNode*>(part.Get());
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and then there may be no panel to
        // close.
        if (panel)
            panel->AsPart()->Close();
        panel = nullptr;
        QMEditorRoundTrip::TearDown();
    }
    TKRCountedPtr<TQMImageInfoNode> panel;
};

// A drag offering the flavours, its data the address of a marker.
class TOfferedDrag : public TKFDropCandidate {
public:
    int32_t GetFlavorData(uint32_t, int32_t, void*& data) override
    {
        // Flavour and index are ignored: whatever is asked for, the marker's address comes back,
        // so a test can recognise the data by pointer.
        data = &marker;
        return 0;
    }
    int marker = 0;
};

// What reaches the target's next responder.
class TDropLog : public TKFResponder {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        // The record is copied because the message only carries a pointer to it. The message then
        // goes on along the responder chain.
        if (code == QMImageDropMessage)
            drops.push_back(*reinterpret_cast<const QMImageDropRecord*>(data));
        return TKFResponder::HandleMessage(code, sender, data);
    }
    std::vector<QMImageDropRecord> drops;
};

class ImageDropTarget : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKRCountedPtrOut<TDropLog>(&log).AdoptNew(new TDropLog);
        // The chain runs from the target to the log to the application, so a report from the
        // target passes the log first.
        log->SetNextResponder(app);
        TQMImageDropOnPart::Create(target);
        target->SetNextResponder(log);
        target->SetPartID(int32_t(KFCode("Trsh")));
        target->SetNormalImageID(12001);
        target->SetHighlightImageID(12002);
        // The order of these two calls matters: when a drag offers both flavours, the one accepted
        // first here is the one reported.
        target->AcceptFlavor(KFCode("OrgP"));
        target->AcceptFlavor(KFCode("PDrg"));
    }
    void TearDown() override
    {
        target->AsPart()->Close();
        target = nullptr;
        log = nullptr;
        ApplicationTest::TearDown();
    }
    TKRCountedPtr<TOfferedDrag> Drag(std::initializer_list<const char*> flavors)
    {
        TKRCountedPtr<TOfferedDrag> drag;
        TKRCountedPtrOut<TOfferedDrag>(&drag).AdoptNew(new TOfferedDrag);
        // The flavours are added in the order given, which lets a test offer them in another order
        // than the target accepts them.
        for (const char* f : flavors)
            drag->AddFlavor(CodeOf(f));
        return drag;
    }
    // The handler the target makes for the drag, and the flavour it reports.
    TKRCountedPtr<TKFDropArea> Offer(TKFDropCandidate* drag, uint32_t& flavor)
    {
        TKRCountedPtr<TKFDropArea> area;
        bool accept = false;
        // Cleared before the call, so 0 afterwards means that the target reported no flavour. A
        // null area is the refusal.
        flavor = 0;
        target->OfferDropArea(TKRPoint(1, 1), drag, flavor, &area, accept);
        return area;
    }

    TKRCountedPtr<TDropLog> log;
    TKRCountedPtr<TQMImageDropOnPart> target;
};

TEST_F(ImageInfoPanel, ARecordShowsAndReadsBackInPercent)
{
    const struct {
        float transparency;
        int16_t hit;
        uint32_t chop;
        float shown;
    } cases[] = {{0.25f, 7, 2, 25.0f}, {0.0f, 0, 0, 0.0f}, {1.0f, -3, 9, 100.0f}};
    // One panel serves all the cases, so each fill has to replace what the last one left: the
    // zeros of the second case must overwrite 25 percent, image 7 and mode 2.
    for (const auto& c : cases) {
        TKRUIImageDisplay record;
        record.SetImageID(4242, KRNoTintIndex, 1.0f, 1.0f);
        record.SetTransparency(c.transparency);
        record.SetMode(c.chop);
        record.SetAlternateImageID(c.hit);
        panel->FillFrom(record);
        EXPECT_EQ(panel->GetImageIDField()->GetValueAsInt32(), 4242) << "a pending id shows";
        EXPECT_FLOAT_EQ(panel->GetTransparencyField()->GetValueAsReal32(), c.shown);
        EXPECT_EQ(panel->GetChopPopup()->GetSelectedItem(), int32_t(c.chop));
        EXPECT_EQ(panel->GetHitImageField()->GetValueAsInt32(), c.hit);

        TKRUIImageDisplay back;
        // The record starts out blank, so what is found in it comes from the panel's fields.
        panel->ReadInto(back);
        EXPECT_EQ(back.GetImageID(), 4242);
        // The value is shown times 100 and divided again on reading, 0.25 to 25 and back, so it is
        // compared with a tolerance.
        EXPECT_NEAR(back.GetTransparency(), c.transparency, 1e-6);
        EXPECT_EQ(back.GetMode(), c.chop);
        EXPECT_EQ(back.GetAlternateImageID(), c.hit);
    }
    // Typed into the fields: 40 stores 0.4, an image id of 0 clears the record's image.
    panel->GetTransparencyField()->SetValueAsReal32(40.0f, true);
    panel->GetImageIDField()->SetValueAsInt32(0, true);
    TKRUIImageDisplay record;
    // The record begins with an image, so the 0 checked below shows that reading cleared it and
    // did not just leave a blank record alone.
    record.SetImageID(4242, KRNoTintIndex, 1.0f, 1.0f);
    panel->ReadInto(record);
    EXPECT_NEAR(record.GetTransparency(), 0.4f, 1e-6);
    EXPECT_EQ(record.GetImageID(), 0);
    EXPECT_FALSE(record.IsImagePending());
}

TEST_F(ImageInfoPanel, TheTitleGoesToItsStaticText)
{
    panel->SetPanelTitle(TKRDynamicString("Pressed"));
    auto* title = dynamic_cast<TKFStaticTextPart*>(panel->FindPartByIDPtr(KFCode("Stat"), nullptr));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Text(title->GetTitle()), "Pressed");
    // The image part's operation fills the panel.
    TKRUIImageDisplay record;
    record.SetImageID(77, KRNoTintIndex, 1.0f, 1.0f);
    // This goes in by the general image operation instead of FillFrom, and must end in the same
    // fields.
    panel->SetImageDisplay(record);
    EXPECT_EQ(panel->GetImageIDField()->GetValueAsInt32(), 77);
}

TEST_F(ImageInfoPanel, APanelWithoutItsControlsRaisesAtItsLines)
{
    TKRCountedPtr<TQMImageInfoNode> bare;
    // Created directly and not loaded from a resource, this panel has no controls to find, so each
    // operation has to raise.
    TQMImageInfoNode::Create(bare);
    const struct {
        const char* name;
        std::function<void()> call;
        int32_t line;
    } cases[] = {
        {"the title", [&] { bare->SetPanelTitle(TKRDynamicString("x")); }, 72},
        {"reading",
         [&] {
             TKRUIImageDisplay r;
             bare->ReadInto(r);
         },
         79},
        {"filling", [&] { bare->FillFrom(TKRUIImageDisplay()); }, 89},
    };
    for (const auto& c : cases) {
        // The exception is caught by hand so that code, line and source can all be checked.
        // ADD_FAILURE is reached only when nothing was thrown, and the loop still goes on to the
        // next case.
        try {
            c.call();
            ADD_FAILURE() << c.name;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter) << c.name;
            EXPECT_EQ(e.GetLine(), c.line) << c.name;
            EXPECT_EQ(std::string(e.GetSourceFile()), "quillmark/editors/support/QMImageInfoNode");
        }
    }
    bare->AsPart()->Close();
}

TEST_F(ImageDropTarget, ADragWithoutAnAcceptedFlavourIsNotTaken)
{
    TKRCountedPtr<TOfferedDrag> drag = Drag({"TEXT", "imag"});
    uint32_t flavor = 0;
    EXPECT_EQ(Offer(drag.Get(), flavor), nullptr);
    EXPECT_EQ(flavor, 0u);
    EXPECT_FALSE(target->IsDropHighlighted());
    // A refused drag leaves the target as it was, with the normal image showing.
    EXPECT_EQ(target->GetImageDisplay().GetImageID(), 12001);
    EXPECT_TRUE(log->drops.empty());
    drag->AsPart()->Close();
}

TEST_F(ImageDropTarget, OfTwoAcceptedFlavoursTheFirstOfTheTargetsIsReported)
{
    const struct {
        std::initializer_list<const char*> offered;
        const char* reported;
    } cases[] = {{{"PDrg", "OrgP"}, "OrgP"}, {{"PDrg"}, "PDrg"}, {{"xxxx", "OrgP"}, "OrgP"}};
    // In the first case the drag lists PDrg before OrgP, yet OrgP is reported because the target
    // accepted it first. In the last, the unknown flavour is passed over.
    for (const auto& c : cases) {
        TKRCountedPtr<TOfferedDrag> drag = Drag(c.offered);
        uint32_t flavor = 0;
        TKRCountedPtr<TKFDropArea> area = Offer(drag.Get(), flavor);
        ASSERT_NE(area, nullptr) << c.reported;
        EXPECT_EQ(flavor, CodeOf(c.reported));
        auto* handler = dynamic_cast<TQMImageDropHandler*>(area.Get());
        ASSERT_NE(handler, nullptr);
        // The handler remembers the flavour it was made for, and later acts on a drop of that
        // flavour alone.
        EXPECT_EQ(handler->GetFlavor(), CodeOf(c.reported));
        EXPECT_TRUE(area->CanAccept(drag.Get(), flavor, TKRPoint(1, 1)));
        // The area is let go before the drag it was made for is closed.
        area = nullptr;
        drag->AsPart()->Close();
    }
}

TEST_F(ImageDropTarget, TheHighlightShowsItsImageAtOnceAndADropIsReported)
{
    TKRCountedPtr<TOfferedDrag> drag = Drag({"OrgP"});
    uint32_t flavor = 0;
    TKRCountedPtr<TKFDropArea> area = Offer(drag.Get(), flavor);
    ASSERT_NE(area, nullptr);
    area->DropAreaHighlight(true);
    EXPECT_TRUE(target->IsDropHighlighted());
    EXPECT_EQ(target->GetImageDisplay().GetImageID(), 12002);
    target->SetHighlightImageID(12004);
    EXPECT_EQ(target->GetImageDisplay().GetImageID(), 12004) << "a new id shows during the drag";
    target->SetNormalImageID(12003);
    // The new normal id is stored but not shown while the highlight lasts; it appears when the
    // highlight ends below.
    EXPECT_EQ(target->GetImageDisplay().GetImageID(), 12004);

    // The target does accept PDrg, but this handler was made for OrgP, so the drop is not
    // reported.
    area->DropAreaAccept(drag.Get(), KFCode("PDrg"), false, TKRPoint(1, 1));
    EXPECT_TRUE(log->drops.empty()) << "another flavour is ignored";
    area->DropAreaAccept(drag.Get(), flavor, false, TKRPoint(1, 1));
    ASSERT_EQ(log->drops.size(), 1u);
    EXPECT_EQ(log->drops[0].partID, int32_t(KFCode("Trsh")));
    EXPECT_EQ(log->drops[0].flavor, KFCode("OrgP"));
    // The drag's data pointer is handed on as it is, so the receiver sees the drag's own marker.
    EXPECT_EQ(log->drops[0].data, &drag->marker);

    area->DropAreaHighlight(false);
    // 12003 and not the 12001 of SetUp: the id set during the highlight is now the normal one.
    EXPECT_EQ(target->GetImageDisplay().GetImageID(), 12003);
    area = nullptr;
    drag->AsPart()->Close();
}

// One case: the four-character id of the control to hide and the line expected to raise for it.
struct MissingControl {
    const char* id;
    int32_t line;
};

class ImageInfoPanelMissing : public ApplicationTest,
                              public testing::WithParamInterface<MissingControl> {};

TEST_P(ImageInfoPanelMissing, IsRefusedAtItsLine)
{
    const MissingControl& c = GetParam();
    ResourceFileBuilder b;
    // The id is replaced by the next code, so the control stays in the record but is no longer
    // found: "ImID" becomes "ImIE".
    const Bytes record =
        QMProgramResource(KFCode("Node"), QMImageInfoNodeID, QMPartIDToken(CodeOf(c.id)),
                          QMPartIDToken(CodeOf(c.id) + 1));
    ASSERT_FALSE(record.empty());
    b.Add(KFCode("Node"), QMImageInfoNodeID, record);
    OpenResources(b);
    TKRCountedPtr<TKFLeafPart> part;
    const RaisedError raised = Raised([&] {
        QMLoadProgramPart(TKRDynamicString(TQMImageInfoNode::kClassName), KFCode("Node"),
                          QMImageInfoNodeID, part);
    });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMImageInfoNodeSourcePath);
    EXPECT_EQ(raised.line, c.line);
    // After the refusal the caller's pointer is still null, so no half-built panel is handed out.
    EXPECT_EQ(part, nullptr);
}

// One control is hidden at a time, so each case must get past the checks for the other controls
// and stop at its own line.
INSTANTIATE_TEST_SUITE_P(Controls, ImageInfoPanelMissing,
                         testing::Values(MissingControl{"ImID", 102}, MissingControl{"ImgT", 105},
                                         MissingControl{"ImgC", 108}, MissingControl{"ImgH", 111}));

TEST_F(ImageDropTarget, ThePalettesTargetsAreFoundWhenPresent)
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    TKRCountedPtr<TQMImageDropOnPart> info;
    // The target starts without images or flavours, so the values checked below come from the
    // preparation.
    TQMImageDropOnPart::Create(info);
    info->SetPartID(int32_t(QMPaletteInfoID));
    root->AddChildPart(info->AsPart());
    EXPECT_TRUE(QMPrepareImageDropTarget(root.Get(), QMPaletteInfoID, QMPaletteInfoImageID,
                                         QMPaletteInfoHighlightID, QMPaletteSampleFlavor));
    EXPECT_EQ(info->GetNormalImageID(), 12003);
    EXPECT_EQ(info->GetHighlightImageID(), 12004);
    // Exactly one flavour, the sample's, is accepted after the preparation.
    ASSERT_EQ(info->GetAcceptedFlavors().GetCount(), 1u);
    EXPECT_EQ(info->GetAcceptedFlavors()[0].flavor, CodeOf("OrgP"));
    // An absent target is reported by the result and does not raise, so a tree may have just one
    // of the two.
    EXPECT_FALSE(QMPrepareImageDropTarget(root.Get(), QMPaletteTrashID, QMPaletteTrashImageID,
                                          QMPaletteTrashHighlightID, QMPaletteSampleFlavor))
        << "no trash target in this tree";
    root->AsPart()->Close();
}

TEST_F(ImageInfoPanel, ThePalettesTargetImagesAreInTheProgramsResources)
{
    for (int16_t id : {QMPaletteTrashImageID, QMPaletteTrashHighlightID, QMPaletteInfoImageID,
                       QMPaletteInfoHighlightID}) {
        const Bytes bytes = QMProgramResource(CodeOf("UImg"), id, "", "");
        // An assertion, because the bytes are parsed next and an empty record has nothing to
        // parse.
        ASSERT_FALSE(bytes.empty()) << id;
        int32_t form = -1;
        TKROffscreen* image = QMParseUIImage(bytes.data(), uint32_t(bytes.size()), form);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(image->GetWidth(), 24) << id;
        EXPECT_EQ(image->GetHeight(), 24) << id;
        // The parsed image belongs to the caller and is freed in each round.
        delete image;
    }
}

} // namespace qmimagepanelstest
