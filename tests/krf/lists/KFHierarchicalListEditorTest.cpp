// The editor's form of the hierarchical list: its interface and identifiers, the item
// objects it tells and asks, show root and single selection, the 17-pixel rows and
// their drawing, the triangle, the press that follows the pointer, the drag that rests
// over an item, and its size of at least the parent's. Each case runs in the editor's
// form; the extractor's form answers neither identifier.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KFHierarchicalListTestSupport.h"
#include "KRException.h"
#include "core/KFEditorBuild.h"
#include "support/KRScriptedInput.h"
#include "support/StreamTestSupport.h"

namespace kfhierarchicallisteditortest {

using namespace kfhlisttest;

// An item object that logs what the list tells it; WillExpand may add children.
class ItemObject : public TKRCountedObject, public IKFHierarchicalListItemObject {
public:
    static TKRCountedPtr<ItemObject> Make(std::vector<std::string>* log, const char* name)
    {
        TKRCountedPtr<ItemObject> object;
        TKRCountedPtrOut<ItemObject>(&object).AdoptNew(new ItemObject);
        object->log = log;
        object->name = name;
        return object;
    }
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    bool HasChildren() override { return hasChildren; }
    void Selected() override { Log("selected"); }
    void Deselected() override { Log("deselected"); }
    void WillExpand(THierarchicalListItem* item, IKFHierarchicalListPart* list) override
    {
        Log("will expand");
        // Each goes in as the first child: the last first keeps them in order.
        for (auto child = addOnExpand.rbegin(); child != addOnExpand.rend(); ++child)
            list->InsertItem(nullptr, Texts({*child}), false, true, item->identifier);
        addOnExpand.clear();
    }
    void SetExpandedState(uint8_t expanded) override
    {
        Log(std::string("expanded ") + (expanded ? "1" : "0"));
    }
    bool StartsExpanded() override
    {
        Log("starts expanded?");
        return startsExpanded;
    }
    void Log(const std::string& what)
    {
        if (log)
            log->push_back(name + " " + what);
    }

    std::vector<std::string>* log = nullptr;
    std::string name;
    bool hasChildren = false;
    bool startsExpanded = false;
    std::vector<const char*> addOnExpand;
};

class HierarchicalListEditor : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        owner = MakeOwner(TKRRect(0, 0, 300, 100));
        list = List(300);
        owner->AddChild(list);
    }
    IKFHierarchicalListPart* Face() { return list.Get(); }
    // Root(A(a1) B C), the root inserted open; A collapsed.
    void BuildTree()
    {
        Face()->InsertItem(nullptr, Texts({"Root"}), true, false, KFHierarchicalNoItem);
        Face()->AppendItem(nullptr, Texts({"A"}), true, true);
        Face()->AppendItem(nullptr, Texts({"a1"}), false, true);
        Face()->InsertItem(nullptr, Texts({"B"}), false, false, Id("A"));
        Face()->InsertItem(nullptr, Texts({"C"}), false, false, Id("B"));
    }
    uint32_t Id(const char* name) { return Named(list, name)->identifier; }
    static TKRPoint At(int32_t x, int32_t row) { return TKRPoint(x, 17 * row + 8); }
    static std::vector<std::string> DrawnTexts(const KRRecordingContext& context)
    {
        std::vector<std::string> out;
        for (const std::string& call : context.Calls())
            if (call.rfind("DrawTextInRect", 0) == 0)
                out.push_back(call);
        return out;
    }

    KFScopedEditorBuild editor{true};
    TKRCountedPtr<Owner> owner;
    TKRCountedPtr<TKFHierarchicalListPart> list;
    std::vector<std::string> log;
};

