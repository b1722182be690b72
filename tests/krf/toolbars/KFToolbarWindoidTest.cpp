// The toolbar panel: a shared windoid around one toolbar, read from 'Wind' 5001 with its
// 'tool' child and 'TBAR' record, fitted to the toolbar, kept 30 pixels inside while
// dragged, its layout in the family's record and in the preferences, and the tokens it
// cannot apply before its toolbar is bound kept for writing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRstrstream.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "lists/KFWindowControllerPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFToolbarRecordBytes.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"
#include "toolbars/KFToolbarWindoid.h"

namespace kftoolbarwindoidtest {

// OpenPanelResources stores the image and the toolbar record under the first two ids. kPanelID is
// the 'Wind' resource that KFCreateToolbarWindoid reads its panel from.
constexpr int16_t kToolImage = 100; // 20 x 20
constexpr int16_t kTwoTools = 300;
constexpr int16_t kPanelID = 5001;

std::string Text(TKRstrstream& out) { return WrittenText(out); }

// What the panel writes after the shared windoid's last token ('Faml'): its children
// (written among the windoid's tokens) hold toolbar tokens of their own.
std::string OwnTokens(TKFToolbarWindoidPart* panel)
{
    TKRstrstream out(KRTranscoderUTF8);
    panel->WriteTokens(out);
    const std::string all = Text(out);
    // The last "Faml " is taken because children written earlier may have such tokens too. The
    // result starts after the end of that line, so "Faml ..." followed by "TBAR 300" gives just
    // the TBAR line. Without the token the whole text is returned.
    const size_t family = all.rfind("Faml ");
    return family == std::string::npos ? all : all.substr(all.find('\n', family) + 1);
}

std::string PrefTokens(TKFToolbarWindoidPart* panel)
{
    TKRstrstream out(KRTranscoderUTF8);
    panel->WritePrefsBlock(out);
    return Text(out);
}

// The block has to come with its braces, as the preferences hold it.
void ReadPrefs(TKFToolbarWindoidPart* panel, const std::string& block)
{
    TextInput in(block);
    panel->ReadPrefsBlock(*in);
}

// A panel record as a program's resource holds it: set up in code, no title bar, its
// toolbar the 'tool' child, the 'TBAR' id given; the content follows its children when
// dynamic.
std::string PanelRecord(int16_t toolbarRecord, bool dynamicContent)
{
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    TKFToolbarWindoidPart::Create(panel);
    // The second argument is the active flag, so the toolbar in the record is an inactive one.
    panel->SetUpToolbar(true, false);
    panel->GetContent()->SetDynamicSize(dynamicContent);
    panel->SetToolbarResourceID(toolbarRecord);
    // The text is taken while the panel is still open; closing it afterwards ends this helper
    // panel, which is not in the list that TearDown closes.
    const std::string record = KFWrittenRecord(panel);
    panel->Close();
    return record;
}

TKRRect ClientOf(TKFToolbarWindoidPart* panel)
{
    TKRRect r;
    panel->GetClientRect(r);
    return r;
}

TKRPoint SizeOf(TKFLeafPart* part)
{
    // Starts from a defined value, so a part that left the size alone would show as 0 x 0.
    TKRPoint size(0, 0);
    part->GetSize(size);
    return size;
}

// Keeps every panel of a test in one list and closes them together at the end. The desktop is
// optional and stands only when a test asks for it, because some records have to be written first.
class ToolbarWindoid : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        images = std::make_unique<KRUIImageFile>();
    }
    void TearDown() override
    {
        // Panels are closed while the desktop and the images still exist. The check for null is
        // needed because Load also stores the empty pointer of a failed load.
        for (TKRCountedPtr<TKFToolbarWindoidPart>& panel : made)
            if (panel)
                panel->Close();
        made.clear();
        desktop.reset();
        KFClearWindowList();
        images.reset();
        ApplicationTest::TearDown();
    }
    // The images, the record and a 'Wind' 5001 panel of the record (made before the
    // desktop stands, so the written panel joins no layer), then the desktop.
    void OpenPanelResources(int16_t toolbarRecord, bool dynamicContent = false,
                            const std::string& insertIntoPanel = "")
    {
        std::string panel = PanelRecord(toolbarRecord, dynamicContent);
        if (!insertIntoPanel.empty()) {
            const std::string section = "Wind {\r\n";
            // The text goes right behind the opening of the record and so before the 'tool' child.
            // Its tokens are therefore read while the panel has no toolbar yet.
            panel.insert(panel.find(section) + section.size(), insertIntoPanel);
        }
        panelRecord = panel;
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), kToolImage, kruimage::GreyImage(20, 20, 100));
        b.Add(FourCC("TBAR"), kTwoTools, toolbarrecords::TwoModeTools(kToolImage));
        b.Add(FourCC("Wind"), kPanelID, std::vector<uint8_t>(panel.begin(), panel.end()));
        // The resources are opened before the desktop stands, so they are in place for any load
        // that follows.
        images->Open(b);
        desktop.emplace();
    }
    TKFToolbarWindoidPart* Load()
    {
        TKRCountedPtr<TKFLeafPart> part;
        KFLoadPartFromResource(FourCC("Wind"), kPanelID, &part, false);
        TKRCountedPtr<TKFToolbarWindoidPart> panel;
        if (part)
            part->QueryInterface(g_KFToolbarWindoidInterfaceID, &panel);
        EXPECT_TRUE(panel);
        // The list holds the reference; the caller gets a bare pointer that stays good until
        // TearDown. It is null after a failed load, which the tests check before they go on.
        made.push_back(panel);
        return panel.Get();
    }
    // Makes a panel with its toolbar without reading a resource. It needs no image file, but the
    // tests set up a desktop first.
    TKFToolbarWindoidPart* SetUpInCode(bool active = false)
    {
        TKRCountedPtr<TKFToolbarWindoidPart> panel;
        TKFToolbarWindoidPart::Create(panel);
        panel->SetUpToolbar(true, active);
        made.push_back(panel);
        return panel.Get();
    }

    std::unique_ptr<KRUIImageFile> images;
    std::optional<KFStandInDesktop> desktop;
    std::vector<TKRCountedPtr<TKFToolbarWindoidPart>> made;
    std::string panelRecord;
};

