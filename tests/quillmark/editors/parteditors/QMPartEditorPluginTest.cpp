// The plug-in base: its panel binds 32 controls by ID (a missing one names its line),
// the built 'Node' 128 makes one "Leaf Part" section, filling shows the part's fields and
// building gives an action that holds the controls' values as they stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "QMPartEditorTestSupport.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "lists/KFCollapsiblePart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KRResourceImageFile.h"
#include "support/RecordTestSupport.h"

namespace qmparteditorplugintest {

using records::Code;

// The code of an ID held as text.
uint32_t CodeOf(const char* id)
{
    // Packs four characters with the first in the highest byte, so "PrID" becomes 0x50724944. The
    // text must have at least four characters, as four are read without looking for its end. The
    // cast to an unsigned byte keeps a character above 127 from spreading its sign over the bytes
    // already packed.
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(id[i]);
    return code;
}

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The controls of the panel in binding order, their kinds (i an integer field, t a text
// field, s a static text, c a check box) and the line each names when it is missing.
struct Control {
    // The line is the number that the exception reports for this control, so it is tied to the
    // plug-in's source: moving the binding calls there means updating the table.
    const char* id;
    char kind;
    int32_t line;
};
// The tests take more from the table than the IDs. Leaving out one row at a time gives the panels
// with a missing control, and the index of a row decides how deep its control is nested in the
// ordering test.
const Control kControls[] = {
    {"PrID", 'i', 543}, {"PosX", 'i', 545}, {"PosY", 'i', 547}, {"SizX", 'i', 549},
    {"SizY", 'i', 551}, {"EnbF", 'i', 553}, {"HlpB", 'i', 555}, {"HlpI", 'i', 557},
    {"TipB", 'i', 559}, {"TipI", 'i', 561}, {"CrID", 'i', 563}, {"ClsN", 't', 565},
    {"PExt", 'i', 567}, {"CxtM", 'i', 569}, {"CTkn", 't', 571}, {"wLnk", 't', 573},
    {"RotN", 's', 577}, {"EnbS", 'c', 580}, {"EnbR", 'c', 582}, {"ConT", 'c', 584},
    {"ConL", 'c', 586}, {"ConR", 'c', 588}, {"ConB", 'c', 590}, {"Enbl", 'c', 592},
    {"Shwn", 'c', 594}, {"Clip", 'c', 596}, {"Embs", 'c', 598}, {"Eras", 'c', 600},
    {"Focs", 'c', 602}, {"MInv", 'c', 605}, {"CSwp", 'c', 608}, {"GrpP", 'c', 611},
};

// Writes the class name as both the stored and the real one. The body is put in as it is, so it
// has to end its own lines; an empty one is allowed and gives an empty section.
std::string Record(const char* className, const char* section, const std::string& body)
{
    return std::string("PCls {\r\nClsN \"") + className + "\"\r\nPExt ''''\r\nRClN \"" + className +
           "\"\r\n" + section + " {\r\n" + body + "}\r\n}\r\n";
}

// A control's record; kind may be given to make it another kind than the table says.
std::string ControlRecord(const Control& c, char kind)
{
    // The record holds the ID as a signed decimal number: "PrID" is 0x50724944 and is written as
    // PIDT 1349667140.
    const std::string id = "PIDT " + std::to_string(static_cast<int32_t>(CodeOf(c.id))) + "\r\n";
    switch (kind) {
    case 'i':
        // Integer and text fields are the same class. The TInf section is all that sets the
        // records apart.
        return Record("TKFEditTextPart", "ETxt", id + "TInf {\r\nTxtK 1\r\n}\r\n");
    case 't':
        return Record("TKFEditTextPart", "ETxt", id);
    case 's':
        return Record("TKFStaticTextPart", "STxt", id);
    default:
        return Record("TKFCheckboxPart", "Chkb", id);
    }
}

// Wraps each child in a Chld section of its own. The result is a complete part record again, so it
// can be passed back in as a child, which is how the nested panels are made.
std::string NodeRecord(const std::vector<std::string>& children)
{
    std::string body;
    for (const std::string& child : children)
        body += "Chld {\r\n" + child + "}\r\n";
    return Record("TKFNodePart", "Node", body);
}

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A test plug-in that can add further sections.
class OpenPlugin : public QMPartEditorPlugin {
public:
    static void Create(TKRCountedPtr<OpenPlugin>& out)
    {
        // Built directly instead of through the base's Create, which would make a plain
        // QMPartEditorPlugin without the opened LoadPanel.
        TKRCountedPtrOut<OpenPlugin>(&out).AdoptNew(new OpenPlugin);
    }
    using QMPartEditorPlugin::LoadPanel;
};

class PanelsOfTheTest : public ApplicationTest {
protected:
    // The 'Node' 128 of the record, as the program's resources would hold it.
    // Each in a file of its own, the one before closed.
    void UsePanel(const std::string& record)
    {
        ResourceFileBuilder b;
        b.Add(Code("Node"), 128, Bytes(record));
        // A second, tiny panel with an empty static text, there for the test that loads another
        // section.
        b.Add(Code("Node"), 200, Bytes(NodeRecord({Record("TKFStaticTextPart", "STxt", "")})));
        // Closing the earlier file first leaves one 'Node' 128 of the test's to be found. The
        // count in the name gives each panel a new file, since one test may call this many times.
        delete fPanels;
        fPanels =
            KROpenResourceImage(tmp / ("panel" + std::to_string(++fCount) + ".rsrc"), b.Build());
        ASSERT_NE(fPanels, nullptr);
    }
    void TearDown() override
    {
        // Deleting null does nothing, so a test that did not call UsePanel passes through here as
        // well.
        delete fPanels;
        fPanels = nullptr;
        ApplicationTest::TearDown();
    }
    // The line the construction raised at, or 0 when it built.
    int32_t BuildLine()
    {
        // Turns the outcome into a number, so that a table of expected lines can be compared with
        // it. The code and the source name are checked on the way, because a matching line from
        // some other source would otherwise pass.
        try {
            TKRCountedPtr<QMPartEditorPlugin> plugin;
            QMPartEditorPlugin::Create(plugin);
            plugin->Close();
            return 0;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), "quillmark/editors/parteditors/QMPartEditorPlugin");
            return e.GetLine();
        }
    }