TEST_F(HierarchicalListEditor, ANewPartWritesItsColumnAtZeroAndAnswersBothIdentifiers)
{
    TKRstrstream out(KRTranscoderUTF8);
    list->WriteTokens(out);
    EXPECT_NE(WrittenText(out).find("NClm 1\r\nCSrt 0\r\nDrwL 0\r\nDrgF CLst\r\nSlfD 0\r\n"),
              std::string::npos)
        << WrittenText(out);
    TKRCountedPtr<IKFHierarchicalListPart> face;
    EXPECT_EQ(list->QueryInterface(g_KFHierarchicalListPartInterfaceID, &face), KRNoErr);
    EXPECT_EQ(face.Get(), static_cast<IKFHierarchicalListPart*>(list.Get()));
    TKRCountedPtr<TKFHierarchicalListPart> self;
    EXPECT_EQ(list->QueryInterface(g_KFHierarchicalListPartClassID, &self), KRNoErr);
    EXPECT_EQ(self.Get(), list.Get());
    EXPECT_TRUE(Face()->GetShowRoot());
    EXPECT_TRUE(Face()->GetMultipleSelection());
    // The pressed expanders are the plain ones.
    EXPECT_EQ(list->GetImage(KFHierarchicalCollapsedPressed).GetImageID(),
              KFHierarchicalCollapsedImageID);
    EXPECT_EQ(list->GetImage(KFHierarchicalExpandedPressed).GetImageID(),
              KFHierarchicalExpandedImageID);

    TKRPlatformEvent* none = nullptr;
    try {
        list->HandleCommandKey(none);
        ADD_FAILURE() << "no event raises";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_EQ(e.GetLine(), 453);
    }
}

TEST(HierarchicalListExtractorForm, AnswersNeitherIdentifier)
{
    KFScopedEditorBuild extractor(false);
    TKRCountedPtr<TKFHierarchicalListPart> list;
    TKFHierarchicalListPart::Create(list);
    TKRCountedPtr<IKFHierarchicalListPart> face;
    EXPECT_NE(list->QueryInterface(g_KFHierarchicalListPartInterfaceID, &face), KRNoErr);
    EXPECT_FALSE(face);
    TKRCountedPtr<TKFHierarchicalListPart> self;
    EXPECT_NE(list->QueryInterface(g_KFHierarchicalListPartClassID, &self), KRNoErr);
    EXPECT_FALSE(self);
    EXPECT_EQ(list->GetColumnStarts()[0], 25);
    list->Close();
}

TEST_F(HierarchicalListEditor, WithShowRootClearTheRootsChildrenTakeRowZeroAtDepthZero)
{
    Face()->SetShowRoot(false);
    BuildTree();
    ASSERT_TRUE(TreeIsSound(list));
    EXPECT_EQ(list->GetRoot()->expanded, 1) << "an inserted root starts open";
    EXPECT_EQ(list->GetRoot()->shown, 0);
    KRRecordingContext context;
    list->DrawContent(&context, TKRRect(0, 0, 0, 0));
    // A, B and C on rows 0 to 2 at the indent edge of depth 0; the root has no row.
    EXPECT_EQ(DrawnTexts(context),
              (std::vector<std::string>{"DrawTextInRect([25 0 300 17], \"A\", 1, 4)",
                                        "DrawTextInRect([25 17 300 34], \"B\", 1, 4)",
                                        "DrawTextInRect([25 34 300 51], \"C\", 1, 4)"}));
    // One triangle, A's collapsed one (6 x 10) at depth 0; not the root's.
    EXPECT_EQ(ImageDestinations(context), std::vector<std::string>{"[3 3 9 13]"});
    // No tree-line stub at depth 0, and no root line without a root row.
    for (const std::string& call : context.Calls())
        EXPECT_NE(call.rfind("DrawLine(0, 8", 0), 0u) << call;

    // The hit test counts the same rows.
    int32_t row = 0, area = 0, detail = 0;
    EXPECT_EQ(list->FindItemAt(At(40, 1), row, area, detail), Named(list, "B"));
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(list->GetItemRow(Id("C"), row));
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(list->GetItemRow(0, row)) << "the root has no row";
}

TEST_F(HierarchicalListEditor, ShownRowsAreInsetBarsWithTreeLinesAndColumnsMoveWithTheLevel)
{
    TKRArray<int32_t> starts;
    starts.Append(0);
    starts.Append(100);
    Face()->SetColumnStarts(starts);
    Face()->InsertItem(nullptr, Texts({"Root"}), true, false, KFHierarchicalNoItem);
    Face()->AppendItem(nullptr, Texts({"A", "second"}), true, true);
    KRRecordingContext context;
    list->DrawContent(&context, TKRRect(0, 0, 0, 0));
    const std::vector<std::string> texts = DrawnTexts(context);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "DrawTextInRect([25 0 300 17], \"Root\", 1, 4)");
    // Depth 1: the first column from 35 to the next start, which does not move.
    EXPECT_EQ(texts[1], "DrawTextInRect([35 17 100 34], \"A\", 1, 4)");
    EXPECT_EQ(texts[2], "DrawTextInRect([135 17 300 34], \"second\", 1, 4)");
    const std::vector<std::string>& calls = context.Calls();
    auto has = [&](const std::string& prefix) {
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has("FillRectWithColor([5 17 295 34]")) << "the bar";
    EXPECT_TRUE(has("DrawLine(5, 17, 295, 17)")) << "its top";
    EXPECT_TRUE(has("DrawLine(5, 33, 295, 33)")) << "its bottom";
    EXPECT_TRUE(has("DrawLine(10, 25, 14, 25)")) << "the stub of depth 1";
    EXPECT_TRUE(has("DrawLine(10, 13, 10, 25)")) << "the root's line to its last child";
    EXPECT_FALSE(has("FillRectWithColor([0 17 300 34]")) << "nothing is selected";
    Face()->SelectRow(1);
    KRRecordingContext selected;
    list->DrawContent(&selected, TKRRect(0, 0, 0, 0));
    bool highlighted = false;
    for (const std::string& call : selected.Calls())
        highlighted = highlighted || call.rfind("FillRectWithColor([0 17 300 34]", 0) == 0;
    EXPECT_TRUE(highlighted);
}