TEST_F(ToolbarWindoid, IsRegisteredAsAFloatingSharedWindoidWithoutToolbar)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFToolbarWindoidPart"), found);
    // Exactly one registration is expected, and the first entry is used right after, so a wrong
    // count has to stop the test here.
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    found[0]->GetFactory()(&part);
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    ASSERT_EQ(part->QueryInterface(g_KFToolbarWindoidInterfaceID, &panel), KRNoErr);
    EXPECT_EQ(panel.Get(), part.Get());
    EXPECT_EQ(panel->GetKind(), KFWindoidKindFloating);
    // A fresh panel from the factory has no family, no record and no toolbar yet: the toolbar
    // comes from SetUpToolbar or from the 'tool' child of a record.
    EXPECT_EQ(panel->GetFamily(), 0u);
    EXPECT_TRUE(panel->GetSetupFlag());
    EXPECT_EQ(panel->GetToolbarResourceID(), 0);
    EXPECT_EQ(panel->GetToolbar(), nullptr);
    // Every other identifier is the windoid's.
    TKRCountedPtr<TKFWindoidPart> windoid;
    EXPECT_EQ(part->QueryInterface(g_KFWindoidInterfaceID, &windoid), KRNoErr);
    // The panel and the part are the same object. This reference is dropped first, and the part is
    // then closed through the remaining pointers.
    panel = nullptr;
    part->Close();
}

TEST_F(ToolbarWindoid, SetUpInCodeItBecomesABareShadowedPanelAroundAOneRowToolbar)
{
    desktop.emplace();
    for (bool active : {false, true}) {
        TKFToolbarWindoidPart* panel = SetUpInCode(active);
        EXPECT_FALSE(panel->HasTitleBar());
        EXPECT_FALSE(panel->HasSideBar());
        EXPECT_FALSE(panel->HasFrame());
        EXPECT_TRUE(panel->HasShadow());
        EXPECT_FALSE(panel->AcceptsFirstResponder());
        EXPECT_EQ(panel->GetBackgroundID(KFWindoidStateNormal), KFToolbarPanelBackgroundID);
        EXPECT_EQ(panel->GetPartInfo().swapsOrientation, 1);
        EXPECT_EQ(panel->GetContent()->GetPartInfo().swapsOrientation, 1);
        EXPECT_EQ(panel->GetContent()->GetPartInfo().erasesBackground, 0);
        TKFToolbarPart* toolbar = panel->GetToolbar();
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->IsActive(), active);
        // 0 columns stands for a single row; 1 gives a single column.
        EXPECT_EQ(toolbar->GetColumns(), 0);
        EXPECT_EQ(toolbar->GetPartID(), KFCode("tool"));
        EXPECT_FALSE(toolbar->AcceptsFirstResponder());
        // The toolbar is found under the id 'tool' among the panel's parts, which is the id a
        // panel read from a record binds its toolbar by.
        EXPECT_EQ(panel->AsPart()->FindPartByIDPtr(KFCode("tool")), toolbar->AsPart());
    }
}

