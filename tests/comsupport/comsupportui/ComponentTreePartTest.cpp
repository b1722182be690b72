// The component tree part over a test family whose classes hold 'comp' and 'cmp#'
// parameters: its rows and divider, scripted clicks and keys, the class popup's
// settings, drawing into a memory offscreen, and dragging rows and dropping components
// with a host that may take part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "KRException.h"
#include "KRPlatform.h"
#include "KRstrstream.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentTreePart.h"
#include "comsupportui/ComponentTreePartDragDrop.h"
#include "comsupportui/PopupFamilyID.h"
#include "lists/KFTabPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestDesktop.h"
#include "support/KRPaintingContext.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageBytes.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogCalls.h"
#include "windows/KFDialogoidPart.h"

namespace componenttreeparttest {

// These are class ids within the test family. The note beside each gives the key and type of the
// parameters that SetUp declares for it.
constexpr uint32_t kHost = FourCC("host");   // 'subc' comp, 'list' cmp#
constexpr uint32_t kLeaf = FourCC("leaf");   // 'aaaa' in32
constexpr uint32_t kHolder = FourCC("hold"); // 'held' comp
constexpr uint32_t kLister = FourCC("lstr"); // 'elem' cmp#
constexpr uint32_t kShown = FourCC("shwn");  // 'valu' in32, with an interface of its own
// The key of the lister's list, which tests hand to ListOf; it names a parameter and not a class.
constexpr uint32_t kElem = FourCC("elem");

using TComponentList = TKRCountedPtrArray<IComponentParameters>;

// Hears the tree's messages; answers 5115 and 5116 when told to, with a component of
// its own.
class KRTreeHost : public TKFNodePart {
public:
    static void Create(TKRCountedPtr<KRTreeHost>& out)
    {
        TKRCountedPtrOut<KRTreeHost>(&out).AdoptNew(new KRTreeHost);
    }
    using TKFNodePart::HandleMessage;
    // Notes the code before acting on it, so codes keeps the exact order of arrival, queries
    // included. The data is cast by code, so each cast must stay behind its comparison. With
    // takePart off, a query or offer is noted but its struct stays as the tree filled it, which
    // leaves the decision to the tree's own checks.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        codes.push_back(code);
        if (code == KRComponentTreeMessageDropQuery && takePart)
            reinterpret_cast<TComponentTreeDropQuery*>(data)->answered = 1;
        if (code == KRComponentTreeMessageDropOffer && takePart) {
            auto* offer = reinterpret_cast<TComponentTreeDropOffer*>(data);
            offer->accept = 1;
            *offer->component = supplied;
        }
        if (code == KRComponentTreeMessageDropped) {
            // Copied by value so that a test can still read the drop's details after the sender's
            // struct is gone.
            record = *reinterpret_cast<const TComponentTreeDropRecord*>(data);
            heardRecord = true;
        }
        return 1;
    }
    // The codes but the drop queries, which every check sends.
    std::vector<uint32_t> Changes() const
    {
        // Order and duplicates are kept: a drop that sends 5113 twice must show it twice, since
        // tests compare the whole vector.
        std::vector<uint32_t> out;
        for (uint32_t c : codes)
            if (c != KRComponentTreeMessageDropQuery && c != KRComponentTreeMessageDropOffer)
                out.push_back(c);
        return out;
    }
    // Grows until a test clears it. Tests clear it after setting up a tree or clicking, so that
    // only the messages of the step under test remain.
    std::vector<uint32_t> codes;
    bool takePart = false;
    // Not counted here. Tests take it from New, whose vector keeps the component alive until
    // TearDown.
    IComponentParameters* supplied = nullptr;
    TComponentTreeDropRecord record;
    // Stays true after the first drop, so a test that loops over drops must reset it before each
    // one to know that the record is new.
    bool heardRecord = false;
};

// A candidate of the family that hands out nothing.
class KREmptyDrag : public TKFDropCandidate {
public:
    // Declares the flavor without any data behind it. That is enough for finding a target, which
    // goes by family, while a drop that asks for the component gets nothing.
    explicit KREmptyDrag(uint32_t flavor) { AddFlavor(flavor); }
};

// The drop dialog as a script answers it.
struct KRDropDialogScript {
    // The dialog calls are plain function pointers with no room for a context, so they reach the
    // running test's script through this one static pointer. It is returned by reference so that
    // the fixture can set it in InstallDialogs and clear it in TearDown; the create and run calls
    // need it set.
    static KRDropDialogScript*& Current()
    {
        static KRDropDialogScript* current = nullptr;
        return current;
    }
    // False means cancelled, so a drop that asks is refused unless the test sets this first.
    bool confirm = false;
    // Counted apart from ran, so a test can tell that no dialog was even built from one that was
    // built and not run.
    int created = 0;
    int ran = 0;
    int16_t id = 0;
};

// Notes the request and builds a real, empty dialog, because the caller goes on to work with a
// window. The local pointer lets go on return, and out then holds the dialog.
void CreateDropDialog(int16_t id, TKRCountedPtr<TKFBaseWindow>& out)
{
    KRDropDialogScript* script = KRDropDialogScript::Current();
    ++script->created;
    script->id = id;
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 100, 100);
    TKRCountedPtr<TKFDialogoidPart> dialog;
    TKFDialogoidPart::Create(dialog, info);
    out = dialog.Get();
}
// Answers at once from the script, with no event loop, so a drop that asks runs through within the
// one call.
bool RunDropDialog(TKFBaseWindow*)
{
    ++KRDropDialogScript::Current()->ran;
    return KRDropDialogScript::Current()->confirm;
}
void CloseDropDialog(TKFBaseWindow* dialog)
{
    if (dialog)
        dialog->Close();
}
// Finds nothing for whatever id is asked, as the scripted dialog has no parts inside it.
TKFLeafPart* FindNoPart(TKFBaseWindow*, int32_t) { return nullptr; }

// Leaves the family and the interface record at their defaults. Tests that need others set them on
// the returned value before AddClass.
KRTestClass Class(uint32_t id, const char* name, std::vector<KRTestParameter> parameters)
{
    KRTestClass type;
    type.classId = id;
    type.name = name;
    type.parameters = std::move(parameters);
    return type;
}

