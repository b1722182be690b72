// Tool groups: a panel from a 'TBAR' record, from a 'Wind' resource or the framework's
// toolbar panel, held by a dockable manager whose record the application keeps; what
// each operation needs, and visibility in both builds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRException.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFToolbarRecordBytes.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "toolbars/KFDockableManager.h"
#include "toolbars/KFToolGroup.h"
#include "toolbars/KFToolbarDrawer.h"
#include "toolbars/KFToolbarWindoid.h"

namespace kftoolgrouptest {

constexpr int16_t kToolImage = 100;
// The record under this id holds two tools drawn from kToolImage; the counts in the tests rest on
// that.
constexpr int16_t kTwoTools = 300;
constexpr int16_t kPalette = 130;
// A node part's record stored as a 'Wind' resource, to be refused for not being a windoid.
constexpr int16_t kPlainNode = 131;
constexpr uint32_t kKey = KFCode("grp1");
constexpr int32_t kKnob = KFCode("knob");

std::vector<uint8_t> Bytes(const std::string& text)
{
    // Copies by length, so zero bytes within a record are kept.
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A dockable panel's content with a part of its own inside.
TKRCountedPtr<TKFDockablePart> DockableContent(const TKRRect& bounds)
{
    TKRCountedPtr<TKFDockablePart> content;
    TKFDockablePart::Create(content);
    // The id a windoid knows its content by when it is read.
    content->SetPartID(KFWindoidContentID);
    content->SetBounds(bounds, false, false);
    TKRCountedPtr<TKFLeafPart> knob;
    TKFLeafPart::Create(knob);
    // The knob gives FindPart something to find below the content itself.
    knob->SetPartID(kKnob);
    knob->SetBounds(TKRRect(2, 2, 12, 12), false, false);
    content->AddChild(knob);
    return content;
}

// 'Wind' 130: a floating windoid whose content is dockable.
std::string PaletteRecord()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(40, 50, 240, 150);
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
    // Drops the content the windoid was created with before the dockable one goes in.
    windoid->SetContentNode(nullptr);
    windoid->SetContentNode(DockableContent(TKRRect(0, 0, 200, 100)));
    const std::string record = KFWrittenRecord(windoid);
    // Only the written bytes are needed. The windoid is closed so that it doesn't linger when the
    // group later reads its own from the record.
    windoid->Close();
    return record;
}

// 'Wind' 5001 as the framework's: a toolbar panel with a dockable content, its toolbar
// the 'tool' child (or none), an empty record.
std::string ToolbarPanelRecord(bool withToolbar)
{
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    TKFToolbarWindoidPart::Create(panel);
    panel->SetContentNode(nullptr);
    panel->SetContentNode(DockableContent(TKRRect(0, 0, 10, 10)));
    if (withToolbar)
        panel->SetUpToolbar(true, false);
    const std::string record = KFWrittenRecord(panel);
    panel->Close();
    return record;
}

// Runs the groups against the application's own preferences and a resource file that each test
// opens through Open. The groups made by the helpers are owned by the fixture, and tests work with
// plain pointers to them.
class ToolGroup : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // Created empty here and filled in Open, since some tests choose which panel resource it
        // holds.
        images = std::make_unique<KRUIImageFile>();
    }
    void TearDown() override
    {
        // The order matters: the groups hold managers and windows, so they go while the desktop
        // stands, and the images go after everything that may draw with them. The build switch is
        // global and is cleared for the next test.
        groups.clear();
        desktop.reset();
        KFClearWindowList();
        images.reset();
        KFSetEditorBuild(false);
        ApplicationTest::TearDown();
    }
    // The resources (records made before the desktop stands), then the desktop.
    void Open(const std::string& panel = ToolbarPanelRecord(true))
    {
        // Writing a record makes and closes a real windoid, so it is done before the desktop
        // exists. The default argument is evaluated even earlier, at the call.
        const std::string palette = PaletteRecord();
        TKRCountedPtr<TKFNodePart> node;
        TKFNodePart::Create(node);
        const std::string plain = KFWrittenRecord(node);
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), kToolImage, kruimage::GreyImage(20, 20, 100));
        b.Add(FourCC("TBAR"), kTwoTools, toolbarrecords::TwoModeTools(kToolImage));
        b.Add(FourCC("Wind"), kPalette, Bytes(palette));
        b.Add(FourCC("Wind"), kPlainNode, Bytes(plain));
        if (!panel.empty())
            b.Add(FourCC("Wind"), KFToolbarPanelWindID, Bytes(panel));
        // A second Open within a test needs the old desktop and image file taken down first.
        images->Open(b);
        desktop.emplace();
    }
    // The pointer returned stays valid until TearDown clears the list. The index isn't given, so
    // the manager keeps index 0.
    TKFToolGroup* FromResource(int16_t id, uint32_t type, uint32_t key = kKey, float scale = 1)
    {
        TKRCountedPtr<TKFToolGroup> group;
        TKFToolGroup::CreateFromResource(group, id, type, key, scale);
        EXPECT_TRUE(group);
        groups.push_back(group);
        return group.Get();
    }
    TKFToolGroup* Panel(uint32_t key = kKey, uint32_t index = 0)
    {
        TKRCountedPtr<TKFToolGroup> group;
        TKFToolGroup::Create(group);
        // Listed before the panel is built, so the group is released in TearDown even if building
        // it raises.
        groups.push_back(group);
        group->CreateToolbarPanel(key, index);
        return group.Get();
    }
    std::string Record(uint32_t key = kKey)
    {
        // The owner here is the application, under whose key the groups keep their records.
        const TKFPrefsRecord* record = app->FindPrefsRecord(key, false);
        return record && record->data
                   ? std::string(reinterpret_cast<const char*>(record->data), record->size)
                   : "(none)";
    }
    // Gives the line of the error that the call raises, or 0 if it raises nothing, so a check that
    // fails to fire shows as a mismatch. Code and source are checked on the way, and other kinds
    // of exception pass through.
    static int32_t LineOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), "krf/KFToolGroup");
            return e.GetLine();
        }
        return 0;
    }

    std::unique_ptr<KRUIImageFile> images;
    // Optional because it must come into being after the records are written, and because one test
    // replaces it between rounds.
    std::optional<KFStandInDesktop> desktop;
    std::vector<TKRCountedPtr<TKFToolGroup>> groups;
};