TEST_F(HierarchicalListEditor, AnObjectsChildrenShowATriangleWhoseClickExpandsAndAsks)
{
    Face()->InsertItem(nullptr, Texts({"Root"}), true, false, KFHierarchicalNoItem);
    TKRCountedPtr<ItemObject> lazy = ItemObject::Make(&log, "lazy");
    lazy->hasChildren = true;
    lazy->addOnExpand = {"x", "y"};
    TKRCountedPtr<ItemObject> leaf = ItemObject::Make(&log, "leaf");
    leaf->hasChildren = true;
    Face()->AppendItem(lazy, Texts({"Lazy"}), true, true);
    Face()->AppendItem(leaf, Texts({"Leaf"}), false, false);
    EXPECT_EQ(log, (std::vector<std::string>{"lazy starts expanded?", "leaf starts expanded?"}));
    log.clear();
    KRRecordingContext context;
    list->DrawContent(&context, TKRRect(0, 0, 0, 0));
    // The root's expanded triangle, then both collapsed ones at depth 1.
    EXPECT_EQ(ImageDestinations(context),
              (std::vector<std::string>{"[3 5 13 11]", "[13 20 19 30]", "[13 37 19 47]"}));

    // Lazy's triangle expands it and lets the object fill it.
    EXPECT_TRUE(Click(list, TKRPoint(15, 17 + 8)).IsHandled());
    EXPECT_EQ(log, std::vector<std::string>{"lazy will expand"});
    EXPECT_EQ(Outline(list), "Root:0(Lazy:1(x:2 y:3) Leaf:4)");
    TKRPoint size;
    list->GetSize(size);
    EXPECT_EQ(size.y, 100) << "the parent's height";
    EXPECT_TRUE(list->GetSelection().GetCount() == 0);

    // Leaf cannot have children: a click on its triangle selects it.
    log.clear();
    Click(list, TKRPoint(15, 4 * 17 + 8));
    EXPECT_EQ(Named(list, "Leaf")->expanded, 0);
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>{"Leaf"});
    EXPECT_EQ(log, std::vector<std::string>{"leaf selected"});
    EXPECT_EQ(owner->messages, std::vector<std::string>{"5"});

    // Every object hears its expanded byte; the items release their objects.
    log.clear();
    Face()->NotifyExpandedStates();
    EXPECT_EQ(log, (std::vector<std::string>{"lazy expanded 1", "leaf expanded 0"}));
    EXPECT_EQ(Face()->GetItemObject(1), lazy.Get());
    EXPECT_EQ(Face()->GetItemObject(2), nullptr);
    const uint32_t held = lazy->GetRefCount();
    Face()->RemoveItem(1);
    EXPECT_EQ(lazy->GetRefCount(), held - 1);
}

TEST_F(HierarchicalListEditor, AnObjectThatStartsExpandedIsAskedToFillItsItem)
{
    Face()->InsertItem(nullptr, Texts({"Root"}), true, false, KFHierarchicalNoItem);
    TKRCountedPtr<ItemObject> open = ItemObject::Make(&log, "open");
    open->startsExpanded = true;
    open->addOnExpand = {"kid"};
    Face()->AppendItem(open, Texts({"Open"}), true, true);
    EXPECT_EQ(log, (std::vector<std::string>{"open starts expanded?", "open will expand"}));
    EXPECT_EQ(Outline(list), "Root:0(Open:1(kid:2))");
    EXPECT_EQ(Named(list, "Open")->expanded, 1);

    // A root made by appending is as created: collapsed, with a row; its object is not
    // asked.
    Face()->RemoveItem(0);
    log.clear();
    Face()->AppendItem(open, Texts({"New root"}), true, false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list->GetRoot()->expanded, 0);
    EXPECT_EQ(list->GetRoot()->shown, 1);
}