// A test adds any further classes and resources, then calls Start, which registers them and makes
// the host and tree. It then builds components with New, shows them through Lister or SetRoot, and
// addresses rows by index with Node. Rows run in display order: the root is 0, its children
// follow, and a list's add line comes after the list's elements.
class ComponentTreePartTest : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        // The text after each parameter holds the slot's settings. The class popup test reads them
        // back: 'ResC leaf' as the fixed class kLeaf, and 'MskE 4' as exclusion mask 4.
        AddClass(Class(kHost, "Host",
                       {{FourCC("subc"), FourCC("comp"), 0, 0, "fmly tstf ResC leaf"},
                        {FourCC("list"), FourCC("cmp#"), 4, 0, "fmly tstf MskE 4"}}));
        AddClass(Class(kLeaf, "Leaf", {{FourCC("aaaa"), FourCC("in32"), 0}}));
        AddClass(Class(kHolder, "Holder", {{FourCC("held"), FourCC("comp"), 0, 0, "fmly tstf"}}));
        AddClass(Class(kLister, "Lister", {{kElem, FourCC("cmp#"), 0, 0, "fmly tstf"}}));
        KRTestClass shown = Class(kShown, "Shown", {{FourCC("valu"), FourCC("in32"), 0}});
        // The record gives this class an interface with a part for 'valu', so its expanded row
        // gets an embedded part. The classes above have none.
        shown.node = KRTestTreeRecord({FourCC("valu")});
        AddClass(shown);
        resources.Add(FourCC("UImg"), KRComponentTreeSmallPendingImageID,
                      kruimage::FlatImage(4, 4, 0x80, 0x80, 0x80));
        resources.Add(FourCC("UImg"), KRComponentTreeSmallNoneImageID,
                      kruimage::FlatImage(4, 4, 0xFF, 0, 0));
        InstallDialogs();
    }
    // The file registered, with the popup width when given, and a tree in a host.
    void Start(int popupWidth = -1)
    {
        // Any width from 0 up is stored as two bytes, high byte first: 120 becomes {0, 120} and
        // 300 would become {1, 44}. The default of -1 stores no resource at all, which is a case
        // of its own.
        if (popupWidth >= 0)
            resources.Add(
                KRComponentTreePopupWidthType, KRComponentTreePopupWidthID,
                {static_cast<uint8_t>(popupWidth >> 8), static_cast<uint8_t>(popupWidth & 0xFF)});
        // Comes after the width resource is added, and tests must likewise add their own classes
        // and resources before calling Start.
        Register();
        KRTreeHost::Create(host);
        host->SetNextResponder(app);
        tree = MakeTree();
    }
    // The drop dialog as the script answers it.
    void InstallDialogs()
    {
        // The static pointer aims at the fixture's own member. A test may assign a fresh script to
        // dialogs, and the calls see it because the address stays the same.
        KRDropDialogScript::Current() = &dialogs;
        static const KFDialogCalls calls = {CreateDropDialog, RunDropDialog, CloseDropDialog,
                                            FindNoPart, nullptr};
        // The table is static because its address is handed over and must stay valid. The former
        // table is kept so that TearDown can put it back.
        fCallsBefore = KFSetDialogCalls(&calls);
    }
    // Needs the host to exist, as the new tree becomes its child and reports to it. The family is
    // read from a token, as from a stored record. Tests call this again for a second tree when
    // they drag between two.
    TKRCountedPtr<TComponentTreePart> MakeTree()
    {
        TKRCountedPtr<TComponentTreePart> made;
        TComponentTreePart::Create(made);
        TKRstrstreamFromText family(" tstf", KRTranscoderUTF8);
        made->ReadToken(FourCC("fmly"), family);
        host->AddChild(made.Get());
        return made;
    }
    void TearDown() override
    {
        // A test that never called Start has no host. Otherwise the host is closed first, while
        // the tree and the components it shows still exist.
        if (host)
            host->Close();
        tree = nullptr;
        host = nullptr;
        // The components go after the tree and the host, so no tree is left showing a component
        // that has lost its last reference.
        made.clear();
        KFSetDialogCalls(fCallsBefore);
        // The script is a member of this fixture and goes away with it, so the static pointer must
        // not keep its address.
        KRDropDialogScript::Current() = nullptr;
        ComponentUITest::TearDown();
    }
    IComponentParameters* New(uint32_t classId)
    {
        // The vector holds a reference to the end of the test. Raw pointers therefore stay valid
        // for comparison even after a tree has dropped the component.
        made.push_back(Make(classId));
        return made.back()->AsParameters();
    }
    // Returns the list inside the component and not a copy, so Append changes the component
    // itself. The key must name a 'cmp#' parameter, because the cast cannot check it. A tree
    // already showing the component does not learn of such a change from here.
    static TComponentList& ListOf(IComponentParameters* c, uint32_t key)
    {
        void* at = nullptr;
        EXPECT_EQ(c->GetValueAddress(key, &at), KRNoErr);
        return *static_cast<TComponentList*>(at);
    }
    // A lister holding the components, shown.
    IComponentParameters* Lister(std::vector<IComponentParameters*> elements)
    {
        IComponentParameters* root = New(kLister);
        for (IComponentParameters* e : elements)
            ListOf(root, kElem).Append(e);
        // The list is filled first, because the rows are made from what it holds now. With n
        // leaves the tree gets n + 2 rows: the root at 0, the leaves at 1 to n and the add line at
        // n + 1.
        tree->SetRoot(root, true);
        return root;
    }
    // Refers into the tree's current rows. A rebuild replaces them, so fetch the row again by
    // index afterwards and do not keep the reference.
    TComponentTreeNode& Node(uint32_t i) { return tree->GetNodes()[i]; }
    static TKRPoint Middle(const TKRRect& r)
    {
        // Whole-number division: an expander of (16, 24, 26, 48) gives (21, 36).
        return TKRPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Sends a mouse down alone, with the same point in the event and in the call. Shift is the one
    // modifier it can set.
    void Click(const TKRPoint& at, bool shift = false)
    {
        TKRPlatformEvent event;
        event.where = at;
        event.modifiers.shift = shift;
        TKFFlagPair result;
        tree->DispatchMouseDown(result, at, &event);
    }
    // The outline part of a drag out of the node.
    TKRCountedPtr<TComponentDragOutlinePart> DragOf(TComponentTreePart* from,
                                                    TComponentTreeNode& node)
    {
        // Builds the drag directly from the row, skipping the mouse tracking of StartDrag, so drop
        // tests need no scripted input.
        TKRArray<IComponentParameters*> dragged;
        dragged.Append(node.component);
        TKRCountedPtr<TComponentDragOutlinePart> outline;
        TKRCountedPtrOut<TComponentDragOutlinePart>(&outline).AdoptNew(
            new TComponentDragOutlinePart(dragged, from, &node));
        return outline;
    }
    TKRCountedPtr<TComponentTreeDropTarget> TargetAt(TComponentTreePart* on, const TKRPoint& at,
                                                     TKFDropCandidate* drag)
    {
        // The area stays null where the tree finds no place for the drag, and the cast then gives
        // null too. Tests therefore check for null both to prove a place and to prove that there
        // is none.
        TKRCountedPtr<TKFDropArea> area;
        uint32_t flavor = 0;
        bool accept = true;
        on->FindDropTarget(at, nullptr, drag, flavor, &area, accept);
        return TKRCountedPtr<TComponentTreeDropTarget>(
            dynamic_cast<TComponentTreeDropTarget*>(area.Get()));
    }
    void ExpectRows(int popupWidth, int16_t width, int32_t divider);
    void Drop(TComponentTreeDropTarget* target, TKFDropCandidate* drag, bool move)
    {
        // A failed ASSERT leaves only this helper, so the calling test goes on to its own checks.
        ASSERT_NE(target, nullptr);
        // The point is a dummy: the row and the choice between inserting and replacing were
        // settled when TargetAt found the target.
        target->DropAreaAccept(drag, kTestFamily, move, TKRPoint(0, 0));
    }

    TKRCountedPtr<KRTreeHost> host;
    TKRCountedPtr<TComponentTreePart> tree;
    // Owns the components from New. Their raw pointers are used all over the tests, so nothing may
    // be taken out of here before TearDown.
    std::vector<TKRCountedPtr<TDataComponent>> made;
    KRDropDialogScript dialogs;
    const KFDialogCalls* fCallsBefore = nullptr;
};

// ---- rows and the divider

// A lister with two leaves: rows by level, the add line after them, the divider at the
// deepest popup box's end (16 + 10 + 5 + width) plus 10.
void ComponentTreePartTest::ExpectRows(int popupWidth, int16_t width, int32_t divider)
{
    Start(popupWidth);
    EXPECT_EQ(tree->GetPopupWidth(), width);
    Lister({New(kLeaf), New(kLeaf)});
    // The root, two leaves and the add line.
    ASSERT_EQ(tree->GetNodes().GetCount(), 4u);
    EXPECT_EQ(tree->GetDivider(), divider);
    for (uint32_t i = 0; i < 3; ++i) {
        // Each level is indented by 16 and each row is 24 high. The first leaf's expander is thus
        // (16, 24, 26, 48), and with a width of 120 its popup box is (31, 30, 151, 44).
        const int32_t x = i == 0 ? 0 : 16;
        const int32_t y = static_cast<int32_t>(i) * 24;
        EXPECT_EQ(Node(i).expanderRect, TKRRect(x, y, x + 10, y + 24)) << i;
        EXPECT_EQ(Node(i).popupRect, TKRRect(x + 15, y + 6, x + 15 + width, y + 20)) << i;
        EXPECT_EQ(Node(i).rowRect, TKRRect(x, y, divider - 2, y + 24)) << i;
    }
    // The button's rectangle belongs to the list's owner, row 0, although it is drawn on the add
    // line, row 3, which starts at 3 * 24 = 72.
    EXPECT_EQ(Node(0).addRect, TKRRect(20, 72, 30, 96)) << "the add button on its own line";
    EXPECT_EQ(Node(3).rowRect.top, 72);
    EXPECT_EQ(tree->GetRemoveButtonRect(), TKRRect(divider - 12, 0, divider - 2, 24));
    TKRPoint size;
    tree->GetSize(size);
    // Four rows of 24 make 96. The width is 10 more than the divider: 51 without a popup width and
    // 171 with 120.
    EXPECT_EQ(size, TKRPoint(divider + 10, 96));
    TKRPoint cover;
    tree->GetCover()->GetSize(cover);
    EXPECT_EQ(cover, size) << "the cover is as large as the tree";
}

