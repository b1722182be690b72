// The toolbar part: tools from 'TBAR' records laid out byte by byte from the record's
// table, layout, hits, tips, its tokens, the shared effects and the looks of the tool
// states, and the command-status refresh of active toolbars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRCommandBindingsDB.h"
#include "KRResourceFile.h"
#include "KRstrstream.h"
#include "core/KFEditorBuild.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRStringListBytes.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"
#include "toolbars/KFToolbarPart.h"

namespace kftoolbarparttest {

using namespace kruimage;

constexpr int16_t kTool = 100;    // 20 x 20 grey
constexpr int16_t kBigOver = 101; // 24 x 24 grey
constexpr int16_t kSmall = 102;   // 10 x 10 grey
constexpr int16_t kInner = 103;   // 20 x 20, opaque only in (5, 5, 15, 15)
constexpr int16_t kBlack = 104;   // 20 x 20 black
constexpr int16_t kMissing = 999; // no such image
constexpr int16_t kNoShape = 105; // 20 x 20 grey, a second source image

// One entry of a 'TBAR' record: command, name, key, click command, always enabled,
// kind, then the kind's values (shadow flag and image ids).
struct Entry {
    // The one field written with four bytes; the numbers after the name take two each. Negative
    // commands are the group and flyout markers built by Marker.
    int32_t command;
    std::string name;
    // Tbar writes these in this order, and the brace initializers below fill them by position, so
    // moving a field changes both the bytes and the meaning of each initializer.
    int16_t key, click, always, kind;
    // Written without a count: the kind alone tells the reader how many values follow. A tail of
    // the wrong length for its kind would shift the entries after it.
    std::vector<int16_t> tail;
};

// Takes the low 16 bits and puts the high byte first. The cast to uint16_t comes before the shift
// so that negative values keep their bit pattern: -1 gives FF FF and 0x7F01 gives 7F 01.
void BE16(Bytes& out, int32_t v)
{
    out.push_back(uint8_t(uint16_t(v) >> 8));
    out.push_back(uint8_t(v));
}

// One length byte, then the characters, with no terminator. The length is cut to eight bits while
// the characters are all copied, so a name must stay within 255 characters or the fields after it
// would be read from the wrong place.
void PString(Bytes& out, const std::string& s)
{
    out.push_back(uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// The record: title, rows, count, then per entry the fields in the table's order.
Bytes Tbar(const std::string& title, int16_t rows, const std::vector<Entry>& entries)
{
    Bytes out;
    PString(out, title);
    BE16(out, rows);
    // The count covers markers as well as tools, since both are entries. kFlyoutBar writes 6 here
    // although it ends up with four tools.
    BE16(out, int16_t(entries.size()));
    for (const Entry& e : entries) {
        PutBE32(out, uint32_t(e.command));
        PString(out, e.name);
        BE16(out, e.key);
        BE16(out, e.click);
        BE16(out, e.always);
        BE16(out, e.kind);
        for (int16_t v : e.tail)
            BE16(out, v);
    }
    return out;
}

// A mode tool of kind 4 showing the image.
Entry Mode(int32_t command, int16_t image, int16_t key = 0)
{
    // The name is derived from the command, so Mode(10, kTool) is called "T10". The click command
    // is -1 and the tool is not always enabled, so it does not become the default command of a
    // record.
    return {command, "T" + std::to_string(command), key, -1, 0, 4, {image}};
}

// A marker has an empty name and no values of its own. As the records below show, -1 ends a group,
// -2 opens a flyout and -3 closes it.
Entry Marker(int32_t command) { return {command, "", 0, -1, 0, 7, {}}; }

constexpr int16_t kEmptyBar = 200;
constexpr int16_t kGroupsBar = 201;
constexpr int16_t kEmptyFlyoutBar = 202;
constexpr int16_t kFlyoutBar = 203;
constexpr int16_t kUnloadableBar = 204;
constexpr int16_t kKindsBar = 205;

// The real toolbar with two of its virtual calls counted, so a test can tell whether a redraw was
// asked for and can decide what opening a flyout reports.
class TestToolbar : public TKFToolbarPart {
public:
    explicit TestToolbar(bool active) : TKFToolbarPart(active) {}
    static TKRCountedPtr<TestToolbar> Make(bool active)
    {
        TKRCountedPtr<TestToolbar> t;
        // The new object goes straight into the counted pointer through its out wrapper, so no
        // test handles an owning raw pointer.
        TKRCountedPtrOut<TestToolbar>(&t).AdoptNew(new TestToolbar(active));
        return t;
    }
    void Invalidate() override
    {
        ++invalidations;
        TKFToolbarPart::Invalidate();
    }
    bool OpenToolFlyout(TTopTool* tool, const TKRPoint& point) override
    {
        ++flyouts;
        // The base call still runs for its effects, but its result is dropped: the caller gets
        // flyoutShows, which a test can set beforehand.
        TKFToolbarPart::OpenToolFlyout(tool, point);
        return flyoutShows;
    }
    int invalidations = 0;
    int flyouts = 0;
    bool flyoutShows = false;
};

// Counts top-level tools, so a flyout counts once however many items it holds. CountTools counts
// the items instead: kFlyoutBar has one group of size 3 but four tools.
std::vector<int32_t> GroupSizes(TKFToolbarPart* bar)
{
    std::vector<int32_t> sizes;
    for (uint32_t g = 0; g < bar->GetGroups().GetCount(); ++g)
        sizes.push_back(int32_t(bar->GetGroups()[g]->GetCount()));
    return sizes;
}

// Returns a borrowed pointer into the toolbar's own groups, with no range check here. Tests assert
// the group sizes first where a wrong count would make the index invalid.
TTopTool* ToolAt(TKFToolbarPart* bar, uint32_t group, uint32_t index)
{
    return (*bar->GetGroups()[group])[index];
}

TKRPoint SizeOf(TKFToolbarPart* bar)
{
    TKRPoint size(0, 0);
    bar->GetSize(size);
    return size;
}

// Builds one in-memory resource file for each test, holding the images, key names and toolbar
// records that the toolbars load by id. The file is a fixture member, so it outlives the toolbars
// local to a test body.
class Toolbar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), kTool, GreyImage(20, 20, 100));
        b.Add(FourCC("UImg"), kBigOver, GreyImage(24, 24, 200));
        b.Add(FourCC("UImg"), kSmall, GreyImage(10, 10, 100));
        b.Add(FourCC("UImg"), kInner, RawImage(20, 20, 4, [](int p, int x, int y) {
                  // The opaque square is half open: pixels 5 to 14 on both axes, which gives the
                  // bounds (5, 5, 15, 15) that the margin test expects.
                  const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
                  // Plane 3 carries the transparency, and here 0 is opaque and 255 is clear. The
                  // other three planes are a flat 80, so the shape comes from plane 3 alone.
                  return uint8_t(p == 3 ? (inside ? 0 : 255) : 80);
              }));
        b.Add(FourCC("UImg"), kBlack, GreyImage(20, 20, 0));
        b.Add(FourCC("UImg"), kNoShape, GreyImage(20, 20, 60));
        // The tip test reads "Space" from this list for a tool whose key is the space character.
        b.Add(FourCC("STR#"), KFKeyNamesStringList, KRStringListBytes({"Space", "Tab"}));
        b.Add(FourCC("TBAR"), kEmptyBar, Tbar("Empty", 0, {}));
        b.Add(FourCC("TBAR"), kGroupsBar,
              Tbar("Groups", 0,
                   {Mode(1, kTool), Marker(-1), Marker(-1), Mode(2, kTool), Mode(3, kTool)}));
        // The only tool inside the bracket uses an image that was never added, so the flyout
        // closes with nothing in it.
        b.Add(FourCC("TBAR"), kEmptyFlyoutBar,
              Tbar("Nothing", 0, {Marker(-2), Mode(5, kMissing), Marker(-3)}));
        b.Add(FourCC("TBAR"), kFlyoutBar,
              Tbar("Flyout", 0,
                   {Mode(1, kTool), Marker(-2), Mode(10, kTool), Mode(11, kTool), Marker(-3),
                    Mode(2, kTool)}));
        // The first entry fails to load and the second succeeds, which shows that one bad tool
        // does not stop the rest of the record. The second also sets every optional field: key,
        // click command and always enabled.
        b.Add(FourCC("TBAR"), kUnloadableBar,
              Tbar("Part", 1, {Mode(20, kMissing), {21, "Cut", 'x', 0x7F01, 1, 4, {kTool}}}));
        // Every kind once: 0 with its shadow flag and six ids, 3 with two, the others
        // one, 6 none.
        b.Add(FourCC("TBAR"), kKindsBar,
              Tbar("Kinds", 0,
                   {{30, "k0", 0, -1, 0, 0, {1, kTool, 0, 0, 0, 0, 0}},
                    {31, "k1", 0, -1, 0, 1, {kTool}},
                    {32, "k2", 0, -1, 0, 2, {kTool}},
                    {33, "k3", 0, -1, 0, 3, {1, kTool, kBigOver}},
                    {34, "k4", 0, -1, 0, 4, {kTool}},
                    {35, "k5", 0, -1, 0, 5, {kTool}},
                    {36, "k6", 0, -1, 0, 6, {}}}));
        // Opened last, once the builder holds every resource the tests ask for.
        fImages.Open(b);
    }
    // An inactive toolbar of kind-5 tools (no effects) of the image, in groups.
    TKRCountedPtr<TestToolbar> Plain(const std::vector<std::vector<int32_t>>& groups,
                                     bool compact = false, int16_t image = kTool)
    {
        TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
        // Set before the tools are added, so that they are laid out with the compact margins from
        // the start.
        bar->SetCompact(compact);
        // Six image slots, as for a kind 0 entry. The first is the normal image and the zeros mean
        // that no separate image is given.
        const int16_t ids[6] = {image, 0, 0, 0, 0, 0};
        for (const auto& group : groups) {
            for (int32_t c : group)
                bar->AddTool(c, 5, ids, 0, TKRString255(), -1, false, false, -1);
            // Every group is closed, the last one too. The trailing close does not leave an empty
            // group behind: {{1}, {2}} gives two groups, and a tool added between them later makes
            // three.
            bar->AddTool(KFToolCloseGroup, 0, ids, 0, TKRString255(), -1, false, false, -1);
        }
        return bar;
    }

    KRUIImageFile fImages;
};