// One operation together with the line of the error it raises when the group lacks what it needs.
struct NeedCase {
    const char* name;
    std::function<void(TKFToolGroup*)> call;
    int32_t line;
};

// Operations that need a manager. The list is static, so it is built once and the reference
// returned stays good.
const std::vector<NeedCase>& ManagerCases()
{
    static const std::vector<NeedCase> cases = {
        {"IsVisible", [](TKFToolGroup* g) { g->IsVisible(); }, 196},
        {"SetVisible", [](TKFToolGroup* g) { g->SetVisible(true); }, 202},
        {"FindPart", [](TKFToolGroup* g) { g->FindPart(kKnob); }, 183},
    };
    return cases;
}

// Operations that need a toolbar. A group made from a 'Wind' resource has a manager but none of
// these.
const std::vector<NeedCase>& ToolbarCases()
{
    static const std::vector<NeedCase> cases = {
        {"SetLinkedPart", [](TKFToolGroup* g) { g->SetLinkedPart(nullptr); }, 148},
        {"AddTool",
         [](TKFToolGroup* g) {
             g->AddTool(1, 5, nullptr, 0, TKRDynamicString("x"), -1, false, false, -1);
         },
         162},
        {"GetScale", [](TKFToolGroup* g) { g->GetScale(); }, 169},
        {"SetScale", [](TKFToolGroup* g) { g->SetScale(2); }, 176},
        {"LoadToolbarResource", [](TKFToolGroup* g) { g->LoadToolbarResource(kTwoTools); }, 190},
    };
    return cases;
}