// With no resource the width is 0 and the divider lands at 16 + 10 + 5 + 0 + 10 = 41. That lies
// below 100, so the lower limit of a divider drag does not bind the layout.
TEST_F(ComponentTreePartTest, WithoutAPopupWidthRowsStillLayOut) { ExpectRows(-1, 0, 41); }

TEST_F(ComponentTreePartTest, ThePopupWidthResourceWidensTheBoxesAndTheDivider)
{
    ExpectRows(120, 120, 161);
}

TEST_F(ComponentTreePartTest, TheDividerDragStopsAt100And500)
{
    Start(60);
    Lister({New(kLeaf)});
    struct Case {
        int32_t to, expected;
    };
    // The cases run on one tree, each from where the last one ended. A width of 60 puts the
    // divider at 101; the drag to 600 stops at 500, the next to 50 stops at 100, and the last
    // reaches 320 unhindered.
    const Case cases[] = {{600, 500}, {50, 100}, {320, 320}};
    for (const Case& c : cases) {
        // The drag starts exactly on the divider, so within the limits the divider ends up at the
        // mouse's own x.
        TComponentTreeDividerAction drag(tree.Get(), TKRPoint(tree->GetDivider(), 5));
        TKRPoint first(tree->GetDivider(), 5), previous = first, now(c.to, 5);
        drag.TrackMouse(TKFMouseAction::kContinue, first, previous, now, true);
        EXPECT_EQ(tree->GetDivider(), c.expected) << c.to;
        // Ending at the same point must not add the distance a second time.
        drag.TrackMouse(TKFMouseAction::kEnd, first, previous, now, true);
        EXPECT_EQ(tree->GetDivider(), c.expected) << c.to;
        EXPECT_EQ(Node(0).rowRect.right, c.expected - 2);
        EXPECT_EQ(tree->GetRemoveButtonRect().right, c.expected - 2);
        TKRPoint size;
        tree->GetSize(size);
        EXPECT_GE(size.x, c.expected + 10);
    }
}

// A tree whose immediate redraws are counted and take as long as the test says.
class KRSlowTree : public TComponentTreePart {
public:
    // The sleep stands for the cost of drawing. The divider action measures it to decide whether
    // it can go on redrawing at every step.
    explicit KRSlowTree(uint32_t milliseconds) : fMilliseconds(milliseconds) {}
    void RedrawNow() override
    {
        ++redraws;
        if (fMilliseconds)
            KRSleep(fMilliseconds);
    }
    int redraws = 0;

private:
    uint32_t fMilliseconds;
};

TEST_F(ComponentTreePartTest, DividerStepsRedrawAtOnceUntilOneTakesLongerThan250Milliseconds)
{
    Start(60);
    // At 0 milliseconds each of the three steps redraws. At 300 the first redraw exceeds the limit
    // of 250, so the two later steps do without and the count stays at 1.
    for (uint32_t slow : {0u, 300u}) {
        SCOPED_TRACE(slow);
        TKRCountedPtr<KRSlowTree> timed;
        TKRCountedPtrOut<KRSlowTree>(&timed).AdoptNew(new KRSlowTree(slow));
        host->AddChild(timed.Get());
        IComponentParameters* root = New(kLister);
        ListOf(root, kElem).Append(New(kLeaf));
        timed->SetRoot(root, true);
        TComponentTreeDividerAction drag(timed.Get(), TKRPoint(timed->GetDivider(), 5));
        TKRPoint first(timed->GetDivider(), 5), previous = first;
        for (int32_t x : {150, 160, 170}) {
            TKRPoint now(x, 5);
            drag.TrackMouse(TKFMouseAction::kContinue, first, previous, now, true);
            // The divider follows the mouse in both runs; only the immediate redraw is given up.
            EXPECT_EQ(timed->GetDivider(), x);
        }
        EXPECT_EQ(timed->redraws, slow ? 1 : 3);
        EXPECT_EQ(drag.RedrawsAtOnce(), slow == 0);
        // This tree is made for one pass of the loop, so it is closed and taken out of the host
        // before the next one is added.
        timed->Close();
        host->RemoveChild(timed.Get());
    }
}

TEST_F(ComponentTreePartTest, TheDividerCursorShowsWithinFivePixels)
{
    Start(60);
    Lister({New(kLeaf)});
    // With a width of 60 this is 101, so the cursor shows from 96 to 106 and no longer at 95 or
    // 107.
    const int32_t d = tree->GetDivider();
    const struct {
        int32_t x, cursor;
    } cases[] = {{d, 10023}, {d - 5, 10023}, {d + 5, 10023}, {d - 6, -1}, {d + 6, -1}};
    for (const auto& c : cases) {
        // Starts at 0, which is neither expected value, so the -1 cases prove that the call wrote
        // its answer.
        int32_t cursor = 0;
        tree->GetCursorAt(TKRPoint(c.x, 30), cursor);
        EXPECT_EQ(cursor, c.cursor) << c.x - d;
    }
}

// ---- clicks and keys

TEST_F(ComponentTreePartTest, TrianglesOfTheRootAndOfALeafOnlySelect)
{
    Start(60);
    IComponentParameters* inner = New(kLister);
    // Option 0 is the expanded flag. Without it the inner lister would show neither its leaf nor
    // its add line.
    inner->SetOption0(1);
    ListOf(inner, kElem).Append(New(kLeaf));
    IComponentParameters* leaf = New(kLeaf);
    IComponentParameters* root = Lister({inner, leaf});
    ASSERT_EQ(tree->GetNodes().GetCount(), 6u); // root, inner, its leaf, its add, leaf, add

    Click(Middle(Node(4).expanderRect));
    EXPECT_TRUE(Node(4).selected);
    EXPECT_FALSE(Node(0).selected);
    EXPECT_EQ(tree->GetNodes().GetCount(), 6u);
    Click(Middle(Node(0).expanderRect));
    EXPECT_TRUE(root->GetOption0()) << "the root stays expanded";
    EXPECT_TRUE(Node(0).selected);
    EXPECT_FALSE(Node(4).selected);
    EXPECT_EQ(tree->GetNodes().GetCount(), 6u);

    // A component with sub-components folds.
    EXPECT_TRUE(inner->HasSubComponents());
    // Folding takes away the inner leaf and the inner add line, which brings the six rows down to
    // four.
    Click(Middle(Node(1).expanderRect));
    EXPECT_FALSE(inner->GetOption0());
    EXPECT_EQ(tree->GetNodes().GetCount(), 4u) << "collapsed components get no rows";
    // One selection message for each of the three clicks, the folding one included. The loop below
    // picks them out, so other messages do not matter here.
    const std::vector<uint32_t> selections(3, KRComponentTreeMessageSelectionChanged);
    std::vector<uint32_t> heard;
    for (uint32_t c : host->codes)
        if (c == KRComponentTreeMessageSelectionChanged)
            heard.push_back(c);
    EXPECT_EQ(heard, selections);
}