// ---- loading

TEST_F(Toolbar, ARecordWithoutToolsLaysOutToNothingAlsoWhenCompact)
{
    for (bool compact : {false, true}) {
        TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
        bar->SetCompact(compact);
        // A size other than zero to begin with, so that the zero size checked below proves the
        // load laid the bar out rather than left it untouched.
        bar->SetSize(TKRPoint(40, 40), false, false);
        bar->LoadTools(kEmptyBar);
        EXPECT_EQ(SizeOf(bar), TKRPoint(0, 0)) << compact;
        EXPECT_EQ(bar->CountTools(), 0);
        EXPECT_EQ(std::string(bar->GetTitle().GetCString()), "Empty");
    }
}

TEST_F(Toolbar, MarkersMakeGroupsAndFlyoutsButNoEmptyOnes)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    bar->LoadTools(kGroupsBar);
    // Tool 1 is followed by two closing markers and then by tools 2 and 3. The second marker finds
    // nothing to close, so the sizes are 1 and 2, not 1, 0 and 2.
    EXPECT_EQ(GroupSizes(bar), std::vector<int32_t>({1, 2})) << "-1 -1 makes one boundary";

    TKRCountedPtr<TestToolbar> empty = TestToolbar::Make(false);
    empty->LoadTools(kEmptyFlyoutBar);
    // One group remains even with no tools, so the result is a single 0 and not an empty list.
    // Code that walks the groups must accept a group of size zero.
    EXPECT_EQ(GroupSizes(empty), std::vector<int32_t>({0})) << "the bracket leaves no tool";
    EXPECT_EQ(empty->CountTools(), 0);

    TKRCountedPtr<TestToolbar> flyout = TestToolbar::Make(false);
    flyout->LoadTools(kFlyoutBar);
    ASSERT_EQ(GroupSizes(flyout), std::vector<int32_t>({3}));
    TTopTool* multi = ToolAt(flyout, 0, 1);
    EXPECT_TRUE(multi->HasItemList());
    EXPECT_EQ(multi->CountItems(), 2);
    EXPECT_EQ(multi->GetCommand(), 10) << "the first item is current";
    EXPECT_EQ(ToolAt(flyout, 0, 2)->GetCommand(), 2) << "-3 closes the flyout";
    // Tool 1, flyout items 10 and 11, and tool 2 make four, while the group above counts the
    // flyout as one and reports 3.
    EXPECT_EQ(flyout->CountTools(), 4);
}