    // A member and not a local of SetUp, so that it stays in force while the test body builds its
    // plug-ins.
    KFScopedEditorBuild editor{true};

private:
    TKRResourceFile* fPanels = nullptr;
    int fCount = 0;
};

// Searches by code from the plug-in downwards, so the depth of the control does not matter. A part
// of another class under the same ID also gives null and is reported with the ID.
TKFEditTextPart* Field(TKFLeafPart* plugin, const char* id)
{
    auto* field = dynamic_cast<TKFEditTextPart*>(plugin->FindPartByIDPtr(CodeOf(id), nullptr));
    EXPECT_NE(field, nullptr) << id;
    return field;
}

// As Field, for the check boxes.
TKFCheckboxPart* Box(TKFLeafPart* plugin, const char* id)
{
    auto* box = dynamic_cast<TKFCheckboxPart*>(plugin->FindPartByIDPtr(CodeOf(id), nullptr));
    EXPECT_NE(box, nullptr) << id;
    return box;
}

std::string FieldText(TKFLeafPart* plugin, const char* id)
{
    TKRDynamicString text;
    Field(plugin, id)->GetValueAsString(text);
    return Text(text);
}

// Read from the title of a static text, since the live class name is for show and has no field to
// type in.
std::string RealClassName(TKFLeafPart* plugin)
{
    auto* label = dynamic_cast<TKFStaticTextPart*>(plugin->FindPartByIDPtr(Code("RotN"), nullptr));
    EXPECT_NE(label, nullptr);
    return label ? Text(label->GetTitle()) : std::string();
}