TEST_F(HierarchicalListEditor, ATriangleClickLeavesTheSelectionNamingItsItems)
{
    Face()->InsertItem(nullptr, Texts({"Root"}), true, false, KFHierarchicalNoItem);
    TKRCountedPtr<ItemObject> lazy = ItemObject::Make(&log, "lazy");
    lazy->addOnExpand = {"x", "y"};
    Face()->AppendItem(lazy, Texts({"Lazy"}), true, true);
    Face()->AppendItem(nullptr, Texts({"Later"}), false, false);
    Face()->AppendItem(nullptr, Texts({"Last"}), false, false);
    Face()->SelectRow(Id("Later"));
    Face()->SelectRow(Id("Last"));
    // Expanding adds two children ahead of both; collapsing again adds none.
    Click(list, TKRPoint(15, 17 + 8));
    ASSERT_EQ(Outline(list), "Root:0(Lazy:1(x:2 y:3) Later:4 Last:5)");
    EXPECT_EQ(SelectedNames(list), (std::vector<std::string>{"Later", "Last"}));
    Click(list, TKRPoint(15, 17 + 8));
    EXPECT_EQ(Named(list, "Lazy")->expanded, 0);
    EXPECT_EQ(SelectedNames(list), (std::vector<std::string>{"Later", "Last"}));
    Click(list, TKRPoint(15, 17 + 8));
    EXPECT_EQ(Outline(list), "Root:0(Lazy:1(x:2 y:3) Later:4 Last:5)") << "filled once";
    EXPECT_EQ(SelectedNames(list), (std::vector<std::string>{"Later", "Last"}));
}

TEST_F(HierarchicalListEditor, SingleSelectionKeepsOneItemAndShiftWithNothingSelectsNothing)
{
    BuildTree();
    TKRCountedPtr<ItemObject> objectB = ItemObject::Make(&log, "B");
    Face()->SetMultipleSelection(false);
    Click(list, At(40, 2)); // B, row 2: Root 0, A 1, B 2, C 3
    ASSERT_EQ(SelectedNames(list), std::vector<std::string>{"B"});
    Click(list, At(40, 3), 1, false, true);
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>{"C"});
    EXPECT_EQ(Named(list, "B")->selected, 0);

    // Selecting what is selected changes nothing; by identifier and by object.
    Face()->SelectRow(Id("C"));
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>{"C"});
    Face()->ToggleItemSelection(Id("C"));
    EXPECT_TRUE(SelectedNames(list).empty());

    Face()->SetMultipleSelection(true);
    owner->messages.clear();
    Click(list, At(40, 3), 1, true, false);
    EXPECT_TRUE(SelectedNames(list).empty()) << "shift with nothing to extend from";

    // An object's item is found by its object.
    Face()->RemoveItem(0);
    Face()->InsertItem(nullptr, Texts({"Root"}), true, false, KFHierarchicalNoItem);
    Face()->AppendItem(objectB, Texts({"B"}), false, true);
    Face()->SelectItem(static_cast<IKFHierarchicalListItemObject*>(objectB.Get()));
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>{"B"});
    TKRClassArray<TKRString255> texts;
    Face()->GetItemTexts(texts, 1);
    ASSERT_EQ(texts.GetCount(), 1u);
    EXPECT_STREQ(texts[0].GetCString(), "B");
    TKRClassArray<TKRString255> none;
    Face()->GetItemTexts(none, 2);
    Face()->GetItemTexts(none, 0xFFFFFFFFu);
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(Face()->GetLastItemID(), 1u);
}