TEST_F(Toolbar, IdsZeroAndCafeLoadNothingButLayOut)
{
    // Three ways to have no record: zero, the reserved id, and an ordinary id that was never
    // added. They must end in the same state.
    for (int16_t id : {int16_t(0), KFNoToolbarRecord, int16_t(4321)}) {
        TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
        bar->SetSize(TKRPoint(40, 40), false, false);
        // Cleared after SetSize, which may invalidate as well, so that the check below counts the
        // load alone.
        bar->invalidations = 0;
        bar->LoadTools(id);
        EXPECT_EQ(bar->CountTools(), 0) << id;
        EXPECT_EQ(SizeOf(bar), TKRPoint(0, 0)) << id << ": laid out";
        EXPECT_GT(bar->invalidations, 0) << id;
    }
}

TEST_F(Toolbar, AnUnloadableNormalImageLeavesTheToolAndItsCommandOut)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    TToolCommandList list;
    // The list is filled with the commands of the tools that really got in, so callers can rely on
    // each listed command having a tool.
    bar->LoadToolsFromResource(kUnloadableBar, &list);
    ASSERT_EQ(GroupSizes(bar), std::vector<int32_t>({1}));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_FALSE(list.Contains(20));
    EXPECT_TRUE(list.Contains(21));
    EXPECT_EQ(list.GetDefault(), 21) << "the first always-enabled tool that was added";
    EXPECT_EQ(bar->GetRows(), 1);
    // The record's fields: key lower case stored upper case, click command, always.
    const TToolItem* item = ToolAt(bar, 0, 0)->GetCurrentItem();
    // The record holds 'x'. Folding to one case at load means that tips and key lookups work from
    // the upper-case letter.
    EXPECT_EQ(item->key, 'X');
    EXPECT_EQ(item->clickCommand, 0x7F01);
    EXPECT_TRUE(item->alwaysEnabled);
    EXPECT_EQ(bar->GetSelectedCommand(), 21) << "inactive: the first always-enabled tool";
}

TEST_F(Toolbar, EveryKindReadsItsOwnValues)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    bar->LoadTools(kKindsBar);
    // Seven entries, six tools: kinds 0 to 5 arrive in record order, so the index in the group
    // equals the kind and the loop below can compare the two.
    ASSERT_EQ(GroupSizes(bar), std::vector<int32_t>({6})) << "kind 6 has no image";
    for (int k = 0; k < 6; ++k) {
        const TToolItem* item = ToolAt(bar, 0, uint32_t(k))->GetCurrentItem();
        EXPECT_EQ(item->style, k);
        EXPECT_EQ(item->normal.GetImageID(), kTool) << k;
    }
    // Its tail is {1, kTool, 0, 0, 0, 0, 0}: the shadow flag, then six ids with the normal image
    // first. The checks show that a zero id does not mean no effect, since the pressed glow and
    // mouse-over look exist all the same.
    const TToolItem* k0 = ToolAt(bar, 0, 0)->GetCurrentItem();
    EXPECT_TRUE(k0->shadow.HasImage()) << "kind 0's shadow flag";
    EXPECT_TRUE(k0->pressedGlow.HasImage());
    EXPECT_TRUE(k0->mouseOver.HasImage()) << "made from the normal image";
    // Its tail is {1, kTool, kBigOver}. The mouse-over id is given here, so that image is used as
    // it is instead of one made from the normal image.
    const TToolItem* k3 = ToolAt(bar, 0, 3)->GetCurrentItem();
    EXPECT_EQ(k3->mouseOver.GetImageID(), kBigOver) << "kind 3's second image";
    EXPECT_TRUE(k3->shadow.HasImage());
    EXPECT_EQ(ToolAt(bar, 0, 5)->GetCurrentItem()->normal.GetMode(), 10u);
    const TToolItem* k2 = ToolAt(bar, 0, 2)->GetCurrentItem();
    EXPECT_TRUE(k2->shadow.HasImage() && k2->mouseOverGlow.HasImage()) << "the oval's effects";
}