TEST_F(PanelsOfTheTest, EachMissingControlNamesItsLine)
{
    for (const Control& missing : kControls) {
        std::vector<std::string> children;
        // Leaves out one control by comparing addresses within the table, so the panel holds the
        // other 31. The binding then has to stop at the one that is gone and report its line.
        for (const Control& c : kControls)
            if (&c != &missing)
                children.push_back(ControlRecord(c, c.kind));
        UsePanel(NodeRecord(children));
        EXPECT_EQ(BuildLine(), missing.line) << missing.id;
    }
}

// A control found under its ID but of another kind does not stand in for it.
TEST_F(PanelsOfTheTest, AControlOfAnotherKindCountsAsMissing)
{
    // Takes the first and the last control bound and the one static text. Each keeps its ID and
    // place in the panel, so the class is the one thing that can make the binding refuse it.
    const struct {
        const char* id;
        char kind;
    } swaps[] = {{"PrID", 'c'}, {"RotN", 't'}, {"GrpP", 's'}};
    for (const auto& swap : swaps) {
        std::vector<std::string> children;
        int32_t line = 0;
        for (const Control& c : kControls) {
            const bool swapped = std::string(c.id) == swap.id;
            children.push_back(ControlRecord(c, swapped ? swap.kind : c.kind));
            if (swapped)
                line = c.line;
        }
        UsePanel(NodeRecord(children));
        EXPECT_EQ(BuildLine(), line) << swap.id;
    }
}

// Reversed and spread over nested nodes: the controls are found wherever they are.
TEST_F(PanelsOfTheTest, AnyOrderAndNestingBuilds)
{
    std::vector<std::string> outer, middle, inner;
    const size_t count = sizeof kControls / sizeof kControls[0];
    // Counts down in an unsigned index: the test is made before the decrement, so the body sees 31
    // to 0 and the loop ends without wrapping below zero.
    for (size_t i = count; i-- > 0;) {
        const std::string record = ControlRecord(kControls[i], kControls[i].kind);
        (i % 3 == 0 ? outer : i % 3 == 1 ? middle : inner).push_back(record);
    }
    middle.push_back(NodeRecord(inner));
    // Placed between controls and not at the end, so the search has to go down into a node and
    // come back for the rest. The offset needs at least two entries in outer, which has 11.
    outer.insert(outer.begin() + 2, NodeRecord(middle));
    UsePanel(NodeRecord(outer));
    TKRCountedPtr<QMPartEditorPlugin> plugin;
    ASSERT_NO_THROW(QMPartEditorPlugin::Create(plugin));
    // Bound: filling reaches the nested controls.
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetPartID(41);
    part->SetGroupFlag(1);
    plugin->UpdatePanelFromPart(part);
    EXPECT_EQ(Field(plugin, "PrID")->GetValueAsInt32(), 41);
    // One byte to receive the value, as the Boolean type constant asks. Index 31 puts 'GrpP' in
    // the middle node and index 0 puts 'PrID' in the outer one, so the two checks reach different
    // depths.
    uint8_t group = 0;
    Box(plugin, "GrpP")->GetValue(&group, KFValueTypeBool);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(RealClassName(plugin), "TKFLeafPart");
    plugin->Close();
}

TEST_F(PanelsOfTheTest, NoPanelResourceNamesItsLine)
{
    ResourceFileBuilder b;
    // The file does hold a 'Node', but under 129. The failure therefore comes from the ID 128
    // being absent and is reported at the line of the load, not of a control.
    b.Add(Code("Node"), 129, Bytes(NodeRecord({Record("TKFStaticTextPart", "STxt", "")})));
    OpenResources(b);
    EXPECT_EQ(BuildLine(), 646);
}