TEST_F(ToolGroup, AnswersItsInterfaceAndItself)
{
    TKRCountedPtr<TKFToolGroup> group;
    TKFToolGroup::Create(group);
    TKRCountedPtr<IKFToolGroup> side;
    ASSERT_EQ(group->QueryInterface(g_KFToolGroupInterfaceID, &side), KRNoErr);
    EXPECT_EQ(side.Get(), static_cast<IKFToolGroup*>(group.Get()));
    TKRCountedPtr<TKFToolGroup> self;
    ASSERT_EQ(group->QueryInterface(g_KFToolGroupClassID, &self), KRNoErr);
    EXPECT_EQ(self.Get(), group.Get());
    TKRCountedPtr<TKFWindoidPart> none;
    // A group holds a windoid but doesn't answer as one.
    EXPECT_NE(group->QueryInterface(g_KFWindoidInterfaceID, &none), KRNoErr);
}

TEST_F(ToolGroup, AGroupOfAnotherTypeIsEmpty)
{
    Open();
    // Neither 'Wind' nor 'TBAR': the group is still created, but with nothing in it.
    TKFToolGroup* group = FromResource(kPalette, FourCC("STR#"));
    EXPECT_EQ(group->GetManager(), nullptr);
    EXPECT_EQ(group->GetToolbar(), nullptr);
    // The preference calls pass quietly without a manager and store nothing, while the operations
    // below raise.
    group->WritePrefs();
    group->WritePrefsWithValue(TKRDynamicString(" {\r\nIsDk 1\r\n}"));
    group->ReadPrefs();
    EXPECT_EQ(Record(), "(none)");
    // With neither a manager nor a toolbar, each operation of both lists must raise at its own
    // check.
    for (const auto* list : {&ManagerCases(), &ToolbarCases()})
        for (const NeedCase& c : *list)
            EXPECT_EQ(LineOf([&] { c.call(group); }), c.line) << c.name;
}

TEST_F(ToolGroup, AWindGroupHoldsItsWindoidWithoutToolbar)
{
    Open();
    TKFToolGroup* group = FromResource(kPalette, FourCC("Wind"));
    ASSERT_NE(group->GetManager(), nullptr);
    EXPECT_EQ(group->GetToolbar(), nullptr);
    TKFWindoidPart* window = group->GetManager()->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(group->GetManager()->GetPrefsKey(), kKey);
    EXPECT_EQ(group->GetManager()->GetPrefsIndex(), 0u);
    IKFPart* knob = group->FindPart(kKnob);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetPartID(), kKnob);
    // A part that isn't there gives null; only a missing manager raises.
    EXPECT_EQ(group->FindPart(KFCode("none")), nullptr);
    // Only the toolbar list applies here, as the manager is present.
    for (const NeedCase& c : ToolbarCases())
        EXPECT_EQ(LineOf([&] { c.call(group); }), c.line) << c.name;

    // Creating the group doesn't show its window.
    EXPECT_FALSE(group->IsVisible());
    group->SetVisible(true);
    EXPECT_TRUE(group->IsVisible());
    EXPECT_TRUE(window->IsShown());
    group->SetVisible(false);
    EXPECT_FALSE(window->IsShown());
}

TEST_F(ToolGroup, AMissingOrNonWindoidWindResourceIsRefused)
{
    Open();
    TKRCountedPtr<TKFToolGroup> group;
    EXPECT_EQ(
        LineOf([&] { TKFToolGroup::CreateFromResource(group, 999, FourCC("Wind"), kKey, 1); }), 61);
    EXPECT_EQ(LineOf([&] {
                  TKFToolGroup::CreateFromResource(group, kPlainNode, FourCC("Wind"), kKey, 1);
              }),
              65);
    // Neither failed call may leave a half-made group in the caller's pointer.
    EXPECT_FALSE(group);
}