TEST_F(Toolbar, AToolAddedBeforeACommandOpensItsGroupThere)
{
    TKRCountedPtr<TestToolbar> bar = Plain({{1}, {2}});
    const int16_t ids[6] = {kTool, 0, 0, 0, 0, 0};
    TKRString255 name;
    name.SetCString("Three");
    // The last argument names the command to insert before, where -1 appends. The new tool does
    // not join the group of command 2: the groups become {1}, {3}, {2}, so command 2 moves from
    // group 1 to group 2.
    bar->AddTool(3, 5, ids, 0, name, -1, false, false, 2);
    ASSERT_EQ(GroupSizes(bar), std::vector<int32_t>({1, 1, 1}));
    EXPECT_EQ(ToolAt(bar, 1, 0)->GetCommand(), 3);
    EXPECT_EQ(bar->FindGroupOfCommand(2), 2);
    EXPECT_EQ(bar->FindGroupOfCommand(99), -1);
    EXPECT_EQ(bar->GetFirstToolCommand(), 1);

    TKRString255 read;
    int32_t click = 0;
    ASSERT_TRUE(bar->GetToolName(3, read, click));
    EXPECT_EQ(std::string(read.GetCString()), "Three");
    EXPECT_EQ(click, -1);
    TKRString255 renamed;
    renamed.SetCString("Tres");
    // The name belongs to the tool already in the bar, so renaming needs no reload. An unknown
    // command makes GetToolName return false.
    EXPECT_TRUE(bar->SetToolName(3, renamed));
    ASSERT_TRUE(bar->GetToolName(3, read, click));
    EXPECT_EQ(std::string(read.GetCString()), "Tres");
    EXPECT_FALSE(bar->GetToolName(99, read, click));

    // The selection is the value, read and written without redrawing.
    bar->invalidations = 0;
    const int32_t in32 = 3;
    // Written as 32 bits and read back as 16 to show that the value is converted to the type the
    // caller names, not copied byte for byte.
    bar->SetValue(&in32, KFValueTypeInt32, true, true);
    int16_t in16 = 0;
    bar->GetValue(&in16, KFValueTypeInt16);
    EXPECT_EQ(in16, 3);
    EXPECT_EQ(bar->invalidations, 0);

    // Swapping the orientation lays the bar out the other way.
    bar->SwapOrientation();
    EXPECT_EQ(bar->GetColumns(), 1);
    // Three tools of 20 and two gaps of 5 make 70 along the line and 20 across it. Swapping
    // exchanges the two numbers, and swapping again restores them.
    EXPECT_EQ(SizeOf(bar), TKRPoint(20, 70));
    bar->SwapOrientation();
    EXPECT_EQ(bar->GetColumns(), 0);
    EXPECT_EQ(SizeOf(bar), TKRPoint(70, 20));
    bar->RemoveAllTools();
    EXPECT_EQ(bar->CountTools(), 0);
    // Removing the tools resets the selection, which was 3, so that it does not name a command the
    // bar no longer has.
    EXPECT_EQ(bar->GetSelectedCommand(), 0);
}

// ---- layout

TEST_F(Toolbar, OneLineKeepsOneSpacingWithinAndAcrossGroups)
{
    struct Case {
        bool compact;
        bool editor;
        std::vector<int32_t> lefts;
        TKRPoint size;
    };
    // Plain bars step by 25 (20 + 5); compact ones start at 12 and step by 23 (20 + 3). An editor
    // build widens the gap between groups to 15, so the third tool moves from 50 to 60, or from 58
    // to 70. The compact width is the last right edge plus 12 again: 78 + 12 = 90.
    const Case cases[] = {
        {false, false, {0, 25, 50}, TKRPoint(70, 20)},
        {true, false, {12, 35, 58}, TKRPoint(90, 26)},
        {false, true, {0, 25, 60}, TKRPoint(80, 20)},
        {true, true, {12, 35, 70}, TKRPoint(102, 26)},
    };
    for (const Case& c : cases) {
        // Declared ahead of the bar and alive to the end of the pass, so both the layout and the
        // size query see the same kind of build.
        KFScopedEditorBuild build(c.editor);
        TKRCountedPtr<TestToolbar> bar = Plain({{1, 2}, {3}}, c.compact);
        const std::vector<TTopTool*> tools = {ToolAt(bar, 0, 0), ToolAt(bar, 0, 1),
                                              ToolAt(bar, 1, 0)};
        for (size_t i = 0; i < tools.size(); ++i) {
            EXPECT_EQ(tools[i]->frame.left, c.lefts[i]) << c.compact << c.editor << " " << i;
            EXPECT_EQ(tools[i]->frame.right - tools[i]->frame.left, 20);
        }
        EXPECT_EQ(SizeOf(bar), c.size) << c.compact << c.editor;
    }
}

