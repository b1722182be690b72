// The single chooser: set up with and without a none item, classes chosen in its popup,
// the relay of the messages from inside, its record, drag and drop between choosers,
// presets through scripted host services, and multiple-value passes.
#include <gtest/gtest.h>

#include <memory>

#include "KRException.h"
#include "KRstrstream.h"
#include "componentserver/ComponentClass.h"
#include "comsupport/comsupportui/ChooserTestSupport.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/SingleComponentChooser.h"
#include "core/KFCode.h"
#include "lists/KFEditableCollapsibleListPart.h"
#include "parts/KFDragDrop.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"

namespace singlecomponentchoosertest {

// Drives a chooser that holds a component of one class picked from a family, and checks it by what
// it holds and by the message codes its parent hears. Setup fills the chooser; the tests then hand
// it messages as its popup, its preset buttons or its interface part would send them, and the
// sender decides what a code means. Code 5100 reports that the chooser's component changed, 5101
// that something inside it did. The codes pile up in the shared parent, so a test clears them
// where it wants to count from a fresh start.
constexpr uint32_t kValueChanged = 5;

// A test begins with a chooser that already has a parent but no family, since the arguments of
// Setup are what most of the cases vary.
class SingleChooser : public ChooserTest {
protected:
    void SetUp() override
    {
        ChooserTest::SetUp();
        TSingleComponentChooser::Create(chooser);
        parent->AddChild(chooser.Get());
    }
    void TearDown() override
    {
        chooser = nullptr;
        ChooserTest::TearDown();
    }
    // The person picks the class in the popup.
    void Pick(uint32_t classId)
    {
        // The selection is set before the message is sent: the message carries just a code and its
        // sender, so the chooser has to read the class from the popup.
        chooser->GetPopup()->SetSelectedAction(static_cast<int32_t>(classId), false);
        chooser->HandleMessage(kValueChanged, chooser->GetPopup()->AsResponder(), 0);
    }
    // Turns a code back into its four characters, highest byte first: 0x486F7374 gives "Host". The
    // casts keep the low 8 bits of each shifted value.
    static std::string Text(uint32_t code)
    {
        return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    }
    // An empty chooser gives a null component, reported here as 0, so callers can compare without
    // checking for null.
    uint32_t HeldClass(TSingleComponentChooser* c)
    {
        return c->ComponentAt(0) ? c->ComponentAt(0)->GetClassID() : 0;
    }

    TKRCountedPtr<TSingleComponentChooser> chooser;
};

TEST_F(SingleChooser, SetupWithNoneOfferedAndNoComponentLeavesItEmpty)
{
    chooser->Setup(kTestFamily, true, false, nullptr, false);
    EXPECT_EQ(chooser->CountComponents(), 0u);
    EXPECT_EQ(chooser->GetCurrentClass(), nullptr);
    // With nothing held the popup still has a selection, the none item. It is item 0, which with
    // Blue and Red makes the three items counted below.
    EXPECT_EQ(chooser->GetPopup()->GetSelectedAction(), static_cast<int32_t>(KRNoClassCode));
    TKRString255 none;
    chooser->GetPopup()->GetItemText(0, none);
    EXPECT_STREQ(none.GetCString(), "No colour");
    EXPECT_EQ(chooser->GetPopup()->CountItems(), 3);

    // Without the none item the first class is made.
    TKRCountedPtr<TSingleComponentChooser> other;
    // This chooser is given no parent, so the test has to close it.
    TSingleComponentChooser::Create(other);
    other->Setup(kTestFamily, false, true, nullptr, false);
    ASSERT_NE(other->GetCurrentClass(), nullptr);
    EXPECT_EQ(HeldClass(other.Get()), kBlueClass); // sorted: Blue before Red
    TKRString255 title;
    // The title is the family's name followed by the text of GetTitleSuffix, which brings its own
    // leading space.
    other->GetTitle(title);
    EXPECT_STREQ(title.GetCString(), "Test family Colours");
    // An unknown family raises even though the none item is offered and no component is asked for.
    EXPECT_THROW(other->Setup(FourCC("gone"), true, false, nullptr, false), TKRException);
    other->Close();
}

TEST_F(SingleChooser, ChoosingAClassMakesItsComponentOnceAndSends5100)
{
    // The codes are not cleared after this call, so the exact comparison below also shows that
    // setting up an empty chooser sends nothing.
    chooser->Setup(kTestFamily, true, false, nullptr, false);
    Pick(kRedClass);
    EXPECT_EQ(HeldClass(chooser.Get()), kRedClass);
    // Expanded for the new component (5105), then the change.
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5105, 5100}));
    EXPECT_EQ(parent->senders.back(), chooser->AsResponder());
    // The interface part shows the very component the chooser holds, not a copy, so an edit made
    // there reaches the chooser's component directly.
    ASSERT_NE(chooser->GetContentUIPartPtr(), nullptr);
    EXPECT_EQ(chooser->GetContentUIPartPtr()->GetShownComponent(0)->AsParameters(),
              chooser->ComponentAt(0));

    // The current class again: nothing made, nothing sent.
    IComponentParameters* held = chooser->ComponentAt(0);
    // Comparing the pointer, and not just the class, catches a component that was made anew.
    Pick(kRedClass);
    EXPECT_EQ(chooser->ComponentAt(0), held);
    EXPECT_EQ(parent->Heard().size(), 2u);

    parent->codes.clear();
    Pick(KRNoClassCode);
    EXPECT_EQ(chooser->CountComponents(), 0u);
    EXPECT_EQ(parent->Heard().back(), 5100u);
}

