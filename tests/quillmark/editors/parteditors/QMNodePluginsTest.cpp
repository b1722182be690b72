// The image and node plug-ins: an apply straight after filling changes nothing, each
// field alone is applied, undone and redone under its class's command, a node
// reference loads its node through the visual editor's reader with the hook given back
// on every path, and the scroll part's increments and member ids.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "QMPluginTestSupport.h"
#include "controls/KFBalloonPart.h"
#include "editors/parteditors/QMBalloonPEP.h"
#include "editors/parteditors/QMNodeReferencePEP.h"
#include "editors/parteditors/QMScrollPEP.h"
#include "editors/support/QMUpdateMembersInterface.h"
#include "editors/visual/QMPartReader.h"
#include "lists/KFScrollPart.h"
#include "parts/KFImagePart.h"
#include "parts/KFNodePart.h"
#include "parts/KFNodeReferencePart.h"

namespace qmnodepluginstest {

// Casts to the signed 32-bit form in which these tests pass IDs to QMField, QMBox and QMControl.
// The scroll part's plain numbers 3 to 7 go to the same helpers without it.
int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

// A registered node class no part kind knows: the editor's reader makes a plain node
// of it, the framework's reader the class itself.
class TestGroup : public TKFNodePart {
public:
    // GroupRecord and ChildReadByTheEditor spell this name out again as a literal, so a change
    // here has to be made in both of them too.
    static constexpr const char* kClassName = "QMTestGroup";
    const char* GetClassName() override { return kClassName; }
    static void Create(TKRCountedPtr<TestGroup>& out)
    {
        TKRCountedPtrOut<TestGroup>(&out).AdoptNew(new TestGroup);
    }
};

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A group holding one plain leaf.
std::string GroupRecord(int32_t id)
{
    // The outer record stands for the group and the inner one for the leaf. The group's ID is the
    // PIDT written before Chld, while the leaf's is fixed at 1, so the 70 or 71 that the tests
    // look for can only come from the group.
    return "PCls {\r\nClsN \"QMTestGroup\"\r\nPExt ''''\r\nRClN \"QMTestGroup\"\r\nNode "
           "{\r\nPIDT " +
           std::to_string(id) +
           "\r\nChld {\r\nPCls {\r\nClsN \"TKFLeafPart\"\r\nPExt ''''\r\nRClN \"TKFLeafPart\"\r\n"
           "Part {\r\nPIDT 1\r\n}\r\n}\r\n}\r\n}\r\n}\r\n";
}

// Every field of the chain that these plug-ins edit, as one text.
std::string StateOf(TKFLeafPart* part)
{
    std::ostringstream out;
    // The fields that differ from a default-constructed QMPartValues come first. The ID, left edge
    // and width follow as numbers, so a change from one non-default value to another in these
    // three shows as well.
    out << QMDifferingFields(QMPartValuesOf(part), QMPartValues()) << ";";
    const QMPartValues v = QMPartValuesOf(part);
    out << v.partID << "," << v.position.x << "," << v.size.x << ";";
    // These casts are separate tests and not an else chain, because one part can answer to several
    // of the classes. The row that types 'ImTr' on a node relies on it: the node's transparency
    // reaches the text only through this image block. The balloon's 'DynS' row likewise needs the
    // node block below.
    if (auto* image = dynamic_cast<TKFImagePart*>(part)) {
        const TKRUIImageDisplay& d = image->GetImageDisplay();
        const TKRColorRGB16 c = image->GetImageColor();
        out << d.GetImageID() << "," << d.GetAlternateImageID() << "," << d.GetTransparency() << ","
            << d.GetMode() << "," << image->IsTiled() << "," << c.red << "," << c.green << ","
            << c.blue << ";";
    }
    if (auto* node = dynamic_cast<TKFNodePart*>(part))
        out << node->HasDynamicSize() << "," << node->AnswersPartLookup() << ";";
    if (auto* reference = dynamic_cast<TKFNodeReferencePart*>(part))
        out << reference->GetReferencedNodeID() << "," << reference->GetResizeFlag() << ";";
    if (auto* scroll = dynamic_cast<TKFScrollPart*>(part)) {
        TKRPoint increment;
        bool h = false;
        bool vert = false;
        // Fills the point and both flags through references, so the three are declared first and
        // written out together.
        scroll->GetScrollIncrement(increment, h, vert);
        out << increment.x << "," << increment.y << "," << h << "," << vert << ","
            << scroll->GetEraseUncovered() << ",";
        for (uint32_t i = 0; i < scroll->GetMemberIDs().GetCount(); ++i)
            out << scroll->GetMemberIDs()[i] << " ";
        out << ";";
    }
    if (auto* balloon = dynamic_cast<TKFBalloonPart*>(part))
        out << QMText(balloon->GetTitle()) << ";";
    return out.str();
}

// The fields away from their defaults.
void Dress(TKFLeafPart* part)
{
    // The rectangle is given by its corners, so the part is 92 - 12 = 80 wide and 74 - 14 = 60
    // high. The resize flag test compares a loaded child with exactly this size, so a change here
    // must be carried over there.
    part->SetBounds(TKRRect(12, 14, 92, 74), false, false);
    part->SetPartID(44);
    // A cursor of its own: without one a scroll part answers its drag cursor, which the
    // base section shows and applies.
    part->SetCursorID(130);
    if (auto* image = dynamic_cast<TKFImagePart*>(part)) {
        TKRUIImageDisplay display;
        display.SetImageID(5000, uint32_t(-1), 1.0f, 1.0f);
        display.SetAlternateImageID(5001);
        display.SetTransparency(0.25f);
        display.SetMode(3);
        image->SetImageDisplay(display);
        image->SetTiled(true);
        image->SetImageColor(TKRColorRGB16(100, 200, 300));
    }
    if (auto* node = dynamic_cast<TKFNodePart*>(part)) {
        // The rows of EachFieldIsAppliedUndoneAndRedone check 'DynS' and clear 'OtoF', so the part
        // has to start with the opposite of both. Starting from the value a row sets would leave
        // the state unchanged and fail its EXPECT_NE.
        node->SetDynamicSize(false);
        node->SetAnswersPartLookup(true);
    }
    if (auto* scroll = dynamic_cast<TKFScrollPart*>(part)) {
        // The zero increment test depends on these values: it expects 9 in field 6 at first, and
        // 9, 11, true and false back after the undo.
        scroll->SetScrollIncrement(TKRPoint(9, 11), true, false);
        scroll->SetEraseUncovered(true);
        // Two IDs of different value let the member list test check the order as well as the
        // count.
        TKRArray<int32_t> ids;
        ids.Append(5);
        ids.Append(6);
        scroll->SetMemberIDs(ids);
    }
    if (auto* balloon = dynamic_cast<TKFBalloonPart*>(part))
        balloon->SetTitle(TKRString255("Tip"));
}

// Gives the part classes one function signature, so that a Plugin row can hold the maker as a
// plain function pointer. The result must hold a reference of its own on return, because made
// gives up its reference at the closing brace.
template <class T> void Make(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtr<T> made;
    T::Create(made);
    out = made.Get();
}

// One plug-in under test: its name for the trace, its factory, the maker of a part of the class it
// edits, and the command its change action must carry.
struct Plugin {
    const char* name;
    QMPartKind::PluginFactory factory;
    void (*make)(TKRCountedPtr<TKFLeafPart>& out);
    int32_t command;
};
const Plugin kImage = {"image", &QMImagePEP::Create, &Make<TKFImagePart>, 23136};
const Plugin kNode = {"node", &QMNodePEP::Create, &Make<TKFNodePart>, 23276};
const Plugin kReference = {"node reference", &QMNodeReferencePEP::Create,
                           &Make<TKFNodeReferencePart>, 23176};
const Plugin kScroll = {"scroll part", &QMScrollPEP::Create, &Make<TKFScrollPart>, 23146};
const Plugin kBalloon = {"balloon", &QMBalloonPEP::Create, &Make<TKFBalloonPart>, 23121};

class NodePlugins : public QMPluginTest {
protected:
    // Dresses the part before handing it over, so a test that fills straight away finds the
    // non-default values in the panel. The caller gets a raw pointer that is used after made is
    // gone, so the reference has to be kept by Hold.
    TKFLeafPart* NewPart(const Plugin& plugin)
    {
        TKRCountedPtr<TKFLeafPart> made;
        plugin.make(made);
        Dress(made);
        return Hold(made);
    }
};

TEST_F(NodePlugins, AnApplyStraightAfterFillingChangesNothing)
{
    // The state is compared after the apply and again after the undo. The first catches a panel
    // that shows a value differently from how the part stores it, the second an undo that puts
    // back something other than what it found.
    for (const Plugin& row : {kImage, kNode, kReference, kScroll, kBalloon}) {
        SCOPED_TRACE(row.name);
        TKFLeafPart* part = NewPart(row);
        const std::string before = StateOf(part);
        Fill(row.factory, part);
        EXPECT_EQ(Apply(part)->GetCommand(), row.command);
        EXPECT_EQ(StateOf(part), before);
        Undo();
        EXPECT_EQ(StateOf(part), before);
    }
}

TEST_F(NodePlugins, EachFieldIsAppliedUndoneAndRedone)
{
    using P = QMPartEditorPlugin*;
    // A row's change must type something other than what Dress gave, such as 5010 for 5000, 0.75
    // for 0.25, 7 for 3 and 5020 for 5001. The field text serves the trace alone, so it may be a
    // description instead of an ID. The plugin member is a reference, which is sound because the
    // Plugin constants outlive the table.
    const struct {
        const Plugin& plugin;
        const char* field;
        std::function<void(P)> change;
    } rows[] = {
        {kImage, "ImID", [](P p) { QMField(p, Code("ImID"))->SetValueAsInt32(5010, true); }},
        {kImage, "ImTr", [](P p) { QMField(p, Code("ImTr"))->SetValueAsReal32(0.75f, true); }},
        {kImage, "ImCP",
         [](P p) {
             // The control is given an address and a type constant, so the variable pointed to has
             // to be of the type named, here a 32-bit integer.
             const int32_t mode = 7;
             QMControl<TKFLeafPart>(p, Code("ImCP"))->SetValue(&mode, KFValueTypeInt32, true, true);
         }},
        {kImage, "HTID", [](P p) { QMField(p, Code("HTID"))->SetValueAsInt32(5020, true); }},
        {kImage, "Tile", [](P p) { QMBox(p, Code("Tile"))->SetChecked(false, true); }},
        {kImage, "GryC",
         [](P p) {
             // As with the mode above, the pointer and the type constant must agree. The colour
             // differs from the 100, 200, 300 of Dress in its three components.
             const TKRColorRGB16 c(7, 8, 9);
             QMControl<TKFLeafPart>(p, Code("GryC"))->SetValue(&c, KFValueTypeRGBColor, true, true);
         }},
        {kNode, "DynS", [](P p) { QMBox(p, Code("DynS"))->SetChecked(true, true); }},
        {kNode, "OtoF", [](P p) { QMBox(p, Code("OtoF"))->SetChecked(false, true); }},
        {kNode, "image under a node",
         [](P p) { QMField(p, Code("ImTr"))->SetValueAsReal32(0.5f, true); }},
        {kReference, "NPRR", [](P p) { QMBox(p, Code("NPRR"))->SetChecked(true, true); }},
        {kScroll, "3", [](P p) { QMBox(p, 3)->SetChecked(true, true); }},
        {kScroll, "4", [](P p) { QMBox(p, 4)->SetChecked(false, true); }},
        {kScroll, "5", [](P p) { QMBox(p, 5)->SetChecked(false, true); }},
        {kScroll, "6", [](P p) { QMField(p, 6)->SetValueAsInt32(30, true); }},
        {kScroll, "7", [](P p) { QMField(p, 7)->SetValueAsInt32(31, true); }},
        {kBalloon, "BTtl",
         [](P p) { QMField(p, Code("BTtl"))->SetValueAsString(TKRString255("More"), true); }},
        {kBalloon, "DynS", [](P p) { QMBox(p, Code("DynS"))->SetChecked(true, true); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.plugin.name) + " " + row.field);
        TKFLeafPart* part = NewPart(row.plugin);
        const std::string before = StateOf(part);
        Fill(row.plugin.factory, part);
        // This plugin is the fixture's member, the panel that Fill has just filled, and not the
        // row's Plugin of the same name.
        row.change(plugin);
        QMPartChangeAction* action = Apply(part);
        EXPECT_EQ(action->GetCommand(), row.plugin.command);
        // The newest action is the last entry, so its index is the count less one.
        EXPECT_EQ(window->GetHistoryEntry(window->CountHistory() - 1), action);
        const std::string after = StateOf(part);
        // Without this check a change that had no effect, or a field that StateOf does not write,
        // would pass the undo and redo comparisons below unnoticed.
        EXPECT_NE(after, before);
        Undo();
        EXPECT_EQ(StateOf(part), before);
        Redo();
        EXPECT_EQ(StateOf(part), after);
    }
}

TEST_F(NodePlugins, IncrementsOfZeroOrLessStoreOneAndUndoRestores)
{
    // Zero and a negative number are tried on a fresh part each, so both start from the increments
    // 9 and 11.
    for (int32_t typed : {0, -5}) {
        auto* scroll = static_cast<TKFScrollPart*>(NewPart(kScroll));
        Fill(&QMScrollPEP::Create, scroll);
        EXPECT_EQ(QMField(plugin, 6)->GetValueAsInt32(), 9);
        // Dress passed true and false as the two flags of the scroll increment. The panel is
        // expected to show them as box 3 clear and box 4 checked.
        EXPECT_FALSE(QMIsChecked(QMBox(plugin, 3))) << "'CHrz' set";
        EXPECT_TRUE(QMIsChecked(QMBox(plugin, 4)));
        QMField(plugin, 6)->SetValueAsInt32(typed, true);
        QMField(plugin, 7)->SetValueAsInt32(typed, true);
        Apply(scroll);
        TKRPoint increment;
        bool h = false;
        bool v = false;
        scroll->GetScrollIncrement(increment, h, v);
        // Both 0 and -5 end as 1 in each direction, so the typed number is raised to the smallest
        // accepted increment when applied. The undo then has to bring back 9 and 11, not the 1
        // that was stored.
        EXPECT_EQ(increment, TKRPoint(1, 1)) << typed;
        Undo();
        scroll->GetScrollIncrement(increment, h, v);
        EXPECT_EQ(increment, TKRPoint(9, 11));
        EXPECT_TRUE(h);
        EXPECT_FALSE(v);
    }
}

TEST_F(NodePlugins, TheMemberListShowsThePartsIdsAndItsEditsGoInAndComeBackOnUndo)
{
    auto* scroll = static_cast<TKFScrollPart*>(NewPart(kScroll));
    Fill(&QMScrollPEP::Create, scroll);
    auto* members = QMControl<TQMUpdateMembersInterface>(plugin, Code("UMBN"));
    ASSERT_NE(members, nullptr);
    // An ASSERT and not an EXPECT, because the next lines index the array and must not run on a
    // shorter one.
    ASSERT_EQ(members->GetMembers().GetCount(), 2u) << "the part's, as they stand";
    EXPECT_EQ(members->GetMembers()[0], 5);
    EXPECT_EQ(members->GetMembers()[1], 6);
    TKRArray<int32_t> edited;
    // One new ID replaces two. An apply that appended instead of replacing would leave three IDs
    // and fail the count below.
    edited.Append(9);
    members->SetMembers(edited);
    Apply(scroll);
    ASSERT_EQ(scroll->GetMemberIDs().GetCount(), 1u);
    EXPECT_EQ(scroll->GetMemberIDs()[0], 9);
    Undo();
    ASSERT_EQ(scroll->GetMemberIDs().GetCount(), 2u);
    EXPECT_EQ(scroll->GetMemberIDs()[0], 5);
    EXPECT_EQ(scroll->GetMemberIDs()[1], 6);
}

TEST_F(NodePlugins, ANodeIdAbove32767IsStoredAsItsLow16Bits)
{
    auto* reference = static_cast<TKFNodeReferencePart*>(NewPart(kReference));
    Fill(&QMNodeReferencePEP::Create, reference);
    // 40000 is 0x9C40. Its top bit is set, so as a signed 16-bit number it reads 40000 - 65536 =
    // -25536, and that is the ID the part must answer.
    QMField(plugin, Code("NPRI"))->SetValueAsInt32(40000, true);
    Apply(reference);
    EXPECT_EQ(reference->GetReferencedNodeID(), static_cast<int16_t>(40000 & 0xFFFF));
    Undo();
    // Dress leaves the reference alone, so the value to come back is the 0 of a new part.
    EXPECT_EQ(reference->GetReferencedNodeID(), 0);
}

// The referenced nodes live in a file of the test's: 3000 and 3001 hold a registered
// class without a part kind, 3002 does not read.
class NodeReferenceLoads : public NodePlugins {
protected:
    void SetUp() override
    {
        NodePlugins::SetUp();
        ResourceFileBuilder b;
        b.Add(KFCode("Node"), 3000, Bytes(GroupRecord(70)));
        b.Add(KFCode("Node"), 3001, Bytes(GroupRecord(71)));
        // The record breaks off inside a quoted name with its brace still open, which makes the
        // reader throw.
        b.Add(KFCode("Node"), 3002, Bytes("PCls {\r\nClsN \"QMTestGroup"));
        fNodes = KROpenResourceImage(tmp / "nodes.rsrc", b.Build());
        ASSERT_NE(fNodes, nullptr);
        // The hook starts with a known factory that is not null. A plug-in that merely cleared the
        // hook after loading would therefore be caught, as well as one that left its own factory
        // in place.
        g_KFPartReaderFactory = kBefore;
    }
    void TearDown() override
    {
        // Checked before the hook is cleared, so each test of this fixture also proves that the
        // hook came back, whatever else it looks at.
        EXPECT_EQ(g_KFPartReaderFactory, kBefore);
        g_KFPartReaderFactory = nullptr;
        NodePlugins::TearDown();
        delete fNodes;
    }
    // The one child and whether the editor's reader made it (a plain node part).
    int32_t ChildReadByTheEditor(TKFNodeReferencePart* reference)
    {
        // The failure values are negative so that they cannot be taken for the IDs 70 and 71: -1
        // means there is not exactly one child, -2 that the child has the wrong class or stored
        // name.
        if (reference->GetChildCount() != 1)
            return -1;
        TKFLeafPart* child = reference->GetChildren()[0];
        // A plain node made for an unknown class still carries the record's class name as its
        // stored name. Both halves are needed: the cast rules out the class itself, the name rules
        // out a node from some other record.
        if (dynamic_cast<TestGroup*>(child) || QMText(child->GetStoredClassName()) != "QMTestGroup")
            return -2;
        return child->GetPartID();
    }