TEST_F(Toolbar, TwoRowsStaggerByHalfAToolAcrossGroups)
{
    TKRCountedPtr<TestToolbar> bar = Plain({{1, 2}, {3}});
    // The value acts as a switch for the staggered layout: 0 keeps one line and 1 gives two. The
    // second tool's left of 15 is half a tool plus the spacing, 10 + 5, and it overlaps the first
    // tool's columns because it sits in the other row.
    bar->SetRows(1);
    // Height 2 x 20: the quarter line at 10, three quarters at 30, tools centred on them.
    const TKRRect expected[3] = {TKRRect(0, 0, 20, 20), TKRRect(15, 20, 35, 40),
                                 TKRRect(35, 0, 55, 20)};
    const TTopTool* tools[3] = {ToolAt(bar, 0, 0), ToolAt(bar, 0, 1), ToolAt(bar, 1, 0)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tools[i]->frame, expected[i]) << i;

    // Rows stays at 1, so this turns the staggered layout on its side: the second tool's (15, 20)
    // becomes (20, 15). With rows at 0, the same call would give a single column, as the
    // orientation test above shows.
    bar->SetColumns(1);
    EXPECT_EQ(ToolAt(bar, 0, 1)->frame, TKRRect(20, 15, 40, 35)) << "vertical";
    EXPECT_EQ(ToolAt(bar, 1, 0)->frame, TKRRect(0, 35, 20, 55));
}

// ---- hits

TEST_F(Toolbar, OnlyABigMultiItemToolsCornerOpensItsPopUp)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    bar->LoadTools(kFlyoutBar);
    TTopTool* multi = ToolAt(bar, 0, 1);
    TTopTool* single = ToolAt(bar, 0, 0);
    struct Case {
        TTopTool* tool;
        bool corner;
    };
    for (const Case& c : {Case{multi, true}, Case{single, false}}) {
        // Right and bottom lie outside the frame, so three back from both is well within the tool
        // and close to its corner.
        const TKRPoint inCorner(c.tool->frame.right - 3, c.tool->frame.bottom - 3);
        bool hit = false;
        TKRCountedPtr<TTopTool> found;
        bar->HitTestTool(inCorner, found, true, &hit);
        EXPECT_EQ(found.Get(), c.tool);
        EXPECT_EQ(hit, c.corner);
    }

    // A small multi-item tool's corner is an ordinary click.
    TKRCountedPtr<TestToolbar> small = TestToolbar::Make(false);
    // The tool has two items like the one above but is 10 x 10 instead of 20 x 20, so its size is
    // the reason the corner does not count.
    const int16_t ids[6] = {kSmall, 0, 0, 0, 0, 0};
    small->AddTool(KFToolOpenFlyout, 0, ids, 0, TKRString255(), -1, false, false, -1);
    small->AddTool(7, 5, ids, 0, TKRString255(), -1, false, false, -1);
    small->AddTool(8, 5, ids, 0, TKRString255(), -1, false, false, -1);
    small->AddTool(KFToolCloseFlyout, 0, ids, 0, TKRString255(), -1, false, false, -1);
    TTopTool* tool = ToolAt(small, 0, 0);
    bool hit = false;
    TKRCountedPtr<TTopTool> found;
    small->HitTestTool(TKRPoint(tool->frame.right - 2, tool->frame.bottom - 2), found, true, &hit);
    EXPECT_EQ(found.Get(), tool);
    EXPECT_FALSE(hit);

    // Asking for the corner test needs somewhere to put the answer, so true with a null pointer
    // throws instead of being ignored. With false, null is accepted, as the next test does.
    EXPECT_THROW(
        bar->HitTestTool(TKRPoint(multi->frame.left, multi->frame.top), found, true, nullptr),
        TKRException);
}

// The frame covers the full 20 x 20 image, but a hit must also fall in the opaque bounds. Offset
// (1, 1) lies in the frame and outside (5, 5, 15, 15), so it finds nothing; offset (7, 7) finds
// the tool.
TEST_F(Toolbar, AnImageToolsTransparentMarginCatchesNothing)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    const int16_t ids[6] = {kInner, 0, 0, 0, 0, 0};
    bar->AddTool(1, 0, ids, 0, TKRString255(), -1, false, false, -1);
    TTopTool* tool = ToolAt(bar, 0, 0);
    EXPECT_EQ(tool->GetCurrentItem()->opaqueBounds, TKRRect(5, 5, 15, 15));
    const TKRRect& f = tool->frame;
    TKRCountedPtr<TTopTool> found;
    bar->HitTestTool(TKRPoint(f.left + 1, f.top + 1), found, false, nullptr);
    EXPECT_EQ(found.Get(), nullptr) << "margin";
    bar->HitTestTool(TKRPoint(f.left + 7, f.top + 7), found, false, nullptr);
    EXPECT_EQ(found.Get(), tool);
}

TEST_F(Toolbar, ControlOrAltClicksAreLeftToTheContainer)
{
    TKRCountedPtr<TestToolbar> bar = Plain({{1}});
    const TKRPoint inside(5, 5);
    for (int which = 0; which < 2; ++which) {
        TKRPlatformEvent event;
        (which ? event.modifiers.alt : event.modifiers.control) = 1;
        // Both flags start as true, so the two false results show that the toolbar clears them
        // itself and does not merely leave the pair alone.
        TKFFlagPair result(true, true);
        bar->HandleMouseDown(result, inside, &event);
        EXPECT_FALSE(result.IsHandled());
        EXPECT_FALSE(result.GetSecond());
        EXPECT_FALSE(bar->HasCursorAt(inside, &event));
    }
    TKRPlatformEvent plain;
    // The same point with no modifier does have a cursor, which ties the refusals above to the
    // modifier keys and not to the position.
    EXPECT_TRUE(bar->HasCursorAt(inside, &plain));
}