// What happens inside is folded into few codes: five of them leave as 5101, three as 5107, 5117
// passes unchanged and 5105 stops here. A 5100 from inside also becomes 5101, because to the outer
// parent this chooser still holds the same component.
TEST_F(SingleChooser, MessagesFromInsideAreRelayedByTheTable)
{
    chooser->Setup(kTestFamily, false, false, nullptr, false);
    TKFResponder* inside = chooser->GetContentUIPartPtr()->AsResponder();
    struct Case {
        uint32_t code;
        std::vector<uint32_t> sent;
    } cases[] = {
        {kValueChanged, {5101}}, {5100, {5101}}, {5101, {5101}}, {5104, {5101}}, {5111, {5101}},
        {5107, {5107}},          {5108, {5107}}, {5112, {5107}}, {5117, {5117}}, {5105, {}},
    };
    for (const Case& c : cases) {
        parent->codes.clear();
        chooser->HandleMessage(c.code, inside, 0);
        EXPECT_EQ(parent->Heard(), c.sent) << c.code;
    }
    // The chooser's own go to the base: not relayed as a change inside.
    parent->codes.clear();
    // The same 5104 from the interface part was sent on as 5101. Just the sender differs, so the
    // relay has to check who sent a message before it looks at the code.
    chooser->HandleMessage(5104, chooser->AsResponder(), 0);
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{}));
}

TEST_F(SingleChooser, RecordKeepsTheFilterAndTheSelectionHost)
{
    chooser->SetExclusionMask(4);
    chooser->SetInclusionMask(1);
    chooser->SetGroupByName(true);
    // Setup was not called, so the family is written as "void"; the masks and the grouping are in
    // the record all the same.
    std::string text = KFWrittenRecord(chooser.Get());
    for (const char* token : {"fmly void", "bnon 1", "shof 0", "MskE 4", "MskI 1", "Sort 1",
                              "Subm 0", "Mini 0", "shpp 1"})
        EXPECT_NE(text.find(token), std::string::npos) << token << " in " << text;
    EXPECT_EQ(text.find("SHos"), std::string::npos);
    // The chooser's own children are not part of its record.
    EXPECT_EQ(text.find("TPopupFamilyID"), std::string::npos);

    const std::string name = "\"TComponentListPartElement\"";
    size_t at = text.find(name);
    ASSERT_NE(at, std::string::npos);
    // The record carries the name that GetClassName returns. It is exchanged here so that the
    // reader makes a TSingleComponentChooser, which the cast below depends on.
    text.replace(at, name.size(), "\"TSingleComponentChooser\"");
    at = text.find("fmly void");
    // The nine characters of "fmly void" give way to two tokens on lines of their own: a family
    // that is registered, and a selection host, which the written record did not have.
    text.replace(at, 9, "fmly tstf\r\nSHos Host");
    TKRstrstreamFromText stream(text.c_str(), KRTranscoderUTF8);
    TKRCountedPtr<TKFLeafPart> read;
    KFReadPartFromStream(stream, read);
    auto* back = dynamic_cast<TSingleComponentChooser*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPopup()->GetExclusionMask(), 4u);
    EXPECT_EQ(back->GetSelectionHostID(), FourCC("Host"));
    EXPECT_NE(back->GetPresetPanel(), nullptr);
    // The record holds no children, so the chooser has made these three itself while it was being
    // read.
    EXPECT_EQ(back->GetChildren().GetCount(), 3u); // popup, panel, interface
    const std::string again = KFWrittenRecord(back);
    EXPECT_NE(again.find("MskE 4"), std::string::npos) << again;
    EXPECT_NE(again.find("SHos Host"), std::string::npos) << again;
    back->Close();
}