TEST_F(ComponentTreePartTest, ShiftTogglesAndAPlainClickSelectsOneRow)
{
    Start(60);
    IComponentParameters* root = Lister({New(kLeaf), New(kLeaf), New(kLeaf)});
    // Reads the selection as one digit per row: the root, three leaves, then the add line. "01010"
    // means that the first and third leaves are selected.
    auto selected = [&] {
        std::string s;
        for (uint32_t i = 0; i < tree->GetNodes().GetCount(); ++i)
            s += Node(i).selected ? '1' : '0';
        return s;
    };
    Click(Middle(Node(1).labelRect));
    EXPECT_EQ(selected(), "01000");
    Click(Middle(Node(3).labelRect), true);
    EXPECT_EQ(selected(), "01010");
    Click(Middle(Node(1).labelRect), true);
    EXPECT_EQ(selected(), "00010");
    Click(Middle(Node(2).labelRect));
    EXPECT_EQ(selected(), "00100");
    // A click on the add line selects its list's row, never the add line, which
    // Delete would take for the list's first element.
    Click(TKRPoint(Node(4).rowRect.left + 40, Middle(Node(4).rowRect).y));
    EXPECT_EQ(selected(), "10000");
    TKRPlatformEvent del;
    // With the root selected by the click on the add line, Delete finds nothing to remove and the
    // list keeps its three leaves.
    del.character = 127;
    tree->HandleCommandKey(&del);
    EXPECT_EQ(ListOf(root, kElem).GetCount(), 3u);
}

TEST_F(ComponentTreePartTest, DeletingWithNothingRemovableSendsNothing)
{
    Start(60);
    IComponentParameters* root = Lister({New(kLeaf)});
    // Only the root is selected after a rebuild; it cannot be removed.
    ASSERT_TRUE(Node(0).selected);
    host->codes.clear();
    // 8 is Backspace and 127 is Delete. Both count as handled even when nothing can be removed, so
    // the key is not offered elsewhere.
    for (int16_t key : {8, 127}) {
        TKRPlatformEvent event;
        event.character = key;
        EXPECT_TRUE(tree->HandleCommandKey(&event));
    }
    EXPECT_TRUE(host->codes.empty());
    EXPECT_EQ(ListOf(root, kElem).GetCount(), 1u);
    // The remove button removes the selected element.
    Click(Middle(Node(1).labelRect));
    // Clears the selection message of the click above, so that only the removal's own messages are
    // compared.
    host->codes.clear();
    Click(Middle(tree->GetRemoveButtonRect()));
    EXPECT_EQ(ListOf(root, kElem).GetCount(), 0u);
    EXPECT_EQ(host->codes, (std::vector<uint32_t>{5113, 5}));
}

TEST_F(ComponentTreePartTest, TheClassPopupTakesTheSlotsSettingsOrTheWholeFamily)
{
    Start(60);
    IComponentParameters* root = New(kHost);
    tree->SetRoot(root, true);
    ASSERT_EQ(tree->GetNodes().GetCount(), 3u); // root, 'subc', the list's add line
    struct Case {
        const char* name;
        bool insert, unfiltered;
        uint32_t fixed, exclude;
        bool offerNone, byName;
    };
    // The third case opens on the same slot as the first, yet its fixed class must come back as 0.
    // Unfiltered drops the slot's settings and groups the classes by name.
    const Case cases[] = {
        {"the slot's fixed class", false, false, kLeaf, 0, true, false},
        {"the list's exclusion mask", true, false, 0, 4, true, false},
        {"unfiltered: the whole family", false, true, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adding to a list is asked of the list's owner, here the root, from its add button.
        // Filling the slot is asked of the slot's own row, from its popup box.
        TComponentTreeNode& node = c.insert ? Node(0) : Node(1);
        const TKRRect at = c.insert ? node.addRect : node.popupRect;
        tree->OpenClassPopup(&node, c.insert, c.unfiltered, Middle(at), at, nullptr);
        TPopupFamilyID* popup = tree->GetClassPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(popup->GetPartID()), FourCC("ctpp"));
        EXPECT_EQ(popup->GetFamily(), kTestFamily);
        EXPECT_EQ(popup->GetFixedClass(), c.fixed);
        EXPECT_EQ(popup->GetExclusionMask(), c.exclude);
        EXPECT_EQ(popup->GetOfferNone(), c.offerNone);
        EXPECT_EQ(popup->GetGroupByName(), c.byName);
        TKRRect bounds;
        popup->GetBoundsInParent(bounds);
        // The popup opens 4 to the left of the box it serves: the slot's box starts at 16 + 15 =
        // 31, so the popup starts at 27.
        EXPECT_EQ(bounds.left, at.left - 4);
    }
    // Which clicks list the whole family.
    struct Keys {
        bool control, shift, alt, filter, whole;
    };
    // With filtering on, a single modifier of the three is enough to list the whole family. With
    // filtering off no modifier is needed.
    const Keys keys[] = {{false, false, false, true, false},
                         {true, false, false, true, true},
                         {false, true, false, true, true},
                         {false, false, true, true, true},
                         {false, false, false, false, true}};
    for (const Keys& k : keys) {
        tree->SetFilterPopups(k.filter);
        TKRPlatformEvent event;
        event.modifiers.control = k.control;
        event.modifiers.shift = k.shift;
        event.modifiers.alt = k.alt;
        EXPECT_EQ(tree->ListsWholeFamily(&event), k.whole)
            << k.control << k.shift << k.alt << k.filter;
    }
}

TEST_F(ComponentTreePartTest, RegistersUnderItsNameAndItsRecordReadsBack)
{
    Start(60);
    // Hides the fixture's vector of the same name. This part has no host, so the test closes it
    // itself at the end.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString63("TComponentTreePart"), 0, &made, true);
    ASSERT_TRUE(made);
    ASSERT_NE(dynamic_cast<TComponentTreePart*>(made.Get()), nullptr);
    EXPECT_STREQ(made->GetClassName(), "TComponentTreePart");
    made->SetPersistent(true);
    // The written record names the tree, and reads back as one without a second cover.
    const std::string text = KFWrittenRecord(made.Get());
    EXPECT_NE(text.find("\"TComponentTreePart\""), std::string::npos);
    TKRstrstreamFromText stream(text.c_str(), KRTranscoderUTF8);
    TKRCountedPtr<TKFLeafPart> read;
    KFReadPartFromStream(stream, read);
    ASSERT_TRUE(read);
    auto* again = dynamic_cast<TComponentTreePart*>(read.Get());
    ASSERT_NE(again, nullptr);
    // If the cover were written with the record, reading would add it beside the cover the tree
    // makes for itself, and the count would be 2.
    EXPECT_EQ(again->GetChildCount(), 1) << "its own cover only";
    made->Close();
    read->Close();
}

// ---- drawing