TEST_F(ToolbarWindoid, APanelFromWind5001BindsItsToolLoadsItsRecordAndFitsItsContent)
{
    OpenPanelResources(kTwoTools);
    TKFToolbarWindoidPart* panel = Load();
    ASSERT_NE(panel, nullptr);
    TKFToolbarPart* toolbar = panel->GetToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->CountTools(), 2);
    EXPECT_EQ(panel->GetToolbarResourceID(), kTwoTools);
    const TKRPoint barSize = SizeOf(toolbar);
    // A toolbar without a size would make the comparison with the client area pass for nothing.
    ASSERT_GT(barSize.x, 0);
    panel->Show(true, false);
    const TKRRect client = ClientOf(panel);
    EXPECT_EQ(TKRPoint(client.right - client.left, client.bottom - client.top), barSize);
    // The toolbar lays out again after a change and the panel follows.
    toolbar->SetColumns(1);
    // With two tools, one column is taller and narrower than the row. The sizes must differ, or
    // the next check could not show that the panel followed.
    const TKRPoint tall = SizeOf(toolbar);
    EXPECT_NE(tall, barSize);
    const TKRRect after = ClientOf(panel);
    EXPECT_EQ(TKRPoint(after.right - after.left, after.bottom - after.top), tall);
    // Its own tokens give the id back.
    EXPECT_EQ(OwnTokens(panel), "TBAR 300\r\n");
}

TEST_F(ToolbarWindoid, WithADynamicContentTheControllerTakesTheContentsBounds)
{
    OpenPanelResources(kTwoTools, true);
    TKFToolbarWindoidPart* panel = Load();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->GetContent()->HasDynamicSize());
    ASSERT_NE(panel->GetController(), nullptr);
    // The bounds are made wrong on purpose, 5 x 5, so that only the fitting can bring them into
    // line with the content.
    panel->GetController()->SetBounds(TKRRect(0, 0, 5, 5), false, false);
    panel->FitToToolbar();
    TKRRect content, controller;
    panel->GetContent()->GetBoundsInParent(content);
    panel->GetController()->GetBoundsInParent(controller);
    EXPECT_EQ(controller, content);
}

TEST_F(ToolbarWindoid, RecordZeroLoadsNoToolsAndWritesNoId)
{
    OpenPanelResources(0);
    TKFToolbarWindoidPart* panel = Load();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetToolbar(), nullptr);
    EXPECT_EQ(panel->GetToolbar()->CountTools(), 0);
    // An id of 0 means that there is no record; it is left out when writing and not written as a
    // zero.
    EXPECT_EQ(OwnTokens(panel), "");
}

TEST_F(ToolbarWindoid, FittingWithoutContentIsRefused)
{
    desktop.emplace();
    TKFToolbarWindoidPart* panel = SetUpInCode();
    // The content that goes holds the toolbar: it is closed at the end.
    TKRCountedPtr<TKFNodePart> content(panel->GetContent());
    panel->SetContentNode(nullptr);
    try {
        panel->FitToToolbar();
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFToolbarPart");
        // The exception carries a fixed place, given where it is thrown, and the test holds that
        // place as well as the code.
        EXPECT_EQ(e.GetLine(), 3943);
    }
    content->Close();
}