TEST_F(SingleChooser, DragsItsComponentToAnotherChooserButNotOntoItself)
{
    chooser->Setup(kTestFamily, false, false, nullptr, false);
    // The value 42 marks the component, so that the drop can be told from a fresh component of the
    // same class.
    SetValue(chooser->ComponentAt(0), 42);
    TKRCountedPtr<KRMessageParent> otherParent;
    KRMessageParent::Create(otherParent);
    TKRCountedPtr<TSingleComponentChooser> other;
    TSingleComponentChooser::Create(other);
    otherParent->AddChild(other.Get());
    other->Setup(kTestFamily, true, false, nullptr, false);

    TKRCountedPtr<TChooserDragItem> item;
    // The item names the chooser it comes from along with the component, which gives a chooser the
    // means to recognise its own drag.
    TKRCountedPtrOut<TChooserDragItem>(&item).AdoptNew(
        new TChooserDragItem(chooser->ComponentAt(0), chooser.Get()));
    uint32_t flavor = 0;
    bool accept = true;
    TKRCountedPtr<TKFDropArea> area;
    chooser->FindDropTarget(TKRPoint(2, 2), nullptr, item.Get(), flavor, &area, accept);
    EXPECT_EQ(area.Get(), nullptr) << "dropped on itself";

    other->FindDropTarget(TKRPoint(2, 2), nullptr, item.Get(), flavor, &area, accept);
    ASSERT_NE(area.Get(), nullptr);
    EXPECT_EQ(flavor, kTestFamily);
    // The drop goes through the area that FindDropTarget returned. The target ends up with a
    // component of its own with the value 42, and just the target's parent hears of a change.
    area->DropAreaAccept(item.Get(), flavor, false, TKRPoint(2, 2));
    ASSERT_EQ(other->CountComponents(), 1u);
    EXPECT_EQ(Value(other->ComponentAt(0)), 42);
    EXPECT_NE(other->ComponentAt(0), chooser->ComponentAt(0));
    EXPECT_EQ(otherParent->Heard(), (std::vector<uint32_t>{5100}));
    EXPECT_TRUE(parent->Heard().empty());

    other->SetRefuseDrops(true);
    // The variable still held the area of the earlier drop, so the null shows that a refusing
    // chooser offers no area at all.
    other->FindDropTarget(TKRPoint(2, 2), nullptr, item.Get(), flavor, &area, accept);
    EXPECT_EQ(area.Get(), nullptr);
    // A move hands out the component itself, a copy otherwise.
    TKRCountedPtr<IComponentParameters> taken;
    TChooserDragItem::TakeComponent(item.Get(), true, taken);
    EXPECT_EQ(taken.Get(), chooser->ComponentAt(0));
    TChooserDragItem::TakeComponent(item.Get(), false, taken);
    EXPECT_NE(taken.Get(), chooser->ComponentAt(0));
    otherParent->Close();
}