// ---- tips

TEST_F(Toolbar, TipsNameTheKeyAndTheSpaceKeysName)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    const int16_t ids[6] = {kTool, 0, 0, 0, 0, 0};
    TKRString255 brush;
    brush.SetCString("Brush");
    // The three tools differ in their key alone: a letter is shown in upper case, the space
    // character by its name from the string list, and 0 adds no brackets at all.
    bar->AddTool(1, 5, ids, 'b', brush, -1, false, false, -1);
    bar->AddTool(2, 5, ids, ' ', brush, -1, false, false, -1);
    bar->AddTool(3, 5, ids, 0, brush, -1, false, false, -1);
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(200, 100));
    window->Adopted()->visible = true;
    bar->SetParent(window);
    const char* expected[3] = {"Brush (B)", "Brush (Space)", "Brush"};
    for (uint32_t i = 0; i < 3; ++i) {
        TTopTool* tool = ToolAt(bar, 0, i);
        TKRString255 text;
        TKRPoint at(0, 0);
        const TKRPoint mouse(tool->frame.left + 3, tool->frame.top + 3);
        ASSERT_TRUE(bar->ShowHelp(text, at, mouse)) << i;
        EXPECT_EQ(std::string(text.GetCString()), expected[i]);
        // The tip hangs from the tool, not from the mouse: the pointer is 3 in from the left and
        // top, while the tip starts at the bottom edge and 10 from the left.
        EXPECT_EQ(at.y, tool->frame.bottom);
        EXPECT_EQ(at.x, tool->frame.left + 10);
    }
    TKRString255 text;
    TKRPoint at(0, 0);
    EXPECT_FALSE(bar->ShowHelp(text, at, TKRPoint(500, 5)));
    // The bar is taken out of the window before the window closes, so neither is left pointing at
    // the other.
    bar->SetParent(nullptr);
    window->Close();
}

// ---- messages to the chain

// Writes down the part messages that reach it; answers a part lookup with its part.
class ChainEnd : public TKFResponder {
public:
    static TKRCountedPtr<ChainEnd> Make()
    {
        TKRCountedPtr<ChainEnd> r;
        TKRCountedPtrOut<ChainEnd>(&r).AdoptNew(new ChainEnd);
        return r;
    }
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        // The lookup passes a record through the data value. Only the first id asked for is noted,
        // and the request is marked as handled even when there is no part to give, so it ends
        // here.
        if (code == KFPartMessageLookUpParts) {
            auto* locate = reinterpret_cast<KFPartLookupRecord*>(data);
            lookedUp.push_back((*locate->ids)[0]);
            if (answer)
                locate->found->Append(answer.Get());
            locate->handled = 1;
            return 1;
        }
        // The unlink message's data points at a value that lives for the call only.
        messages.push_back({code, code == KFPartMessageToolUnlinked
                                      ? intptr_t(*reinterpret_cast<const int32_t*>(data))
                                      : data});
        return 1;
    }
    std::vector<std::pair<uint32_t, intptr_t>> messages;
    std::vector<int32_t> lookedUp;
    TKRCountedPtr<TKFLeafPart> answer;
};

TEST_F(Toolbar, TheMouseOverToolIsReportedWhenItChangesAndWhenTheMouseLeaves)
{
    TKRCountedPtr<TestToolbar> bar = Plain({{1, 2}});
    TKRCountedPtr<ChainEnd> chain = ChainEnd::Make();
    bar->SetNextResponder(chain.Get());
    bar->SetToolsEnabled(true);
    TTopTool* first = ToolAt(bar, 0, 0);
    TTopTool* second = ToolAt(bar, 0, 1);
    // The tools span 0 to 20 and 25 to 45. Entering at 5 reports the first, 6 is the same tool and
    // sends nothing, 30 reports the second, 22 falls in the gap and reports 0, and leaving sends
    // the other message.
    bar->MouseEntered(TKRPoint(5, 5), nullptr);
    bar->MouseMoved(TKRPoint(6, 6), nullptr);
    bar->MouseMoved(TKRPoint(30, 5), nullptr);
    bar->MouseMoved(TKRPoint(22, 5), nullptr);
    bar->MouseExited(nullptr);
    using Message = std::pair<uint32_t, intptr_t>;
    const auto tool = [](TTopTool* t) { return reinterpret_cast<intptr_t>(t); };
    EXPECT_EQ(chain->messages, std::vector<Message>({{KFPartMessageToolMouseOver, tool(first)},
                                                     {KFPartMessageToolMouseOver, tool(second)},
                                                     {KFPartMessageToolMouseOver, 0},
                                                     {KFPartMessageToolMouseLeft, tool(first)}}))
        << "the gap between the tools is no tool; the selected tool goes with the leaving";
    EXPECT_EQ(bar->GetMouseOverTool(), nullptr);
    // The chain is declared after the bar and is released first, so the bar is unlinked from it
    // before either goes away.
    bar->SetNextResponder(nullptr);
}