TEST_F(PanelsOfTheTest, LoadingWithoutAnOutReferenceAddsNothing)
{
    std::vector<std::string> children;
    for (const Control& c : kControls)
        children.push_back(ControlRecord(c, c.kind));
    UsePanel(NodeRecord(children));
    TKRCountedPtr<OpenPlugin> plugin;
    OpenPlugin::Create(plugin);
    // The constructor has already added the first section, so the counts below start from one.
    ASSERT_EQ(plugin->GetChildCount(), 1);
    // A null out reference makes the call do nothing: the count stays the same although 'Node' 200
    // exists.
    plugin->LoadPanel(200, TKRString255("More"), nullptr);
    EXPECT_EQ(plugin->GetChildCount(), 1);
    // With one, a second section follows the first.
    TKRCountedPtr<TKFLeafPart> panel;
    plugin->LoadPanel(200, TKRString255("More"), &panel);
    ASSERT_EQ(plugin->GetChildCount(), 2);
    auto* second = dynamic_cast<TKFCollapsiblePart*>(plugin->GetChildren()[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Text(second->GetTitleText()), "More");
    // The caller receives the content inside the section and not the section itself, which is what
    // a derived level needs to look up its controls.
    EXPECT_EQ(second->GetContentPartPtr(), panel.Get());
    plugin->Close();
}

// ---- the built panel

class LeafPlugin : public QMEditorTest {
protected:
    void SetUp() override
    {
        QMEditorTest::SetUp();
        QMPartEditorPlugin::Create(plugin);
        ASSERT_NE(plugin, nullptr);
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
    }
    void TearDown() override
    {
        if (plugin)
            plugin->Close();
        plugin = nullptr;
        // The window and the history it keeps hold the chain up to the application.
        window->Close();
        window = nullptr;
        QMEditorTest::TearDown();
    }
    // A part in the window, its first reference in the window.
    template <class T = TKFLeafPart> T* AddPart()
    {
        // Makes the object with new instead of the class's Create, so that a class declared in the
        // test without one, such as CursorPart, works as well. The raw pointer returned stays good
        // as long as the window holds the part.
        TKRCountedPtr<T> part;
        TKRCountedPtrOut<T>(&part).AdoptNew(new T);
        part->SetBounds(TKRRect(20, 30, 80, 50), false, false);
        window->AddChild(part);
        return part.Get();
    }
    QMPartChangeAction* Build(TKFLeafPart* part)
    {
        // Starting from null asks the plug-in to make the action itself. The caller then either
        // performs it, which gives it to the history, or deletes it.
        QMPartChangeAction* action = nullptr;
        plugin->BuildChangeAction(part, window, action);
        EXPECT_NE(action, nullptr);
        return action;
    }

    TKRCountedPtr<QMPartEditorPlugin> plugin;
    TKRCountedPtr<KFFakeWindowPart> window;
};

TEST_F(LeafPlugin, TheBuiltPanelIsOneLeafPartSection)
{
    ASSERT_EQ(plugin->GetChildCount(), 1);
    auto* section = dynamic_cast<TKFCollapsiblePart*>(plugin->GetChildren()[0]);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(Text(section->GetTitleText()), "Leaf Part");
    TKFLeafPart* panel = section->GetContentPartPtr();
    ASSERT_NE(panel, nullptr);
    // The search starts at the section's content and not at the plug-in, so a control found is
    // known to lie in this section.
    for (const Control& c : kControls)
        EXPECT_NE(panel->FindPartByIDPtr(CodeOf(c.id), nullptr), nullptr) << c.id;
}

// The integer fields of the built panel take numbers of either sign; its code fields
// ('PrID', 'PExt') numbers of up to ten digits and codes, shown as the code.
TEST_F(LeafPlugin, TheBuiltFieldsTakeWhatTheyShow)
{
    for (const Control& c : kControls) {
        if (c.kind != 'i')
            continue;
        // These two fields hold codes, so the negative values are left out for them below.
        const bool code = std::string(c.id) == "PrID" || std::string(c.id) == "PExt";
        // The values go past 16 bits on both sides with -40000 and 1234567, and up to the largest
        // 32-bit number, whose ten digits are the most a field has to take here.
        for (int32_t value : {0, -1, 32767, -40000, 1234567, 2147483647}) {
            if (code && value < 0)
                continue;
            Field(plugin, c.id)->SetValueAsInt32(value, false);
            EXPECT_EQ(Field(plugin, c.id)->GetValueAsInt32(), value) << c.id;
        }
    }
    Field(plugin, "PrID")->SetValueAsInt32(static_cast<int32_t>(Code("OKbt")), false);
    // Typed as a number and shown as four characters in quotes, yet read back as the same number:
    // the display form must not change the value.
    EXPECT_EQ(FieldText(plugin, "PrID"), "'OKbt'");
    EXPECT_EQ(Field(plugin, "PrID")->GetValueAsInt32(), static_cast<int32_t>(Code("OKbt")));
}

TEST_F(LeafPlugin, ALinkedPartWithoutCursorShowsTheLinkCursorAndUndoRemovesIt)
{
    TKFLeafPart* part = AddPart();
    part->SetWebLink(TKRString255("http://example.invalid/"));
    plugin->UpdatePanelFromPart(part);
    // The part has no cursor of its own, so what the panel shows is the answer of the cursor
    // query, which for a linked part is 10016. Building reads the field and so takes that number
    // over as if it had been typed.
    EXPECT_EQ(Field(plugin, "CrID")->GetValueAsInt32(), 10016);

    QMPartChangeAction* action = Build(part);
    EXPECT_EQ(action->GetCommand(), 23100);
    EXPECT_EQ(action->GetValues().cursorID, 10016);
    window->PerformAction(action);
    EXPECT_EQ(part->GetPartInfo().cursorID, 10016) << "applied unchanged, the shown cursor stays";
    window->UndoOrRedo(KFUndoCommand);
    // The action has to keep the stored 0 for the undo. Had it kept the queried cursor, the undo
    // would leave 10016 behind.
    EXPECT_EQ(part->GetPartInfo().cursorID, 0) << "undo gives the part its own cursor back";
    window->UndoOrRedo(KFRedoCommand);
    EXPECT_EQ(part->GetPartInfo().cursorID, 10016);
}

// A class whose cursor query answers another id than the part's own.
class CursorPart : public TKFLeafPart {
public:
    int32_t GetCursorAt(const TKRPoint&, int32_t& cursorID) override
    {
        // Answers 77 at any point, whatever the part stores, so a test can tell the queried cursor
        // from the stored one.
        cursorID = 77;
        return 0;
    }
};

TEST_F(LeafPlugin, UndoGivesBackTheOwnCursorOfAPartThatAnswersAnother)
{
    auto* part = AddPart<CursorPart>();
    part->SetCursorID(5);
    plugin->UpdatePanelFromPart(part);
    EXPECT_EQ(Field(plugin, "CrID")->GetValueAsInt32(), 77);
    window->PerformAction(Build(part));
    // The stored 5 is overwritten by the shown 77, and the undo must then find the 5 in the
    // action. This covers a class that overrides the query, where the test above covers the
    // built-in answer for links.
    EXPECT_EQ(part->GetPartInfo().cursorID, 77);
    window->UndoOrRedo(KFUndoCommand);
    EXPECT_EQ(part->GetPartInfo().cursorID, 5);
}

TEST_F(LeafPlugin, APartWithoutLinkShowsNoneAlsoAfterTypingAndReverting)
{
    TKFLeafPart* part = AddPart();
    plugin->UpdatePanelFromPart(part);
    EXPECT_EQ(FieldText(plugin, "wLnk"), "");
    // Typing first makes the refill meaningful: a fill that skipped parts without a link would
    // leave the typed address in the field.
    Field(plugin, "wLnk")->SetValueAsString(TKRString255("http://typed.invalid/"), true);
    ASSERT_EQ(FieldText(plugin, "wLnk"), "http://typed.invalid/");
    plugin->UpdatePanelFromPart(part);
    EXPECT_EQ(FieldText(plugin, "wLnk"), "");
    QMPartChangeAction* action = Build(part);
    EXPECT_EQ(Text(action->GetValues().webLink), "");
    window->PerformAction(action);
    // The empty field goes through the action and still ends as a null link, not as a link with an
    // empty text.
    EXPECT_EQ(part->GetWebLink(), nullptr);
}

TEST_F(LeafPlugin, AStoredClassNameShowsBesideTheLiveOne)
{
    struct Case {
        TKFLeafPart* part;
        const char* stored;
        const char* live;
    };
    TKFLeafPart* plain = AddPart();
    TKFLeafPart* box = AddPart<TKFCheckboxPart>();
    box->SetStoredClassName(TKRString255("TQMRowCheckbox"));
    // The plain part has no stored name set, so its own class name stands in both places. The
    // check box has one, which makes the two differ.
    const Case cases[] = {{plain, "TKFLeafPart", "TKFLeafPart"},
                          {box, "TQMRowCheckbox", "TKFCheckboxPart"}};
    for (const Case& c : cases) {
        plugin->UpdatePanelFromPart(c.part);
        EXPECT_EQ(FieldText(plugin, "ClsN"), c.stored);
        EXPECT_EQ(RealClassName(plugin), c.live);
        // The live name is shown only: building keeps the stored one.
        QMPartChangeAction* action = Build(c.part);
        EXPECT_EQ(Text(action->GetValues().storedClassName), c.stored);
        // The action was not performed, so no history owns it.
        delete action;
    }
}

TEST_F(LeafPlugin, SixteenBitListsAndMenusShowSignExtended)
{
    struct Case {
        // The tip list and the menu are 16-bit fields and the help list is a 32-bit one, but the
        // panel shows them alike. Without sign extension -300 would show as 65236 and -32767 as
        // 32769.
        int16_t tipList;
        int16_t menu;
        int32_t helpList;
    };
    const Case cases[] = {{-1, -1, -1}, {-300, -32767, 12000}, {128, 1, 0}};
    TKFLeafPart* part = AddPart();
    // A new part has neither help, nor tip, nor menu.
    plugin->UpdatePanelFromPart(part);
    EXPECT_EQ(Field(plugin, "HlpB")->GetValueAsInt32(), -1);
    EXPECT_EQ(Field(plugin, "TipB")->GetValueAsInt32(), -1);
    EXPECT_EQ(Field(plugin, "CxtM")->GetValueAsInt32(), -1);
    for (const Case& c : cases) {
        // Written straight into the part's info, so the numbers reach the panel just as the narrow
        // fields hold them.
        part->GetPartInfo().toolTipListID = c.tipList;
        part->GetPartInfo().contextualMenuID = c.menu;
        part->GetPartInfo().helpListID = c.helpList;
        plugin->UpdatePanelFromPart(part);
        EXPECT_EQ(Field(plugin, "TipB")->GetValueAsInt32(), c.tipList);
        EXPECT_EQ(Field(plugin, "CxtM")->GetValueAsInt32(), c.menu);
        EXPECT_EQ(Field(plugin, "HlpB")->GetValueAsInt32(), c.helpList);
    }
}

// A part with every field away from its default.
void GiveEveryField(TKFLeafPart* part)
{
    TKFPartInfo& info = part->GetPartInfo();
    part->SetPartID(static_cast<int32_t>(Code("Wdth")));
    // Written as corner plus size, so the part is 53 wide and 64 high at 31, 42. Four different
    // numbers make a mix-up of the position and size fields show.
    part->SetBounds(TKRRect(31, 42, 31 + 53, 42 + 64), false, false);
    info.enableFamily = 3;
    info.helpListID = 1200;
    info.helpIndex = 4;
    info.toolTipListID = 1300;
    info.toolTipIndex = 5;
    info.cursorID = 128;
    info.contextualMenuID = 140;
    part->SetStoredClassName(TKRString255("TQMWidthField"));
    part->SetKeptTokenText(TKRString255("Zzzz 5\r"));
    part->SetWebLink(TKRString255("http://example.invalid/width"));
    part->SetExtensionCode(static_cast<int32_t>(Code("ext1")));
    info.sendsEnable = 1;
    info.receivesEnable = 0;
    info.constraints = TKFConstraints(1, 0, 0, 1);
    info.enabled = 0;
    part->SetShown(false, false);
    info.clipsToParent = 0;
    info.embossed = 0;
    info.erasesBackground = 1;
    part->SetAcceptsFirstResponder(true);
    info.invalidatesWhole = 1;
    info.swapsOrientation = 1;
    part->SetGroupFlag(1);
}

// Filled from one part and applied to another, the panel carries every field over;
// two builds from one panel hold equal values.
TEST_F(LeafPlugin, EveryFieldCarriesOverFromPartToPart)
{
    TKFLeafPart* source = AddPart();
    GiveEveryField(source);
    TKFLeafPart* target = AddPart();
    // The panel is filled from the source while the actions below are built for the target. The
    // values can then match the source only if they come from the controls.
    plugin->UpdatePanelFromPart(source);

    QMPartChangeAction* first = Build(target);
    QMPartChangeAction* second = Build(target);
    // Equal values from two builds show that building does not use up or alter what the panel
    // holds.
    EXPECT_EQ(QMDifferingFields(first->GetValues(), second->GetValues()), "");
    EXPECT_EQ(QMDifferingFields(first->GetValues(), QMPartValuesOf(source)), "");
    // Only the first action is performed and so passes to the history; the second stays with the
    // test.
    delete second;

    // Taken before the apply, since the undo has to restore the target's own values and not the
    // source's.
    const QMPartValues before = QMPartValuesOf(target);
    window->PerformAction(first);
    EXPECT_EQ(QMDifferingFields(QMPartValuesOf(target), QMPartValuesOf(source)), "");
    window->UndoOrRedo(KFUndoCommand);
    EXPECT_EQ(QMDifferingFields(QMPartValuesOf(target), before), "");
}

// Building completes an action that a derived level made and takes nothing of the
// part: the values are the controls', unchecked.
TEST_F(LeafPlugin, BuildingTakesTheControlsAsTheyStand)
{
    TKFLeafPart* part = AddPart();
    plugin->UpdatePanelFromPart(part);
    // A negative width goes into the field as it is, to show that building neither rejects nor
    // corrects it.
    Field(plugin, "SizX")->SetValueAsInt32(-5, false);
    Field(plugin, "PosY")->SetValueAsInt32(9, false);
    Box(plugin, "ConR")->SetChecked(true, false);
    // An action made beforehand with another command plays the part of a derived level's. The base
    // must fill this very object and leave its command alone, so both the pointer and the 23276
    // are checked.
    QMPartChangeAction* own = new QMPartChangeAction(23276, window, part);
    QMPartChangeAction* action = own;
    plugin->BuildChangeAction(part, window, action);
    EXPECT_EQ(action, own);
    EXPECT_EQ(action->GetCommand(), 23276);
    // AddPart gave the bounds 20, 30, 80, 50, that is position 20, 30 and size 60 by 20. With the
    // width and the top typed over, the size becomes -5 by 20 and the position 20, 9; the other
    // two numbers come from the fill.
    EXPECT_EQ(action->GetValues().size, TKRPoint(-5, 20));
    EXPECT_EQ(action->GetValues().position, TKRPoint(20, 9));
    EXPECT_EQ(action->GetValues().constraints.stickRight, 1);
    EXPECT_EQ(action->GetValues().constraints.stickLeft, 0);
    TKRPoint size;
    // The part itself still has its 60 by 20, because the values reach it when the action is
    // performed and not when it is built.
    part->GetSize(size);
    EXPECT_EQ(size, TKRPoint(60, 20)) << "nothing applied";
    delete action;
}

} // namespace qmparteditorplugintest