TEST_F(SingleChooser, PresetsGoThroughTheHost)
{
    // The scripted services are installed before the chooser is set up. They record what was asked
    // in dialogs and presets, and the test sets there what they answer.
    ScriptHost();
    KFRecordingAlertPresenter alerts;
    chooser->Setup(kTestFamily, false, false, nullptr, true);
    ASSERT_NE(chooser->GetPresetPanel(), nullptr);
    SetValue(chooser->ComponentAt(0), 5);

    // Save: prompt 2, 'FRBC', the component written by the host.
    TKRCountedPtr<TKFLeafPart> save;
    chooser->GetPresetPanel()->FindPartByID(FourCC("save"), save, nullptr);
    ASSERT_TRUE(save);
    // The panel's buttons send the same code as the popup, so the chooser tells save, open and
    // choose apart by the sender. The name proposed for the preset is that of the class, "Blue".
    chooser->HandleMessage(kValueChanged, save->AsResponder(), 0);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], "save: Save the preset: FRBC");
    EXPECT_STREQ(dialogs.savedName.GetCString(), "Blue");
    ASSERT_EQ(presets.saved.size(), 1u);

    // Open one of another class: the alert, and nothing changes.
    presets.loaded = Make(kRedClass);
    IComponentParameters* held = chooser->ComponentAt(0);
    TKRCountedPtr<TKFLeafPart> open;
    chooser->GetPresetPanel()->FindPartByID(FourCC("open"), open, nullptr);
    parent->codes.clear();
    chooser->HandleMessage(kValueChanged, open->AsResponder(), 0);
    EXPECT_EQ(dialogs.asked.back(), "open: Open a preset: FRBC");
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "The preset is of another class.");
    EXPECT_EQ(chooser->ComponentAt(0), held);
    EXPECT_TRUE(parent->Heard().empty());

    // Of its class: taken, 5100.
    presets.loaded = Make(kBlueClass);
    SetValue(presets.loaded->AsParameters(), 77);
    chooser->HandleMessage(kValueChanged, open->AsResponder(), 0);
    EXPECT_EQ(Value(chooser->ComponentAt(0)), 77);
    // The codes were cleared before the refused preset, so a single 5100 also shows that the
    // refusal sent none.
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5100}));

    // Chosen among the family's presets.
    presets.loaded = Make(kRedClass);
    TKRCountedPtr<TKFLeafPart> choose;
    chooser->GetPresetPanel()->FindPartByID(FourCC("prst"), choose, nullptr);
    // Unlike the open button, this one takes a preset of another class of the family: Blue gives
    // way to Red and the popup's selection follows. The codes are not cleared, so its 5100 is the
    // second in the list.
    chooser->HandleMessage(kValueChanged, choose->AsResponder(), 0);
    ASSERT_EQ(presets.chosenFor.size(), 1u);
    EXPECT_EQ(presets.chosenFor[0], "/comp/-1");
    EXPECT_EQ(HeldClass(chooser.Get()), kRedClass);
    EXPECT_EQ(chooser->GetPopup()->GetSelectedAction(), static_cast<int32_t>(kRedClass));
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5100, 5100}));

    // Cancelled, nothing loads.
    presets.pick = false;
    // The count is taken before the press, because a cancelled choice must end before the service
    // is asked to load anything.
    const int loads = presets.loads;
    chooser->HandleMessage(kValueChanged, choose->AsResponder(), 0);
    EXPECT_EQ(presets.loads, loads);

    // A preset chooser that failed is no cancel: its code is raised, nothing loads.
    presets.failure = KRErrFileNotFound;
    // The choice is still set to cancelled here, so the failure has to be looked at first;
    // otherwise it would pass silently as a cancel. The catch block is there to compare the code,
    // and a call that raises nothing is reported by the line before it.
    try {
        chooser->HandleMessage(kValueChanged, choose->AsResponder(), 0);
        ADD_FAILURE() << "raised nothing";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrFileNotFound);
    }
    EXPECT_EQ(presets.loads, loads);
    EXPECT_EQ(HeldClass(chooser.Get()), kRedClass);
    presets.failure = KRNoErr;
}