    KFPartReaderFactory const kBefore = &QMCreateTPartReader;
    TClassRegister<TestGroup> group;
    TKRResourceFile* fNodes = nullptr;
};

TEST_F(NodeReferenceLoads, ChangeAndUndoLoadEachNodeThroughTheEditorsReader)
{
    auto* reference = static_cast<TKFNodeReferencePart*>(NewPart(kReference));
    // Set directly on the part, outside the plug-in, so the load goes through the factory that
    // SetUp left in the hook. This gives the TestGroup child that the apply and the undo must
    // later replace.
    reference->SetReferencedNodeID(3000);
    ASSERT_EQ(reference->GetChildCount(), 1);
    ASSERT_NE(dynamic_cast<TestGroup*>(reference->GetChildren()[0]), nullptr)
        << "the framework's reader makes the class itself";
    Fill(&QMNodeReferencePEP::Create, reference);
    EXPECT_EQ(QMField(plugin, Code("NPRI"))->GetValueAsInt32(), 3000);
    QMField(plugin, Code("NPRI"))->SetValueAsInt32(3001, true);
    Apply(reference);
    EXPECT_EQ(g_KFPartReaderFactory, kBefore);
    EXPECT_EQ(reference->GetReferencedNodeID(), 3001);
    EXPECT_EQ(ChildReadByTheEditor(reference), 71);
    Undo();
    EXPECT_EQ(g_KFPartReaderFactory, kBefore);
    EXPECT_EQ(reference->GetReferencedNodeID(), 3000);
    // The first child was a TestGroup, for which the helper would answer -2. Getting 70 means that
    // the undo loaded node 3000 anew through the editor's reader and did not put the old child
    // back.
    EXPECT_EQ(ChildReadByTheEditor(reference), 70);
}

// The node loads before the new resize flag applies: a changed flag counts at the next
// load, and a load that throws leaves the hook as it was.
TEST_F(NodeReferenceLoads, TheResizeFlagCountsFromTheNextLoadAndAThrowLeavesTheHook)
{
    auto* reference = static_cast<TKFNodeReferencePart*>(NewPart(kReference));
    Fill(&QMNodeReferencePEP::Create, reference);
    // The node and the flag change in one apply, which is what makes the order of the two visible
    // in the child's size.
    QMField(plugin, Code("NPRI"))->SetValueAsInt32(3000, true);
    QMBox(plugin, Code("NPRR"))->SetChecked(true, true);
    Apply(reference);
    ASSERT_EQ(ChildReadByTheEditor(reference), 70);
    EXPECT_TRUE(reference->GetResizeFlag());
    TKRPoint size;
    reference->GetChildren()[0]->GetSize(size);
    EXPECT_NE(size, TKRPoint(80, 60)) << "loaded before the flag was set";

    // Filling again takes the flag just set into the panel, so the next apply keeps it while the
    // node changes.
    Fill(&QMNodeReferencePEP::Create, reference);
    QMField(plugin, Code("NPRI"))->SetValueAsInt32(3001, true);
    Apply(reference);
    reference->GetChildren()[0]->GetSize(size);
    EXPECT_EQ(size, TKRPoint(80, 60)) << "the next load takes the part's size";

    Fill(&QMNodeReferencePEP::Create, reference);
    QMField(plugin, Code("NPRI"))->SetValueAsInt32(3002, true);
    // Built by hand instead of through Apply, so that DoIt can be called directly and its
    // exception seen here. The action does not enter the history, so the test still owns it and
    // deletes it at the end.
    QMPartChangeAction* action = nullptr;
    plugin->BuildChangeAction(reference, window, action);
    EXPECT_THROW(action->DoIt(), TKRException);
    EXPECT_EQ(g_KFPartReaderFactory, kBefore);
    delete action;
}

} // namespace qmnodepluginstest