TEST_F(Toolbar, TheRecipientIsLookedUpByItsIdAndAReplacedLinkIsTold)
{
    TKRCountedPtr<TestToolbar> bar = Plain({{1}});
    TKRCountedPtr<ChainEnd> chain = ChainEnd::Make();
    bar->SetNextResponder(chain.Get());
    TKRCountedPtr<TKFLeafPart> target;
    TKFLeafPart::Create(target);
    target->SetPartID(int32_t(KFCode("Paln")));
    chain->answer = target;

    EXPECT_EQ(bar->GetToolRecipient(), nullptr) << "no id: nothing asked";
    EXPECT_TRUE(chain->lookedUp.empty());
    bar->SetToolRecipientID(KFCode("Paln"));
    // The first call sends the lookup up the chain and keeps the part it gets; the second is
    // answered from that link, which is why one lookup is recorded for two calls.
    EXPECT_EQ(bar->GetToolRecipient(), target->AsInterface());
    EXPECT_EQ(bar->GetToolRecipient(), target->AsInterface());
    EXPECT_EQ(chain->lookedUp, std::vector<int32_t>({int32_t(KFCode("Paln"))})) << "once";

    // The old link hears 29 with 0 (the recipient) or 1 (the drag source).
    TKRCountedPtr<ChainEnd> old = ChainEnd::Make();
    // One responder stands in both places, so the data value is what tells the two unlink messages
    // apart. They arrive in the order the links are cleared.
    bar->SetFirstLinkedPart(old.Get());
    bar->SetSecondLinkedPart(old.Get());
    bar->SetFirstLinkedPart(nullptr);
    bar->SetSecondLinkedPart(nullptr);
    using Message = std::pair<uint32_t, intptr_t>;
    EXPECT_EQ(old->messages, std::vector<Message>(
                                 {{KFPartMessageToolUnlinked, 0}, {KFPartMessageToolUnlinked, 1}}));
    EXPECT_EQ(bar->GetSecondLinkedPart(), nullptr);
    bar->SetNextResponder(nullptr);
}

TEST_F(Toolbar, ABigMultiItemToolDrawsItsPopUpMark)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    bar->LoadTools(kFlyoutBar);
    bar->SetToolsEnabled(true);
    KRMemoryOffscreen target(200, 60);
    TKRCountedPtr<TKRGraphicContext> context;
    KRMakeGraphicContext(&target, &context);
    // The cast relies on the memory offscreen's context being the recording one, which keeps each
    // drawing call as text that can be counted and searched.
    auto* recording = static_cast<KRRecordingContext*>(context.Get());
    bar->DrawContent(context, TKRRect(0, 0, 200, 60));
    const TTopTool* multi = ToolAt(bar, 0, 1);
    const TKRRect& f = multi->frame;
    // Each of the four passes ends with it, so the last lies over the image.
    ASSERT_EQ(recording->Count("FramePolygon"), 4) << "only the multi-item tool";
    // The point 5 in from the right and bottom edges, written as the recorder prints points.
    // Finding it in each polygon shows that the mark sits in the multi-item tool's corner, the
    // area the hit test treats as the pop-up.
    const std::string corner =
        "(" + std::to_string(f.right - 5) + " " + std::to_string(f.bottom - 5) + ")";
    for (const std::string& mark : recording->CallsNamed("FramePolygon"))
        EXPECT_NE(mark.find(corner), std::string::npos) << mark;
    EXPECT_EQ(recording->Count("SetPenColor"), 4);
}

// ---- interfaces and tokens

TEST_F(Toolbar, QueryInterfaceAnswersBothInterfacesAndPassesTheRest)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    TKRCountedPtr<TestToolbar> other = TestToolbar::Make(false);
    // The slot starts out holding another toolbar, so the query has something to release. Both
    // counts are taken after this, with the slot's reference already in otherBefore.
    TKRCountedPtr<IKFToolbarPart> toolbar(static_cast<IKFToolbarPart*>(other.Get()));
    const uint32_t before = bar->GetRefCount();
    const uint32_t otherBefore = other->GetRefCount();
    EXPECT_EQ(bar->QueryInterface(g_KFToolbarPartInterfaceID, &toolbar), KRNoErr);
    EXPECT_EQ(toolbar->AsToolbarPart(), bar.Get());
    EXPECT_EQ(bar->GetRefCount(), before + 1);
    EXPECT_EQ(other->GetRefCount(), otherBefore - 1) << "what the slot held is released";

    TKRCountedPtr<IChangeListener> listener;
    EXPECT_EQ(bar->QueryInterface(g_KFChangeListenerInterfaceID, &listener), KRNoErr);
    // The cast is needed because the toolbar has several base classes, and the address of one base
    // can differ from that of the object.
    EXPECT_EQ(listener.Get(), static_cast<IChangeListener*>(bar.Get()));

    TKRCountedPtr<IKFPart> part;
    EXPECT_EQ(bar->QueryInterface(g_KFPartInterfaceID, &part), KRNoErr) << "the base's";
    EXPECT_NE(part.Get(), nullptr);
    const KRInterfaceId unknown = {{1, 2, 3, 4}};
    TKRCountedPtr<IKRUnknown> none;
    EXPECT_NE(bar->QueryInterface(unknown, &none), KRNoErr);
}