// A preset that does not load raises the service's own code, from either button, and the
// chooser keeps what it held; a load that gives no component is the chooser's own fault.
TEST_F(SingleChooser, APresetThatDoesNotLoadRaisesTheServicesCode)
{
    ScriptHost();
    KFRecordingAlertPresenter alerts;
    chooser->Setup(kTestFamily, false, false, nullptr, true);
    ASSERT_NE(chooser->GetPresetPanel(), nullptr);
    presets.loaded = Make(kRedClass);
    // The chooser holds the first class, Blue, while the preset is Red, so a preset taken by
    // mistake would show in the class.
    const uint32_t heldClass = HeldClass(chooser.Get());
    const uint32_t open = FourCC("open"), choose = FourCC("prst");
    // The service's error comes out unchanged whichever button was pressed. In the last two cases
    // the load reports success but gives no component, and the chooser raises KRErrBadParameter.
    struct Case {
        uint32_t button;
        KRErr load;
        KRErr raised;
    } cases[] = {
        {open, KRErrFileNotFound, KRErrFileNotFound},
        {choose, KRErrFileNotFound, KRErrFileNotFound},
        {open, KRErrOutOfMemory, KRErrOutOfMemory},
        {choose, KRErrOutOfMemory, KRErrOutOfMemory},
        {open, KRNoErr, KRErrBadParameter},
        {choose, KRNoErr, KRErrBadParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button == open ? "open" : "chosen");
        presets.loadFailure = c.load;
        // While a load fails, the red component is still there, so the chooser has to go by the
        // code. It is cleared for the cases without an error and not put back, which is why those
        // stand last in the table.
        if (c.load == KRNoErr)
            presets.loaded = nullptr;
        TKRCountedPtr<TKFLeafPart> button;
        chooser->GetPresetPanel()->FindPartByID(c.button, button, nullptr);
        ASSERT_TRUE(button);
        const int loads = presets.loads;
        try {
            chooser->HandleMessage(kValueChanged, button->AsResponder(), 0);
            ADD_FAILURE() << "raised nothing";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), c.raised);
        }
        // One more load shows that the error came from the load itself and not from a step before
        // it.
        EXPECT_EQ(presets.loads, loads + 1);
        EXPECT_EQ(HeldClass(chooser.Get()), heldClass);
    }
    presets.loadFailure = KRNoErr;
}

TEST_F(SingleChooser, PassOverTwoClassesPutsThePopupMixed)
{
    chooser->Setup(kTestFamily, true, false, nullptr, false);
    TKRCountedPtr<TDataComponent> red = Make(kRedClass), blue = Make(kBlueClass),
                                  red2 = Make(kRedClass);
    // One pass in the order the chooser expects: the mode, the begin, a value for each component,
    // the end. The begin starts a new set, so the second pass counts two components and not four.
    // SetValue takes the address of the pointer, and 'comp' names the value both there and at the
    // end.
    auto pass = [&](std::initializer_list<TDataComponent*> components) {
        chooser->SetMultipleValueMode(true);
        chooser->BeginMultipleValuePass();
        for (TDataComponent* c : components) {
            IComponentParameters* p = c->AsParameters();
            chooser->SetValue(&p, FourCC("comp"), true, false);
        }
        chooser->EndMultipleValuePass(FourCC("comp"));
    };
    pass({red.Get(), blue.Get()});
    EXPECT_EQ(chooser->CountComponents(), 2u);
    EXPECT_EQ(chooser->CountSourceComponents(), 2u);
    EXPECT_TRUE(chooser->GetPopup()->IsMixedValue());

    // Two separate components of one class are not mixed: the popup compares classes, not
    // components.
    pass({red.Get(), red2.Get()});
    EXPECT_FALSE(chooser->GetPopup()->IsMixedValue());
    EXPECT_EQ(chooser->GetPopup()->GetSelectedAction(), static_cast<int32_t>(kRedClass));
    // The interface part shows both.
    EXPECT_EQ(chooser->GetContentUIPartPtr()->CountComponents(), 2u);
}