// Without a root both selections raise, in either form, and change nothing.
TEST_F(HierarchicalListEditor, SelectingInAListWithoutARootRaisesWithItsLine)
{
    TKRCountedPtr<ItemObject> object = ItemObject::Make(&log, "orphan");
    for (bool editorForm : {true, false}) {
        SCOPED_TRACE(editorForm);
        KFScopedEditorBuild form(editorForm);
        ASSERT_EQ(list->GetRoot(), nullptr);
        const struct {
            const char* name;
            std::function<void()> call;
            int32_t line;
        } cases[] = {
            {"SelectRow", [&] { Face()->SelectRow(0); }, 746},
            {"SelectItem", [&] { Face()->SelectItem(object.Get()); }, 756},
            {"SelectItem of none", [&] { Face()->SelectItem(nullptr); }, 756},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const RaisedError raised = Raised(c.call);
            EXPECT_EQ(raised.code, KRErrBadParameter);
            EXPECT_EQ(raised.source, "krf/KFHierarchicalListPart");
            EXPECT_EQ(raised.line, c.line);
            EXPECT_EQ(list->GetSelection().GetCount(), 0u);
        }
    }
    EXPECT_TRUE(log.empty());
    // With a root again, an identifier or object that no item has selects nothing.
    BuildTree();
    Face()->SelectRow(99);
    Face()->SelectItem(object.Get());
    EXPECT_TRUE(SelectedNames(list).empty());
}

TEST_F(HierarchicalListEditor, APressFollowsThePointerAndADoubleClickNamesTheLastItem)
{
    BuildTree();
    KRScriptedInput input;
    // Held over B, then C, then C again; released.
    input.buttons = {true, true, true, false};
    input.positions = {At(40, 2), At(40, 3), At(40, 3)};
    Click(list, At(40, 1), 2);
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>{"C"});
    // A, B, C each told; then the double click for the last one.
    EXPECT_EQ(owner->messages,
              (std::vector<std::string>{"5", "5", "5", "20 " + std::to_string(Id("C"))}));
    EXPECT_TRUE(owner->posted.empty()) << "no drag starts";
}

TEST_F(HierarchicalListEditor, ADragRestingOverAnUnselectedItemSelectsItAlone)
{
    BuildTree();
    KRScriptedInput input;
    Face()->SelectRow(Id("A"));
    const TKRArray<uint32_t> flavors;
    input.now = 100;
    list->DragEntered(At(40, 2), flavors);
    EXPECT_EQ(list->GetHoverItem(), Named(list, "B"));
    input.now = 110;
    list->DragMoved(At(40, 2), flavors);
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>{"A"}) << "10 ticks are not enough";
    input.now = 111;
    list->DragMoved(At(40, 2), flavors);
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>{"B"});
    EXPECT_EQ(owner->messages, std::vector<std::string>{"5"});
    // Another item starts the wait again; leaving forgets it.
    list->DragMoved(At(40, 3), flavors);
    input.now = 200;
    list->DragMoved(At(40, 3), flavors);
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>{"C"});
    list->DragExited(flavors);
    EXPECT_EQ(list->GetHoverItem(), nullptr);
}

TEST_F(HierarchicalListEditor, ItsSizeFitsTheWidestItemAndIsAtLeastItsParents)
{
    // Alone: depth 2, the last column at 100 and 50 wide ask for 210.
    TKRCountedPtr<TKFHierarchicalListPart> alone = List(0);
    TKRArray<int32_t> starts;
    starts.Append(0);
    starts.Append(100);
    alone->SetColumnStarts(starts);
    alone->InsertItem(nullptr, Texts({"Root", "r"}), true, false, KFHierarchicalNoItem);
    alone->AppendItem(nullptr, Texts({"Mid", "m"}), true, true);
    alone->AppendItem(nullptr, Texts({"Deep", "d"}), false, true);
    Named(alone, "Mid")->expanded = 1;
    Named(alone, "Deep")->textWidths[1] = 50;
    alone->UpdateSize();
    TKRPoint size;
    alone->GetSize(size);
    EXPECT_EQ(size.x, 210);
    EXPECT_EQ(size.y, 3 * 17);

    // Three rows inside a parent 300 high are 300 high, and follow the parent's growth.
    TKRCountedPtr<Owner> tall = MakeOwner(TKRRect(0, 0, 250, 300));
    TKRCountedPtr<TKFHierarchicalListPart> inside = List(0);
    tall->AddChild(inside);
    inside->InsertItem(nullptr, Texts({"Root"}), true, false, KFHierarchicalNoItem);
    inside->AppendItem(nullptr, Texts({"One"}), false, true);
    inside->AppendItem(nullptr, Texts({"Two"}), false, false);
    inside->GetSize(size);
    EXPECT_EQ(size.y, 300);
    EXPECT_EQ(size.x, 250);
    tall->SetBounds(TKRRect(0, 0, 280, 400), false, true);
    inside->GetSize(size);
    EXPECT_EQ(size.x, 280);
    EXPECT_EQ(size.y, 400);
}

} // namespace kfhierarchicallisteditortest