TEST_F(ComponentTreePartTest, DropMarksSelectionBandAndConnectorsInAnOffscreen)
{
    Start(60);
    Lister({New(kLeaf), New(kLeaf)});
    TKRPoint size;
    // With the divider at 101 the tree is 111 wide and 96 high, and the offscreen covers exactly
    // that.
    tree->GetSize(size);
    KRMemoryOffscreen screen(size.x, size.y);
    const uint32_t under = 0x102030;
    // A known backdrop, so that the blended colors can be computed exactly and an untouched pixel
    // recognized.
    screen.Fill32(under);
    TKRCountedPtr<KRPaintingContext> context;
    TKRCountedPtrOut<KRPaintingContext>(&context).AdoptNew(new KRPaintingContext(screen));
    context->ClipToRect(TKRRect(0, 0, size.x, size.y));
    // The marks are set by hand, 1 for inserting before the row and 2 for replacing it, so drawing
    // is tested without a drag.
    Node(1).dropMark = 1;
    Node(2).dropMark = 2;
    tree->DrawDropMarks(context.Get(), TKRRect(0, 0, size.x, size.y));
    const uint32_t drop = KRPaintingContext::Pixel(KFSchemeRoleColor(26));
    // Samples column 110, while the row itself ends at 99: the line runs on to the tree's right
    // edge. A transparency of 0.3 leaves 0.7 of the mark's color.
    EXPECT_EQ(screen.Pixel32(size.x - 1, Node(1).rowRect.top + 1),
              KRPaintingContext::Blend(drop, under, 0.7f))
        << "the insertion line at transparency 0.3";
    // Four pixels below the row's top the insertion line is already over.
    EXPECT_EQ(screen.Pixel32(size.x - 1, Node(1).rowRect.top + 4), under);
    // Column 2 lies left of the leaf's indent of 16, so the replacement box spans the tree's width
    // and not just the row.
    EXPECT_EQ(screen.Pixel32(2, Node(2).rowRect.top + 10),
              KRPaintingContext::Blend(drop, under, 0.5f))
        << "the replacement box at transparency 0.5";
    // Drawing must restore the context's transparency, or whatever is drawn next would blend as
    // well.
    EXPECT_FLOAT_EQ(context->GetTransparency(), 0.0f);

    // The selection band across the whole width of a selected row.
    screen.Fill32(under);
    Click(Middle(Node(2).labelRect));
    tree->DrawRowBackgrounds(context.Get(), TKRRect(0, 0, size.x, size.y));
    const uint32_t selection = KRPaintingContext::Pixel(KFSchemeRoleColor(17));
    EXPECT_EQ(screen.Pixel32(size.x - 1, Node(2).rowRect.top + 5), selection);
    EXPECT_NE(screen.Pixel32(size.x - 1, Node(1).rowRect.top + 5), selection);

    // Connectors from the middle of the root's expander to each child's row.
    context->Calls();
    // Takes the count so far, so that only the lines of the call below are compared.
    const size_t before = context->CallsNamed("DrawLine").size();
    tree->DrawTreeAndRows(context.Get(), TKRRect(0, 0, size.x, size.y));
    const std::vector<std::string> lines = context->CallsNamed("DrawLine");
    // Two lines for each of the two leaves, one down and one across. The add line gets no
    // connector.
    ASSERT_EQ(lines.size() - before, 4u);
    // Row 1 spans 24 to 48, so its middle is 36: down to there at x 4, then across to 23. Row 2
    // has its middle at 60.
    EXPECT_EQ(lines[before], "DrawLine(4, 17, 4, 36)");
    EXPECT_EQ(lines[before + 1], "DrawLine(4, 36, 23, 36)");
    EXPECT_EQ(lines[before + 3], "DrawLine(4, 60, 23, 60)");
}

// ---- drag and drop

TEST_F(ComponentTreePartTest, TopEdgeOfAnElementInsertsLowerReplaces)
{
    Start(60);
    IComponentParameters* a = New(kLeaf);
    IComponentParameters* b = New(kLeaf);
    Lister({a, b});
    TKRCountedPtr<TComponentDragOutlinePart> drag = DragOf(tree.Get(), Node(1));
    const int32_t top = Node(2).rowRect.top;
    const struct {
        int32_t y;
        bool insert;
    } cases[] = {{top, true}, {top + 2, true}, {top + 3, false}, {top + 12, false}};
    for (const auto& c : cases) {
        TKRCountedPtr<TComponentTreeDropTarget> target =
            TargetAt(tree.Get(), TKRPoint(30, c.y), drag.Get());
        ASSERT_NE(target, nullptr) << c.y;
        EXPECT_EQ(target->GetNode(), &Node(2));
        EXPECT_EQ(target->InsertsBefore(), c.insert) << c.y - top;
    }
    // Beyond the row's right end the band still counts; the add line never inserts.
    TKRPoint size;
    tree->GetSize(size);
    EXPECT_NE(TargetAt(tree.Get(), TKRPoint(size.x - 1, top + 10), drag.Get()), nullptr);
    // Aims at the very top pixel of the add line, where an element's row would insert before
    // itself. There is no element here, and the drop simply appends.
    TKRCountedPtr<TComponentTreeDropTarget> add =
        TargetAt(tree.Get(), TKRPoint(30, Node(3).rowRect.top), drag.Get());
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->InsertsBefore());
    // A drag of another family finds no place.
    KREmptyDrag other(FourCC("othr"));
    EXPECT_EQ(TargetAt(tree.Get(), TKRPoint(30, top + 10), &other), nullptr);
}