TEST_F(SingleChooser, NoPreviewAndTheTitleSuffix)
{
    EXPECT_NO_THROW(chooser->SetPreviewPart(nullptr));
    try {
        // This chooser takes no preview. Null is accepted, since it asks for nothing, while a real
        // part is refused with the code -1; the parent serves as the part here.
        chooser->SetPreviewPart(parent->AsPart());
        ADD_FAILURE() << "a preview part was taken";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), -1);
    }
    TKRString255 suffix;
    TSingleComponentChooser::GetTitleSuffix(suffix);
    EXPECT_STREQ(suffix.GetCString(), " Colours");
    EXPECT_STREQ(chooser->GetClassName(), "TComponentListPartElement");
    TKRCountedPtr<ISingleComponentChooser> side;
    EXPECT_EQ(chooser->QueryInterface(IID_ISingleComponentChooser, &side), KRNoErr);
    // The interface leads back to the same object, so code that holds just the interface can place
    // the chooser as a collapsible part.
    EXPECT_EQ(side->AsCollapsiblePart(), chooser->AsCollapsible());
}

TEST_F(SingleChooser, FirstDrawJoinsTheSelectionOfTheHostList)
{
    // A chooser joins when its host id equals the part id of the list around it. 'void' stands for
    // no host, so it does not join even a list whose id is 'void'.
    const struct {
        uint32_t hostId; // the chooser's 'SHos'
        int32_t listId;  // the part id of the list it stands in
        bool joins;
    } cases[] = {
        {FourCC("HHHH"), static_cast<int32_t>(FourCC("HHHH")), true},
        {FourCC("Host"), static_cast<int32_t>(FourCC("Host")), true},
        {FourCC("Host"), static_cast<int32_t>(FourCC("HHHH")), false},
        {FourCC("void"), static_cast<int32_t>(FourCC("void")), false},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TKFEditableCollapsibleListPart> list;
        TKFEditableCollapsibleListPart::Create(list);
        list->SetPartID(c.listId);
        parent->AddChild(list.Get());
        TKRCountedPtr<TSingleComponentChooser> member;
        TSingleComponentChooser::Create(member);
        const std::string id = Text(c.hostId);
        TKRstrstreamFromText stream(id.c_str(), KRTranscoderUTF8);
        // The host id is given as a record would give it, by its token with the four characters as
        // text.
        member->ReadToken(KFCode("SHos"), stream);
        list->AddChild(member.Get());
        KRRecordingContext context;
        TKRRect bounds;
        member->GetLocalBounds(bounds);
        // The chooser joins while it is drawn. The second draw must not add it again, so the count
        // stays at 1.
        for (int draw = 0; draw < 2; ++draw)
            member->DrawContent(&context, bounds);
        EXPECT_EQ(list->CountCollapsibleParts(), c.joins ? 1 : 0) << id;
        EXPECT_EQ(member->GetOwnerList(), c.joins ? list->AsList() : nullptr);
        EXPECT_EQ(member->GetSelectionHost(), c.joins ? list.Get() : nullptr);
        // The list is closed and taken out of the shared parent in each round, so that the next
        // case does not meet the list of the one before.
        list->Close();
        parent->RemoveChild(list.Get());
    }
}