TEST_F(ToolbarWindoid, DraggedTowardsTheCornerA30PixelSquareStaysInside)
{
    desktop.emplace();
    TKFToolbarWindoidPart* panel = SetUpInCode();
    // Kept wholly inside the windoid's own constraint would win; here the panel's shows.
    panel->SetKeepsWhollyInside(false);
    const TKRRect allowed(0, 0, 800, 600);
    const struct {
        TKRRect proposed;
        TKRRect expected;
    } cases[] = {
        {TKRRect(790, 595, 890, 645), TKRRect(770, 570, 870, 620)},
        {TKRRect(771, 100, 871, 150), TKRRect(770, 100, 870, 150)},
        {TKRRect(100, 571, 200, 621), TKRRect(100, 570, 200, 620)},
        {TKRRect(770, 570, 870, 620), TKRRect(770, 570, 870, 620)},
        {TKRRect(100, 100, 200, 150), TKRRect(100, 100, 200, 150)},
    };
    // The left edge may go up to 800 - 30 = 770 and the top up to 600 - 30 = 570. A panel proposed
    // at 790, 595 is moved back to 770, 570 and keeps its size of 100 x 50; at 771 it moves by one
    // pixel, and at 770 it stays.
    for (const auto& c : cases) {
        TKRRect rect = c.proposed;
        panel->ConstrainDragRect(rect, allowed, false);
        EXPECT_EQ(rect, c.expected) << c.proposed.left << "," << c.proposed.top;
    }
}

TEST_F(ToolbarWindoid, TheLayoutFlagTurnsIntoColumnsAndIsWrittenBackEveryWay)
{
    desktop.emplace();
    TKFToolbarWindoidPart* panel = SetUpInCode();
    TKFToolbarPart* toolbar = panel->GetToolbar();
    const struct {
        bool horizontal;
        int32_t columns;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horizontal);
        // The stream token.
        toolbar->SetColumns(7);
        TextInput token(c.horizontal ? " 1" : " 0");
        panel->ReadToken(KFCode("HorL"), *token);
        EXPECT_EQ(toolbar->GetColumns(), c.columns);
        EXPECT_TRUE(panel->GetKeptTokenText().IsEmpty());
        // The preference, after the windoid's own.
        toolbar->SetColumns(7);
        ReadPrefs(panel, std::string("{\r\nHorL ") + (c.horizontal ? "1" : "0") + "\r\n}");
        EXPECT_EQ(toolbar->GetColumns(), c.columns);
        const std::string prefs = PrefTokens(panel);
        // The layout has to be the last entry before the closing brace, after everything the
        // windoid writes itself.
        const std::string expected =
            std::string("HorL ") + (c.horizontal ? "1" : "0") + "\r\n}\r\n";
        EXPECT_EQ(prefs.substr(prefs.size() - expected.size()), expected) << prefs;
        // The family's record.
        TKFSharedWindoidState record{};
        panel->SaveSharedState(record);
        // The family's record holds the flag, 1 for horizontal, and not the column count, which is
        // 0 in that case.
        EXPECT_EQ(record.classByte, c.horizontal ? 1 : 0);
        toolbar->SetColumns(7);
        panel->RestoreSharedState(record);
        EXPECT_EQ(toolbar->GetColumns(), c.columns);
    }
}

TEST_F(ToolbarWindoid, WithoutToolbarNoLayoutPreferenceIsWrittenAndReadingOneChangesNothing)
{
    desktop.emplace();
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    // Created but not set up, so the panel has no toolbar that could take a layout.
    TKFToolbarWindoidPart::Create(panel);
    made.push_back(panel);
    ReadPrefs(panel, "{\r\nHorL 1\r\nbnds 10,20,50,120\r\n}");
    EXPECT_EQ(PrefTokens(panel).find("HorL"), std::string::npos) << PrefTokens(panel);
    TKFSharedWindoidState record{};
    record.classByte = 1;
    panel->RestoreSharedState(record);
    panel->SaveSharedState(record);
    // The record went in with 1 and comes back with 0: without a toolbar the restored flag is not
    // remembered, and saving writes the byte anew.
    EXPECT_EQ(record.classByte, 0);
    // Showing fits to no toolbar: nothing to do.
    panel->Show(true, false);
    EXPECT_TRUE(panel->IsShown());
}