TEST_F(ComponentTreePartTest, DropsInsertReplaceAppendAndMove)
{
    Start(60);
    struct Case {
        const char* name;
        // Row numbers, not list indexes: rows 1 to 3 show the elements a, b and c, and 4 is the
        // add line.
        uint32_t fromRow, toRow;
        bool insert, move;
        // The list's elements by their letter; a copy shows the letter it came from.
        const char* after;
        std::vector<uint32_t> changes;
    };
    // An insertion sends 5121, while a removal or a replacement sends 5113. In the last case a
    // replaces c, giving "aba"; then the old a is taken out, giving "ba". That makes two 5113
    // messages before the closing 5 and 5118.
    const Case cases[] = {
        {"copy onto the add line appends", 1, 4, false, false, "abca", {5121, 5, 5118}},
        {"copy in the top edge inserts before", 3, 1, true, false, "cabc", {5121, 5, 5118}},
        {"copy lower on a row replaces", 1, 3, false, false, "aba", {5113, 5, 5118}},
        {"move before another removes the old row", 3, 1, true, true, "cab", {5121, 5113, 5, 5118}},
        {"move onto a row replaces it and removes the old row",
         1,
         3,
         false,
         true,
         "ba",
         {5113, 5113, 5, 5118}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IComponentParameters* shown[] = {New(kLeaf), New(kLeaf), New(kLeaf)};
        IComponentParameters* root = Lister({shown[0], shown[1], shown[2]});
        ASSERT_EQ(tree->GetNodes().GetCount(), 5u);
        // Taken before the drop, because the rebuild after it replaces the rows. The add line has
        // no component to be replaced.
        IComponentParameters* replaced = c.toRow == 4 ? nullptr : Node(c.toRow).component;
        host->codes.clear();
        host->heardRecord = false;
        TKRCountedPtr<TComponentDragOutlinePart> drag = DragOf(tree.Get(), Node(c.fromRow));
        const TKRRect row = Node(c.toRow).rowRect;
        TKRCountedPtr<TComponentTreeDropTarget> target =
            TargetAt(tree.Get(), TKRPoint(30, c.insert ? row.top + 1 : row.top + 12), drag.Get());
        Drop(target.Get(), drag.Get(), c.move);

        std::string after;
        const TComponentList& list = ListOf(root, kElem);
        IComponentParameters* copy = nullptr;
        for (uint32_t i = 0; i < list.GetCount(); ++i) {
            char letter = '?';
            for (int k = 0; k < 3; ++k)
                if (list[i] == shown[k])
                    letter = static_cast<char>('a' + k);
            // A pointer that is none of the three shown must be the copy. It takes the letter of
            // its source row, so a copy from row 1 reads as 'a'.
            if (letter == '?') {
                copy = list[i];
                letter = static_cast<char>('a' + c.fromRow - 1);
            }
            after += letter;
        }
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(copy != nullptr, !c.move) << "a copy is a new component, a move the same";
        EXPECT_EQ(host->Changes(), c.changes);
        ASSERT_TRUE(host->heardRecord);
        const bool insertion = c.insert || c.toRow == 4;
        EXPECT_EQ(host->record.insertion, insertion);
        // Only one of listOwner and replaced is set: the owner for an insertion, the old component
        // for a replacement.
        EXPECT_EQ(host->record.listOwner, insertion ? root : nullptr);
        EXPECT_EQ(host->record.replaced, insertion ? nullptr : replaced);
        EXPECT_EQ(host->record.dropped, c.move ? shown[c.fromRow - 1] : copy);
        EXPECT_EQ(host->record.target, static_cast<IComponentTree*>(tree.Get()));
        // Only a move names its source tree; after a copy there is no old row to take out.
        EXPECT_EQ(host->record.source, c.move ? static_cast<IComponentTree*>(tree.Get()) : nullptr);
        // The drop has already rebuilt the tree on return, so the row count can be checked at
        // once: the elements plus the root and the add line.
        EXPECT_FALSE(tree->IsRebuildPending());
        EXPECT_EQ(tree->GetNodes().GetCount(), list.GetCount() + 2);
    }
}

TEST_F(ComponentTreePartTest, RefusedDropsChangeNothing)
{
    Start(60);
    struct Case {
        const char* name;
        bool move;
        bool rootOnly; // 'cctc' 0
        uint32_t rootClass, droppedClass;
    };
    // A lister whose element is a lister holding a leaf: rows root, inner, leaf, two
    // add lines.
    const Case cases[] = {
        {"a move onto its own descendant", true, false, kLister, kLister},
        {"a root without 'cctc' refuses another class", false, true, kLister, kHolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew in each case, since the setting stays with the tree from one pass to the next.
        TKRstrstreamFromText text(c.rootOnly ? " 0" : " 1", KRTranscoderUTF8);
        tree->ReadToken(FourCC("cctc"), text);
        IComponentParameters* inner = New(kLister);
        inner->SetOption0(1);
        IComponentParameters* leaf = New(kLeaf);
        ListOf(inner, kElem).Append(leaf);
        IComponentParameters* root = Lister({inner});
        ASSERT_EQ(tree->GetNodes().GetCount(), 5u);
        host->codes.clear();
        TKRCountedPtr<TComponentDragOutlinePart> drag;
        TKRCountedPtr<TComponentTreeDropTarget> target;
        if (c.move) {
            // Drags the inner lister onto the leaf inside it. Going through with it would put a
            // component inside itself.
            drag = DragOf(tree.Get(), Node(1));
            target = TargetAt(tree.Get(), TKRPoint(40, Node(2).rowRect.top + 12), drag.Get());
        } else {
            TKRCountedPtr<TComponentTreePart> other = MakeTree();
            other->SetRoot(New(c.droppedClass), true);
            drag = DragOf(other.Get(), other->GetNodes()[0]);
            // The point lies in the middle of the root's row, so the drop would replace the root.
            target = TargetAt(tree.Get(), TKRPoint(5, 12), drag.Get());
        }
        ASSERT_NE(target, nullptr);
        uint32_t flavor = kTestFamily;
        // The check lets the move onto a descendant pass. It is the drop itself that then leaves
        // everything as it was, without asking. The root's refusal shows already in the check.
        EXPECT_EQ(target->CheckDrop(drag.Get(), flavor, true), !c.rootOnly);
        Drop(target.Get(), drag.Get(), c.move);
        TKRCountedPtr<IComponentParameters> now;
        tree->GetRoot(&now);
        EXPECT_EQ(now.Get(), root);
        ASSERT_EQ(ListOf(root, kElem).GetCount(), 1u);
        EXPECT_EQ(ListOf(root, kElem)[0], inner);
        ASSERT_EQ(ListOf(inner, kElem).GetCount(), 1u);
        EXPECT_EQ(ListOf(inner, kElem)[0], leaf);
        EXPECT_TRUE(host->Changes().empty());
        // The script's default answer is to cancel, so the root case asks once and then changes
        // nothing.
        EXPECT_EQ(dialogs.ran, c.rootOnly ? 1 : 0) << "a refused check asks first";
        dialogs.ran = 0;
    }
}

TEST_F(ComponentTreePartTest, AConfirmedDialogLetsAMisfitIntoItsSlotACancelledOneDoesNot)
{
    Start(60);
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        IComponentParameters* root = New(kHost);
        tree->SetRoot(root, true);
        // The slot takes only leaves, which is what makes the holder dragged below a misfit.
        ASSERT_EQ(Node(1).own.fixedClass, kLeaf);
        TKRCountedPtr<TComponentTreePart> other = MakeTree();
        IComponentParameters* misfit = New(kHolder);
        other->SetRoot(misfit, true);
        TKRCountedPtr<TComponentDragOutlinePart> drag = DragOf(other.Get(), other->GetNodes()[0]);
        TKRCountedPtr<TComponentTreeDropTarget> target =
            TargetAt(tree.Get(), Middle(Node(1).rowRect), drag.Get());
        host->codes.clear();
        // Resets the counts and the answer for this pass. The static pointer still holds, as the
        // member's address does not change.
        dialogs = KRDropDialogScript();
        dialogs.confirm = confirm;
        Drop(target.Get(), drag.Get(), false);
        EXPECT_EQ(dialogs.created, 1);
        EXPECT_EQ(dialogs.id, 10001);
        EXPECT_EQ(dialogs.ran, 1);
        void* at = nullptr;
        ASSERT_EQ(root->GetValueAddress(FourCC("subc"), &at), KRNoErr);
        // The address of a 'comp' parameter leads to a component pointer, null while the slot is
        // empty.
        IComponentParameters* now = *static_cast<IComponentParameters**>(at);
        if (confirm) {
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->GetClassID(), kHolder);
            // The drop is not a move, so the slot gets a new holder and the other tree keeps its
            // own.
            EXPECT_NE(now, misfit) << "a copy";
            EXPECT_EQ(host->Changes(), (std::vector<uint32_t>{5113, 5, 5118}));
        } else {
            EXPECT_EQ(now, nullptr);
            EXPECT_TRUE(host->Changes().empty());
        }
    }
}

TEST_F(ComponentTreePartTest, AHostAnswering5115And5116SuppliesTheDroppedComponent)
{
    Start(60);
    IComponentParameters* root = Lister({New(kLeaf)});
    IComponentParameters* supplied = New(kLeaf);
    host->takePart = true;
    host->supplied = supplied;
    // The drag carries a family of its own; the host takes it anyway.
    KREmptyDrag foreign(FourCC("othr"));
    // Row 2 is the add line after the root and the one leaf. The target is made directly, because
    // this test is about its check and drop and not about finding it.
    TComponentTreeDropTarget target(tree.Get(), &Node(2), false);
    uint32_t flavor = FourCC("othr");
    EXPECT_TRUE(target.CheckDrop(&foreign, flavor, false));
    host->codes.clear();
    target.DropAreaAccept(&foreign, flavor, false, TKRPoint(0, 0));
    const TComponentList& list = ListOf(root, kElem);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[1], supplied) << "appended at the add line";
    // The host is asked before anything else happens, which is why it can take a drag whose family
    // the tree itself would refuse.
    EXPECT_EQ(host->codes.front(), 5115u);
    EXPECT_EQ(host->Changes(), (std::vector<uint32_t>{5121, 5, 5118}));
    EXPECT_EQ(host->record.dropped, supplied);
    // Without the host the foreign family is refused.
    host->takePart = false;
    // The drop added a row, so the add line has moved from row 2 to row 3.
    TComponentTreeDropTarget again(tree.Get(), &Node(3), false);
    EXPECT_FALSE(again.CheckDrop(&foreign, flavor, false));
}

TEST_F(ComponentTreePartTest, ADragCarryingNothingChangesNothingAndAsksNothing)
{
    Start(60);
    IComponentParameters* root = Lister({New(kLeaf)});
    KREmptyDrag empty(kTestFamily);
    // Aims at a leaf's row, where a drop with a component would replace the leaf.
    TComponentTreeDropTarget target(tree.Get(), &Node(1), false);
    host->codes.clear();
    for (bool move : {false, true})
        target.DropAreaAccept(&empty, kTestFamily, move, TKRPoint(0, 0));
    // The missing component must be noticed before the question of fit, or the user would be asked
    // about nothing.
    EXPECT_EQ(dialogs.created, 0);
    EXPECT_TRUE(host->Changes().empty());
    ASSERT_EQ(ListOf(root, kElem).GetCount(), 1u);
}