TEST_F(SingleChooser, FillsToItsParentsRightEdgeWithThePanelAtTheHeadersEnd)
{
    TKRCountedPtr<KRMessageParent> panel;
    KRMessageParent::Create(panel);
    panel->SetBounds(TKRRect(0, 0, 360, 400), false, false);
    TKRCountedPtr<TSingleComponentChooser> placed;
    TSingleComponentChooser::Create(placed);
    placed->SetBounds(TKRRect(8, 8, 350, 8), false, false);
    panel->AddChild(placed.Get());
    placed->Setup(kTestFamily, false, true, nullptr, true);
    // Three rounds show that the layout settles: a width worked out from its own earlier result
    // would creep from one round to the next.
    for (int round = 0; round < 3; ++round) {
        placed->SizeToFit();
        TKRRect bounds;
        placed->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds.right, 360) << "round " << round;
        ASSERT_NE(placed->GetPresetPanel(), nullptr);
        TKRRect presets;
        placed->GetPresetPanel()->GetBoundsInParent(presets);
        // The panel's place is given in the chooser's own coordinates, so the edge is the
        // chooser's width. From 8 to 360 that is 352, and with a gap of 5 the panel ends at 347;
        // the popup ends 5 before the panel begins.
        EXPECT_EQ(presets.right, bounds.right - bounds.left - 5);
        TKRRect popup;
        placed->GetPopup()->GetBoundsInParent(popup);
        EXPECT_EQ(popup.right, presets.left - 5);
        EXPECT_GE(popup.left, placed->GetTitleRect().right);
    }
    // The interface shows at its own size below the header.
    TKFLeafPart* content = placed->GetContentPartPtr();
    ASSERT_NE(content, nullptr);
    TKRRect shown;
    content->GetBoundsInParent(shown);
    // The header takes the top 16 and the interface keeps its own 120 by 80 below it, which makes
    // the chooser 96 high.
    EXPECT_EQ(shown, TKRRect(0, 16, 120, 96));
    TKRRect whole;
    placed->GetLocalBounds(whole);
    EXPECT_EQ(whole.bottom, 96);

    // A column of headers makes room for the popup after the title.
    TKRRect header;
    TKRRect title;
    placed->GetHeaderRects(header, title);
    TKRRect popup;
    placed->GetPopup()->GetBoundsInParent(popup);
    EXPECT_EQ(header, placed->GetHeaderRect());
    // The title's rectangle is widened by the width of the popup, so a column lined up on it
    // leaves room for both; its left edge and the header stay as they are.
    EXPECT_EQ(title.right, placed->GetTitleRect().right + popup.right - popup.left);
    EXPECT_EQ(title.left, placed->GetTitleRect().left);

    // Without 'FilH' a chooser keeps to its own content.
    TKRCountedPtr<TSingleComponentChooser> narrow;
    TSingleComponentChooser::Create(narrow);
    narrow->SetFillHeader(false);
    narrow->SetBounds(TKRRect(8, 40, 100, 40), false, false);
    panel->AddChild(narrow.Get());
    narrow->Setup(kTestFamily, false, true, nullptr, false);
    narrow->SizeToFit();
    TKRRect bounds;
    narrow->GetBoundsInParent(bounds);
    EXPECT_LT(bounds.right, 360);
    panel->Close();
}

// A parent that keeps the actions its children post.
class ActionParent : public KRMessageParent {
public:
    static void Create(TKRCountedPtr<ActionParent>& out)
    {
        TKRCountedPtrOut<ActionParent>(&out).AdoptNew(new ActionParent);
    }
    // Takes ownership of the action and keeps it instead of running it, so a test can look at it.
    // An action left in the list is deleted with the parent.
    void PostAction(TKFAction* action) override { posted.emplace_back(action); }
    std::vector<std::unique_ptr<TKFAction>> posted;
};

// A window at the screen point, of 300 by 200, holding the part at its origin.
TKRCountedPtr<KFFakeWindowPart> WindowAt(const TKRPoint& screen, TKFLeafPart* content)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(300, 200));
    // The client area is in screen coordinates and the content fills it from its origin, so a
    // point (10, 6) of the content in a window at (100, 50) lies at (110, 56) on the screen.
    window->Adopted()->client = TKRRect(screen.x, screen.y, screen.x + 300, screen.y + 200);
    content->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    window->AddChild(content);
    return window;
}