TEST_F(ToolbarWindoid, TokensItCannotApplyWhileReadAreKeptAndWrittenBack)
{
    // The three tokens stand before the 'tool' child, so each one arrives while there is no
    // toolbar to apply it to.
    OpenPanelResources(kTwoTools, false, "Glob 1\r\nHorL 0\r\nTlRc pens\r\n");
    TKFToolbarWindoidPart* panel = Load();
    ASSERT_NE(panel, nullptr);
    // Read before the 'tool' child was bound: the toolbar stays as its record says.
    EXPECT_FALSE(panel->GetToolbar()->IsActive());
    EXPECT_EQ(panel->GetToolbar()->GetColumns(), 0);
    EXPECT_EQ(panel->GetToolbar()->GetRecipientID(), 0u);
    // The kept text separates its lines with a single carriage return, although the record had
    // both characters at each line end.
    const std::string kept = "Glob 1\rHorL 0\rTlRc pens\r";
    EXPECT_EQ(KFText(panel->GetKeptTokenText()), kept);
    // Written and read again, they stay as they were, once each.
    const std::string written = KFWrittenRecord(panel);
    EXPECT_NE(written.find(kept), std::string::npos) << written;
    TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(written);
    ASSERT_TRUE(again);
    // A second round through reading and writing gives the same text, so the kept tokens neither
    // double nor get lost.
    EXPECT_EQ(KFWrittenRecord(again), written);
    // This panel is not in the fixture's list, so it is closed here.
    again->Close();

    // Applied to a bound toolbar, none is kept.
    TKFToolbarWindoidPart* bound = SetUpInCode();
    TextInput glob(" 1"), horl(" 0"), tlrc(" pens");
    bound->ReadToken(KFCode("Glob"), *glob);
    bound->ReadToken(KFCode("HorL"), *horl);
    bound->ReadToken(KFCode("TlRc"), *tlrc);
    // With the toolbar there, each token takes effect at once: Glob 1 makes it active, HorL 0
    // gives one column and TlRc sets the recipient's id.
    EXPECT_TRUE(bound->GetToolbar()->IsActive());
    EXPECT_EQ(bound->GetToolbar()->GetColumns(), 1);
    EXPECT_EQ(bound->GetToolbar()->GetRecipientID(), KFCode("pens"));
    EXPECT_TRUE(bound->GetKeptTokenText().IsEmpty());
}

TEST_F(ToolbarWindoid, ABuiltPanelHasItsRecordScaleColumnsAndFamilyAndInTheEditorItsName)
{
    // The panel's own record names no toolbar record, so the two tools below come from the id
    // passed to KFCreateToolbarWindoid.
    OpenPanelResources(0);
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor);
        // The editor setting lasts for one round of the loop and has to be in force before the
        // panel is built, as the name depends on it.
        KFScopedEditorBuild build(editor);
        TKRCountedPtr<TKFToolbarWindoidPart> panel;
        KFCreateToolbarWindoid(panel, kTwoTools, 1, KFCode("fam1"), 1.5f);
        ASSERT_TRUE(panel);
        made.push_back(panel);
        TKFToolbarPart* toolbar = panel->GetToolbar();
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->GetPartID(), KFCode("tool"));
        EXPECT_EQ(toolbar->CountTools(), 2);
        EXPECT_EQ(toolbar->GetColumns(), 1);
        EXPECT_FLOAT_EQ(toolbar->GetSecondImageFactor(), 1.5f);
        EXPECT_EQ(panel->GetFamily(), KFCode("fam1"));
        EXPECT_EQ(KFText(panel->GetName()), editor ? "Two" : "");
        const TKRRect client = ClientOf(panel);
        EXPECT_EQ(TKRPoint(client.right - client.left, client.bottom - client.top),
                  SizeOf(toolbar));
    }
}

TEST_F(ToolbarWindoid, BuildingWithoutAToolbarPanelResourceIsRefused)
{
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    // Gives the place carried by the exception, or 0 when none is thrown, so the two refusals can
    // be told apart.
    auto lineOf = [&] {
        try {
            KFCreateToolbarWindoid(panel, kTwoTools, 1, 0, 1);
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), "krf/KFToolbarPart");
            return e.GetLine();
        }
        return 0;
    };
    // No resource file has been opened yet, so there is no 'Wind' 5001 to read.
    EXPECT_EQ(lineOf(), 2274);
    // A tree that is a windoid but no toolbar panel.
    TKRWindowInfo info;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
    const std::string record = KFWrittenRecord(windoid);
    windoid->Close();
    ResourceFileBuilder b;
    b.Add(FourCC("Wind"), kPanelID, std::vector<uint8_t>(record.begin(), record.end()));
    images->Open(b);
    // Now the resource exists and loads, but the part read from it is a plain windoid. That is
    // refused at a different place.
    EXPECT_EQ(lineOf(), 2278);
    // The result pointer stays empty after both refusals; the caller is never left with a
    // half-built panel.
    EXPECT_FALSE(panel);
}

} // namespace kftoolbarwindoidtest