TEST_F(ComponentTreePartTest, ATargetMadeBeforeARebuildTouchesNoRow)
{
    Start(60);
    IComponentParameters* root = Lister({New(kLeaf), New(kLeaf)});
    TKRCountedPtr<TComponentDragOutlinePart> drag = DragOf(tree.Get(), Node(1));
    TKRCountedPtr<TComponentTreeDropTarget> stale =
        TargetAt(tree.Get(), TKRPoint(30, Node(2).rowRect.top + 12), drag.Get());
    ASSERT_NE(stale, nullptr);
    // Marks the row as one to be replaced, with the same value 2 that the drawing test sets by
    // hand.
    stale->DropAreaHighlight(true);
    EXPECT_EQ(Node(2).dropMark, 2u);
    // The drop's own rebuild, as any rebuild, kills the rows the target named.
    tree->MarkRebuild();
    tree->Rebuild();
    EXPECT_EQ(stale->GetNode(), nullptr);
    TKRCountedPtr<TComponentTreeDropTarget> fresh =
        TargetAt(tree.Get(), TKRPoint(30, Node(2).rowRect.top + 12), drag.Get());
    ASSERT_NE(fresh, nullptr);
    // Both targets name the same place, but the stale one has lost its row. The comparison must
    // fail from either side, so that a drag moving from one to the other counts it as a change.
    EXPECT_FALSE(stale->HasSameOwner(fresh.Get()));
    EXPECT_FALSE(fresh->HasSameOwner(stale.Get()));
    // Highlighting on and off must be harmless with no row to mark, since a drag may still hold
    // the old target when the rows change.
    stale->DropAreaHighlight(true);
    stale->DropAreaHighlight(false);
    for (uint32_t i = 0; i < tree->GetNodes().GetCount(); ++i)
        EXPECT_EQ(Node(i).dropMark, 0u) << i;
    host->codes.clear();
    stale->DropAreaAccept(drag.Get(), kTestFamily, false, TKRPoint(0, 0));
    // Compares the raw codes and not Changes, so not even a drop query may go out for a stale
    // target.
    EXPECT_TRUE(host->codes.empty());
    EXPECT_EQ(ListOf(root, kElem).GetCount(), 2u);
    // A fresh target of the same place is the same place.
    TKRCountedPtr<TComponentTreeDropTarget> twin =
        TargetAt(tree.Get(), TKRPoint(31, Node(2).rowRect.top + 13), drag.Get());
    EXPECT_TRUE(fresh->HasSameOwner(twin.Get()));
}