TEST_F(SingleChooser, APressDragsTheComponentOntoTheChooserOfAnotherWindow)
{
    KRScriptedInput input;
    input.tickStep = 1;
    KFStandInDesktop desktop(TKRRect(0, 0, 1000, 800));
    TKRCountedPtr<ActionParent> from;
    ActionParent::Create(from);
    TKRCountedPtr<KRMessageParent> to;
    KRMessageParent::Create(to);
    // The windows cover 100 to 400 and 500 to 800 across, so they do not overlap and a point on
    // the screen belongs to one of them at most.
    TKRCountedPtr<KFFakeWindowPart> a = WindowAt(TKRPoint(100, 50), from.Get());
    TKRCountedPtr<KFFakeWindowPart> b = WindowAt(TKRPoint(500, 50), to.Get());
    desktop->AddWindowToLayer(KFLayerDocument, a);
    desktop->AddWindowToLayer(KFLayerDocument, b);
    TKRCountedPtr<TSingleComponentChooser> source;
    TSingleComponentChooser::Create(source);
    from->AddChild(source.Get());
    source->Setup(kTestFamily, false, false, nullptr, false);
    SetValue(source->ComponentAt(0), 42);
    TKRCountedPtr<TSingleComponentChooser> target;
    TSingleComponentChooser::Create(target);
    to->AddChild(target.Get());
    target->Setup(kTestFamily, true, false, nullptr, false);
    ASSERT_EQ(target->CountComponents(), 0u);

    // The press at the header's right end, away from the popup and the arrow.
    TKRRect bounds;
    source->GetLocalBounds(bounds);
    const TKRPoint press(bounds.right - 4, 6);
    TKRPoint pressOnScreen = press;
    source->LocalToScreenPoint(pressOnScreen);
    TKRPlatformEvent event;
    event.clickCount = 1;
    event.globalWhere = pressOnScreen;
    // The button stays down while the pointer moves by one pixel, which is enough for the press to
    // post a drag instead of counting as a plain click.
    input.buttons = {true};
    input.positions = {TKRPoint(pressOnScreen.x + 1, pressOnScreen.y)};
    TKFFlagPair result;
    source->HandleMouseDown(result, press, &event);
    EXPECT_TRUE(result.IsHandled());
    ASSERT_EQ(from->posted.size(), 1u);
    // The action is released from the list before the list is cleared, which would otherwise
    // delete it and leave drag pointing at freed memory.
    auto* drag = dynamic_cast<TKFDragAndDropAction*>(from->posted[0].release());
    from->posted.clear();
    ASSERT_NE(drag, nullptr);

    // Over the other window's chooser, released there.
    TKRPoint over(10, 6);
    target->LocalToScreenPoint(over);
    // The button reads down four times and up on the fifth. Meanwhile the pointer comes in from 20
    // to the left and rests over the target, so the release happens there.
    input.buttons = {true, true, true, true, false};
    input.positions = {TKRPoint(over.x - 20, over.y), over, over, over};
    // The counters tell how far the script has been read. The press has used some of it, so they
    // go back to 0 for the new lists.
    input.buttonReads = input.positionReads = 0;
    // The exception is caught so that a failure reports its code and the place it was raised.
    try {
        EXPECT_EQ(app->TrackMouseAction(pressOnScreen, 1, 1, drag), nullptr);
    } catch (const TKRException& e) {
        ADD_FAILURE() << std::hex << e.GetCode() << " " << e.GetSourceFile() << ":" << std::dec
                      << e.GetLine();
    }
    ASSERT_EQ(target->CountComponents(), 1u);
    EXPECT_EQ(Value(target->ComponentAt(0)), 42);
    EXPECT_NE(target->ComponentAt(0), source->ComponentAt(0));
    EXPECT_EQ(source->CountComponents(), 1u) << "a copy leaves the source its component";
    EXPECT_EQ(to->Heard(), (std::vector<uint32_t>{5100}));

    // The windows leave the desktop before they are closed, so it does not keep a closed window in
    // its layer.
    desktop->RemoveWindow(a);
    desktop->RemoveWindow(b);
    a->Close();
    b->Close();
}

// Filling its header, the chooser reaches the parent's right edge from where it stands,
// so a parent that takes its children's width does not grow at every layout (a chooser
// without the option is in FillsToItsParentsRightEdgeWithThePanelAtTheHeadersEnd).
TEST_F(SingleChooser, AFilledHeaderReachesTheParentsRightEdgeAndNoFurther)
{
    parent->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    chooser->SetBounds(TKRRect(60, 0, 120, 40), false, false);
    // The width is what remains from the chooser's left edge: 300 - 60 = 240. Taking the parent's
    // full width instead would end at 360, and a parent that follows its children would grow by 60
    // each time. The second call checks that the edge stays at 300.
    chooser->Refresh();
    TKRRect bounds;
    chooser->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds.left, 60);
    EXPECT_EQ(bounds.right, 300);
    chooser->Refresh();
    chooser->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds.right, 300);
}

} // namespace singlecomponentchoosertest