TEST_F(Toolbar, TheRegisteredClassMakesAnActiveToolbar)
{
    TKRCountedPtr<TKFLeafPart> made;
    // A toolbar made by class name starts active, unlike one read from a record with 'Glob 0',
    // which the token tests below find inactive.
    KFCreateDefaultPart(TKRString255("TKFToolbarPart"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), "TKFToolbarPart");
    auto* bar = static_cast<TKFToolbarPart*>(made.Get());
    EXPECT_TRUE(bar->IsActive());
    // The list is global to the process, so a count of 1 also depends on earlier tests having let
    // go of their active toolbars.
    ASSERT_EQ(g_KFActiveToolbars.GetCount(), 1u);
    EXPECT_EQ(g_KFActiveToolbars[0], bar);
    made->Disconnect();
    // Drops the test's reference, the last one, so the toolbar is destroyed here and takes itself
    // off the list.
    made = nullptr;
    EXPECT_EQ(g_KFActiveToolbars.GetCount(), 0u) << "destroyed: out of the list";
}

// The toolbar's tokens as the writer puts them after the image control's.
const char kDefaultTokens[] = "Chop 0\r\nHorL 1\r\nGlob 0\r\nCpkt 0\r\nTint 4294967295\r\n"
                              "Scal 1\r\nCCof 1\r\nTlRc ''''\r\nTBAR 0\r\n";

// Writes the tokens twice, once in full and once through the image control's own version, and cuts
// the second length off the front of the first. This holds as long as the toolbar writes its
// base's tokens first and unchanged.
std::string TokensAfterImageControl(TKFToolbarPart* bar)
{
    TKRstrstream out(KRTranscoderUTF8);
    bar->WriteTokens(out);
    const std::string all = WrittenText(out);
    TKRstrstream base(KRTranscoderUTF8);
    bar->TKFImageControlPart::WriteTokens(base);
    return all.substr(WrittenText(base).size());
}

TEST_F(Toolbar, TheDefaultTokensOmitTheDefaultsAndEndWithTheRecord)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    const std::string tokens = TokensAfterImageControl(bar);
    EXPECT_EQ(tokens, kDefaultTokens);

    // Read back: the same text, the defaults kept.
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFWrittenRecord(bar));
    ASSERT_NE(read.Get(), nullptr);
    auto* again = static_cast<TKFToolbarPart*>(read.Get());
    EXPECT_STREQ(again->GetClassName(), "TKFToolbarPart");
    EXPECT_EQ(TokensAfterImageControl(again), kDefaultTokens);
    // Spacing and auto size have no token in the default text, so these values come from the
    // defaults of the new object and not from the record.
    EXPECT_EQ(again->GetSpacing(), 5);
    EXPECT_TRUE(again->GetAutoSize());
    EXPECT_FALSE(again->IsActive());
}

TEST_F(Toolbar, ChangedValuesAreWrittenAndTheRecordLoadsLast)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    bar->SetAutoSize(false);
    bar->SetSpacing(7);
    bar->SetRequireTarget(true);
    bar->SetCompact(true);
    bar->SetColumns(1);
    bar->SetToolRecipientID(KFCode("Rcpt"));
    bar->SetFirstImageFactor(0.5f);
    const std::string record = KFWrittenRecord(bar);
    std::string withTools = record;
    const std::string tbar = "TBAR 0\r\n";
    const size_t at = withTools.find(tbar);
    ASSERT_NE(at, std::string::npos) << record;
    // The record is edited as text, so the reader meets a toolbar id and an active flag that the
    // written bar never had. The bar itself keeps 0 for both, as the tokens checked below show.
    withTools.replace(at, tbar.size(), "TBAR " + std::to_string(kGroupsBar) + "\r\n");
    const size_t glob = withTools.find("Glob 0\r\n");
    ASSERT_NE(glob, std::string::npos);
    withTools.replace(glob, 8, "Glob 1\r\n");
    const std::string tokens = TokensAfterImageControl(bar);
    // Three tokens appear that the default text lacks: ASTb for auto size, SpSz for spacing and
    // RAct for requiring a target. HorL turns to 0 because one column means a vertical bar.
    EXPECT_EQ(tokens, "Chop 0\r\nASTb 0\r\nHorL 0\r\nGlob 0\r\nCpkt 1\r\nTint 4294967295\r\n"
                      "Scal 0.5\r\nCCof 1\r\nTlRc Rcpt\r\nSpSz 7\r\nRAct 1\r\nTBAR 0\r\n");

    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(withTools);
    ASSERT_NE(read.Get(), nullptr);
    auto* again = static_cast<TKFToolbarPart*>(read.Get());
    EXPECT_EQ(again->GetRecordID(), kGroupsBar);
    // The groups match those of a direct load of the same record, so reading the TBAR token loads
    // the tools and does not just store the id.
    EXPECT_EQ(GroupSizes(again), std::vector<int32_t>({1, 2}));
    EXPECT_TRUE(again->IsCompact()) << "read before the tools";
    EXPECT_EQ(again->GetColumns(), 1);
    EXPECT_EQ(again->GetSpacing(), 7);
    EXPECT_EQ(again->GetRecipientID(), KFCode("Rcpt"));
    EXPECT_FALSE(again->GetAutoSize());
    EXPECT_TRUE(again->IsActive()) << "'Glob' goes through SetActive";
    ASSERT_EQ(g_KFActiveToolbars.GetCount(), 1u);
    EXPECT_EQ(g_KFActiveToolbars[0], again);
    again->Disconnect();
}

} // namespace kftoolbarparttest