TEST_F(ComponentTreePartTest, APressThatLeavesItsPixelStartsADragOfTheRowsComponent)
{
    Start(60);
    KFStandInDesktop desktop;
    IComponentParameters* leaf = New(kLeaf);
    Lister({leaf});
    KRScriptedInput input;
    input.tickStep = 1;
    const TKRPoint at = Middle(Node(1).labelRect);
    struct Case {
        const char* name;
        std::vector<TKRPoint> positions;
        bool drags;
    };
    const Case cases[] = {
        {"held in place", {at}, false},
        {"moved two pixels", {at, at, TKRPoint(at.x + 2, at.y)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewinds the script for each case: the clock, 60 reads with the button held, the
        // positions and both read counters.
        input.now = 0;
        input.buttons = std::vector<bool>(60, true);
        input.positions = c.positions;
        input.buttonReads = input.positionReads = 0;
        // Queued actions stay from case to case, so the check looks at the increase and not at the
        // total.
        const uint32_t before = app->fDeferredActions.GetCount();
        EXPECT_EQ(tree->StartDrag(at, &Node(1), nullptr), c.drags);
        // StartDrag does not run the drag itself but queues one action for it, and only when the
        // mouse has left its pixel.
        EXPECT_EQ(app->fDeferredActions.GetCount(), before + (c.drags ? 1 : 0));
    }
    ASSERT_GT(app->fDeferredActions.GetCount(), 0u);
    auto* action = dynamic_cast<TKFDragAndDropAction*>(
        static_cast<TKFAction*>(app->fDeferredActions[app->fDeferredActions.GetCount() - 1]));
    ASSERT_NE(action, nullptr);
    auto* outline = dynamic_cast<TComponentDragOutlinePart*>(action->GetCandidate());
    ASSERT_NE(outline, nullptr);
    TKRCountedPtr<IComponentParameters> carried;
    outline->GetComponent(&carried);
    EXPECT_EQ(carried.Get(), leaf);
    EXPECT_EQ(outline->GetFlavor(), kTestFamily);
    void* data = nullptr;
    // The second argument is the move flag: 1 gives the row's own component and 0 a copy of the
    // same class.
    EXPECT_EQ(outline->GetFlavorData(kTestFamily, 1, data), 0);
    EXPECT_EQ(data, leaf) << "a move hands out the component itself";
    EXPECT_EQ(outline->GetFlavorData(kTestFamily, 0, data), 0);
    EXPECT_NE(data, leaf) << "a copy otherwise";
    EXPECT_EQ(static_cast<IComponentParameters*>(data)->GetClassID(), kLeaf);
    IKRUnknown* source = nullptr;
    outline->GetSource(source);
    // Compared through IComponentTree because addresses are compared, and another base of the tree
    // could give another one.
    EXPECT_EQ(source, static_cast<IKRUnknown*>(static_cast<IComponentTree*>(tree.Get())));
    while (app->fDeferredActions.GetCount()) {
        TKREvent* event = app->fDeferredActions[0];
        // Taken off the queue before it is deleted, so the application never holds a pointer to a
        // deleted action. Nothing here runs the queued drags.
        app->fDeferredActions.RemoveElements(0, 1);
        delete event;
    }
    // An empty slot drags nothing.
    EXPECT_FALSE(tree->StartDrag(at, &Node(2), nullptr));
}

// The dragged row lies inside the branch its drop replaces: that branch leaves the tree
// whole, so nothing is taken out of it (its components may be gone with it).
TEST_F(ComponentTreePartTest, MovingARowOntoItsAncestorLeavesTheReplacedBranchAlone)
{
    Start(60);
    IComponentParameters* inner = New(kLister);
    inner->SetOption0(1);
    IComponentParameters* leaf = New(kLeaf);
    ListOf(inner, kElem).Append(leaf);
    IComponentParameters* root = Lister({inner});
    ASSERT_EQ(tree->GetNodes().GetCount(), 5u);
    // The rows are the root, the inner lister, its leaf and two add lines, so row 2 is the leaf
    // and row 1 the lister it lies in.
    TKRCountedPtr<TComponentDragOutlinePart> drag = DragOf(tree.Get(), Node(2));
    TKRCountedPtr<TComponentTreeDropTarget> target =
        TargetAt(tree.Get(), TKRPoint(30, Node(1).rowRect.top + 12), drag.Get());
    host->codes.clear();
    Drop(target.Get(), drag.Get(), true);
    ASSERT_EQ(ListOf(root, kElem).GetCount(), 1u);
    EXPECT_EQ(ListOf(root, kElem)[0], leaf);
    ASSERT_EQ(ListOf(inner, kElem).GetCount(), 1u) << "the replaced branch is not edited";
    // Only one 5113, for the replacement. A move onto a sibling sends a second one for the old
    // row, but here that row has left with its branch.
    EXPECT_EQ(host->Changes(), (std::vector<uint32_t>{5113, 5, 5118}));
    EXPECT_EQ(host->record.replaced, inner);
}

TEST_F(ComponentTreePartTest, AMoveBetweenTreesTakesTheComponentOutOfItsSource)
{
    Start(60);
    IComponentParameters* root = Lister({New(kLeaf)});
    TKRCountedPtr<TComponentTreePart> other = MakeTree();
    IComponentParameters* moved = New(kLeaf);
    IComponentParameters* source = New(kLister);
    ListOf(source, kElem).Append(moved);
    other->SetRoot(source, true);
    // Row 1 of the second tree is its only element; row 0 is the lister that holds it.
    TKRCountedPtr<TComponentDragOutlinePart> drag = DragOf(other.Get(), other->GetNodes()[1]);
    TKRCountedPtr<TComponentTreeDropTarget> target =
        TargetAt(tree.Get(), TKRPoint(30, Node(2).rowRect.top + 12), drag.Get());
    // Lands on the first tree's add line, so the component is appended. As a move it is the same
    // component and not a copy.
    Drop(target.Get(), drag.Get(), true);
    ASSERT_EQ(ListOf(root, kElem).GetCount(), 2u);
    EXPECT_EQ(ListOf(root, kElem)[1], moved);
    EXPECT_EQ(ListOf(source, kElem).GetCount(), 0u);
    // The drop rebuilds the source tree as well, though it was accepted by the other one.
    EXPECT_EQ(other->GetNodes().GetCount(), 2u) << "the source rebuilt: root and add line";
    EXPECT_EQ(host->record.source, static_cast<IComponentTree*>(other.Get()));
}

// ---- embedded interfaces

TEST_F(ComponentTreePartTest, ExpandedComponentsShowTheirInterfaceRightOfTheDivider)
{
    Start(60);
    for (bool expanded : {true, false}) {
        SCOPED_TRACE(expanded);
        IComponentParameters* shown = New(kShown);
        shown->SetOption0(expanded);
        Lister({shown, New(kLeaf)});
        ASSERT_EQ(tree->GetNodes().GetCount(), 4u);
        TKFLeafPart* ui = Node(1).rowPart;
        if (!expanded) {
            EXPECT_EQ(ui, nullptr) << "a collapsed component without an interface id";
            // Two plain rows of 24 come before it, as no interface makes row 1 taller.
            EXPECT_EQ(Node(2).rowRect.top, 48);
            continue;
        }
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(ui->FindPartByIDPtr(static_cast<int32_t>(FourCC("valu")), nullptr), nullptr);
        TKRRect bounds;
        ui->GetBoundsInParent(bounds);
        // The interface starts 4 right of the divider, at 105 for a width of 60, and 2 below the
        // top of its row.
        EXPECT_EQ(bounds.left, tree->GetDivider() + 4);
        EXPECT_EQ(bounds.top, 24 + 2);
        EXPECT_GT(bounds.bottom, 48);
        EXPECT_EQ(Node(2).rowRect.top, bounds.bottom) << "the next row below the interface";
        TKRPoint size;
        tree->GetSize(size);
        EXPECT_GE(size.x, bounds.right);
        // The cover stays in front of the interfaces, and no drop lands on it.
        EXPECT_EQ(tree->GetLastChildPtr(), tree->GetCover());
        // Carries only the flavor, which is all that finding a target needs.
        KREmptyDrag drag(kTestFamily);
        TKRCountedPtr<TKFDropArea> area;
        uint32_t flavor = 0;
        bool accept = true;
        tree->GetCover()->FindDropTarget(TKRPoint(bounds.left + 2, bounds.top + 2), nullptr, &drag,
                                         flavor, &area, accept);
        // The cover lies in front of everything, so it must decline for the search to reach the
        // tree beneath it.
        EXPECT_EQ(area, nullptr);
        // Over the interface the tree finds the interface's row.
        TKRCountedPtr<TComponentTreeDropTarget> target =
            TargetAt(tree.Get(), TKRPoint(bounds.left + 2, bounds.bottom - 2), &drag);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetNode(), &Node(1));

        // A tab chosen in the interface is remembered by the component.
        TKFLeafPart* inside = ui->FindPartByIDPtr(static_cast<int32_t>(FourCC("valu")), nullptr);
        TDataComponent* data = TDataComponent::FromParameters(shown);
        ASSERT_NE(data, nullptr);
        data->SetStateWord(0x31);
        // The tree has to find the row's component from a part deep inside the interface. Of 0x12
        // only the low 2 is taken over, and the 3 in the upper bits of 0x31 stays.
        tree->HandleMessage(36, inside, 0x12);
        EXPECT_EQ(data->GetStateWord(), 0x32) << "the low four bits only";

        // The divider drag takes the interface along.
        TComponentTreeDividerAction drag2(tree.Get(), TKRPoint(tree->GetDivider(), 5));
        TKRPoint first(tree->GetDivider(), 5), previous = first, now(300, 5);
        drag2.TrackMouse(TKFMouseAction::kContinue, first, previous, now, true);
        ui->GetBoundsInParent(bounds);
        // The divider is dragged to 300, and the interface keeps its distance of 4.
        EXPECT_EQ(bounds.left, 304);
    }
}

constexpr uint32_t kTabbedFamily = FourCC("tabf");
constexpr uint32_t kTabbed = FourCC("tabd");

TEST_F(ComponentTreePartTest, ATabbedInterfaceShowsTheComponentAndItsSecondaryAsTwoTabs)
{
    // A family of its own, because its components come from another create function, the one that
    // can offer a secondary component.
    KRGetComponentServer()->RegisterFamily(TKRString63("Tabbed family"), nullptr, kTabbedFamily,
                                           KRTabbedComponent::Create, KRNoClassCode, -1, 1, false);
    KRTestClass tabbed = Class(kTabbed, "Tabbed", {{FourCC("valu"), FourCC("in32"), 0}});
    tabbed.family = kTabbedFamily;
    tabbed.node = KRTestTreeRecord({FourCC("valu")});
    AddClass(tabbed);
    // Added before Start, like the class above it.
    resources.Add(FourCC("Node"), KRComponentTreeTabsNodeID, KRTestTabsRecord(20));
    Start(60);
    // Hides the fixture's vector of the same name, so this component is held only here and goes
    // away when the test body ends.
    TKRCountedPtr<TComponent> made;
    KRGetComponentServer()->CreateInstance(made, kTabbedFamily, kTabbed);
    auto* component = dynamic_cast<TDataComponent*>(made.Get());
    ASSERT_NE(component, nullptr);
    IComponentParameters* secondary = New(kShown);
    // A static that outlives the test, so it is set back to null at the end.
    KRTabbedComponent::Secondary() = secondary;
    component->SetOption0(1);
    // The low four bits hold the chosen tab, so 2 opens the second one. Tabs count from 1.
    component->SetStateWord(2);
    Lister({component->AsParameters()});
    TKFLeafPart* row = Node(1).rowPart;
    ASSERT_NE(row, nullptr);
    auto* tabs = dynamic_cast<TKFTabPart*>(
        row->FindPartByIDPtr(static_cast<int32_t>(FourCC("TbsX")), nullptr));
    ASSERT_NE(tabs, nullptr) << "the 5001 tree is the embedded interface";
    ASSERT_EQ(tabs->GetTabCount(), 2);
    TKRDynamicString first, second;
    tabs->GetTabName(1, first);
    tabs->GetTabName(2, second);
    EXPECT_STREQ(first.GetCString(), "Tabbed");
    EXPECT_STREQ(second.GetCString(), "Shown");
    EXPECT_EQ(tabs->GetCurrentTab(), 2) << "the component's remembered tab";
    TKRPoint size;
    tabs->GetSize(size);
    // The interface's 80 plus the 20 given to the tabs record make the height of 100.
    EXPECT_EQ(size, TKRPoint(120, 80 + 20)) << "the larger interface and the tab strip";
    // Choosing the first tab is remembered.
    tree->HandleMessage(36, tabs, 1);
    EXPECT_EQ(component->GetStateWord() & 0xF, 1);
    KRTabbedComponent::Secondary() = nullptr;
    // The tree must let go of the component here, because the local pointer is released before
    // TearDown closes the tree.
    tree->SetRoot(nullptr, true);
}

} // namespace componenttreeparttest