TEST_F(ToolGroup, InTheEditorsBuildVisibilityIsTheManagersWantedState)
{
    Open();
    // Set before the group is made, as its manager sets itself up for the build in force.
    KFSetEditorBuild(true);
    TKFToolGroup* group = FromResource(kPalette, FourCC("Wind"));
    TKFDockableManager* manager = group->GetManager();
    // With the show choice cleared, the wanted state and what is on the screen differ, and the
    // checks below can tell which of them the group reports.
    manager->SetShow(false);
    group->SetVisible(true);
    EXPECT_TRUE(manager->IsWanted());
    EXPECT_TRUE(group->IsVisible()) << "offered, though the user's choice hides it";
    EXPECT_FALSE(manager->IsVisible());
    EXPECT_FALSE(manager->GetWindow()->IsShown());
    group->SetVisible(false);
    EXPECT_FALSE(manager->IsWanted());
    EXPECT_FALSE(group->IsVisible());
}

TEST_F(ToolGroup, DefaultPreferencesAreReadNextAndLeaveAnExistingRecordAlone)
{
    Open();
    TKFToolGroup* group = FromResource(kPalette, FourCC("Wind"));
    // Unknown entries are skipped.
    group->WritePrefsWithValue(
        TKRDynamicString(" {\r\nXtra {\r\nA 1\r\n}\r\nDckA Left\r\nDkPs 5,1\r\n}"));
    // Storing defaults doesn't touch the manager; ReadPrefs is what applies them.
    EXPECT_EQ(group->GetManager()->GetDockAreaKey(), 0u) << "stored, not read yet";
    group->ReadPrefs();
    EXPECT_EQ(group->GetManager()->GetDockAreaKey(), KFCode("Left"));
    EXPECT_EQ(group->GetManager()->GetDockPosition(), TKRPoint(5, 1));

    group->WritePrefs();
    const std::string written = Record();
    ASSERT_NE(written.find("DckA Left"), std::string::npos) << written;
    // A record exists by now, so this default is dropped: the key stays Left and doesn't become
    // Rite. Defaults can thus be given at each start without wiping what the user arranged.
    group->WritePrefsWithValue(TKRDynamicString(" {\r\nDckA Rite\r\n}"));
    EXPECT_EQ(Record(), written);
}

TEST_F(ToolGroup, KeyZeroKeepsNoRecord)
{
    Open();
    // Key zero turns the record off: the default isn't stored, writing leaves nothing behind, and
    // reading leaves the area key at 0.
    TKFToolGroup* group = FromResource(kPalette, FourCC("Wind"), 0);
    group->WritePrefsWithValue(TKRDynamicString(" {\r\nDckA Left\r\n}"));
    group->WritePrefs();
    group->ReadPrefs();
    EXPECT_EQ(group->GetManager()->GetDockAreaKey(), 0u);
    EXPECT_EQ(Record(0), "(none)");
}

TEST_F(ToolGroup, TheToolbarPanelStartsEmptyInOneRowAndTakesToolsAndRecords)
{
    Open();
    // A nonzero index, to see that it reaches the manager along with the key.
    TKFToolGroup* group = Panel(kKey, 3);
    TKFToolbarPart* toolbar = group->GetToolbar();
    ASSERT_NE(toolbar, nullptr);
    // Zero columns stands for a single row here, whereas a group from a 'TBAR' record gets one
    // column.
    EXPECT_EQ(toolbar->GetColumns(), 0);
    EXPECT_EQ(toolbar->CountTools(), 0);
    ASSERT_NE(group->GetManager(), nullptr);
    EXPECT_EQ(group->GetManager()->GetPrefsIndex(), 3u);
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    // The manager knows its window only as a windoid, so the toolbar panel is asked for by
    // interface.
    group->GetManager()->GetWindow()->QueryInterface(g_KFToolbarWindoidInterfaceID, &panel);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetToolbar(), toolbar);

    // Six image ids, of which only the first is used.
    const int16_t ids[6] = {kToolImage, 0, 0, 0, 0, 0};
    group->AddTool(801, 5, ids, 'K', TKRDynamicString("Knife"), -1, true, false, -1);
    EXPECT_EQ(toolbar->CountTools(), 1);
    group->LoadToolbarResource(kTwoTools);
    // Loading a record adds to the tools already there: one added by hand and two from the record
    // make three.
    EXPECT_EQ(toolbar->CountTools(), 3);

    group->SetScale(1.5f);
    EXPECT_FLOAT_EQ(group->GetScale(), 1.5f);
    // The group's scale is kept in the toolbar as its second image factor.
    EXPECT_FLOAT_EQ(toolbar->GetSecondImageFactor(), 1.5f);
    EXPECT_EQ(toolbar->CountTools(), 3) << "nothing loaded again";

    TKRCountedPtr<TKFResponder> source;
    TKFResponder::Create(source);
    group->SetLinkedPart(source->AsInterface());
    EXPECT_EQ(toolbar->GetSecondLinkedPart(), source->AsInterface());
    // Undone while source still lives, since the group outlasts this test's local reference and
    // its toolbar would stay linked.
    group->SetLinkedPart(nullptr);
}

TEST_F(ToolGroup, TheToolbarPanelResourceMustBeAToolbarPanelWithAToolbar)
{
    const struct {
        const char* name;
        // A function and not a finished text, so that each record is written in its own round,
        // after the desktop of the round before is gone. An empty text makes Open leave the
        // resource out.
        std::function<std::string()> record;
        int32_t line;
    } cases[] = {
        {"missing", [] { return std::string(); }, 82},
        {"a plain windoid", [] { return PaletteRecord(); }, 86},
        {"no toolbar", [] { return ToolbarPanelRecord(false); }, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One image file at a time: each puts back the graphics it found.
        desktop.reset();
        images.reset();
        images = std::make_unique<KRUIImageFile>();
        Open(c.record());
        TKRCountedPtr<TKFToolGroup> group;
        TKFToolGroup::Create(group);
        EXPECT_EQ(LineOf([&] { group->CreateToolbarPanel(kKey, 0); }), c.line);
        // The panel is checked before a manager is made, so a refused resource leaves the group
        // empty.
        EXPECT_EQ(group->GetManager(), nullptr);
    }
}

TEST_F(ToolGroup, ATbarGroupIsAOneColumnPanelOfNoFamilyAtTheScaleThatReadsItsRecord)
{
    Open();
    // A record kept under the key beforehand.
    FromResource(kPalette, FourCC("Wind"))
        ->WritePrefsWithValue(TKRDynamicString(" {\r\nDckA Left\r\n}"));
    // Shares its key with the group above, which stored the default but didn't read it. Unlike a
    // 'Wind' group, this one reads the record while it is being created, so Left is already in
    // place without a call to ReadPrefs.
    TKFToolGroup* group = FromResource(kTwoTools, FourCC("TBAR"), kKey, 2.0f);
    TKFToolbarPart* toolbar = group->GetToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->CountTools(), 2);
    EXPECT_EQ(toolbar->GetColumns(), 1);
    // The scale passed at creation reaches the toolbar before any call to SetScale.
    EXPECT_FLOAT_EQ(group->GetScale(), 2.0f);
    TKFDockableManager* manager = group->GetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDockAreaKey(), KFCode("Left"));
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    manager->GetWindow()->QueryInterface(g_KFToolbarWindoidInterfaceID, &panel);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetToolbar(), toolbar);
    EXPECT_EQ(panel->GetFamily(), 0u);
}

TEST_F(ToolGroup, ATbarGroupNeedsAPanelWithAToolbar)
{
    // The 'TBAR' record itself is good; what fails is the framework's panel that should carry its
    // tools. This path has a check of its own, hence another line than CreateToolbarPanel gives
    // for the same resource.
    Open(ToolbarPanelRecord(false));
    TKRCountedPtr<TKFToolGroup> group;
    EXPECT_EQ(LineOf([&] {
                  TKFToolGroup::CreateFromResource(group, kTwoTools, FourCC("TBAR"), kKey, 1);
              }),
              106);
    EXPECT_FALSE(group);
}

} // namespace kftoolgrouptest
