// The tab part: its tokens in the node part's block, what reading leaves alone, the
// layouts of named and icon tabs, the strip's side, tabs loaded from 'TABS' resources
// with their pages, switching, removing, resizing, the keys and the page look-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFTabTestSupport.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartRegistry.h"
#include "support/StreamTestSupport.h"

namespace kftabparttest {

using namespace kftabs;

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

std::string Tokens(TKFTabPart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    part->WriteTokens(out);
    return WrittenText(out);
}

std::string NodeTokens(TKFTabPart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    // The qualified call leaves out the tab part's own version, so this is just the node part's
    // share. The tests take it as the start of Tokens and compare what follows.
    part->TKFNodePart::WriteTokens(out);
    return WrittenText(out);
}

// A tab part read from a record of its own block's tokens, with a tab area and a host
// as its children.
std::string TreeRecord(const std::string& tokens)
{
    const std::string area =
        KFPartRecord("TKFTabArea", "Node {\r\nPIDT " + std::to_string(KFTabAreaID) +
                                       "\r\nPSzT 400,20\r\nCInN 1\r\n}\r\n");
    const std::string host =
        KFPartRecord("TKFNodePart", "Node {\r\nPIDT " + std::to_string(KFTabHostID) +
                                        "\r\nPPsT 0,20\r\nPSzT 400,280\r\nCInN 1\r\n}\r\n");
    return KFPartRecord("TKFTabPart", "Node {\r\nPSzT 400,300\r\nChld {\r\n" + area +
                                          "}\r\nChld {\r\n" + host + "}\r\nCInN 1\r\n" + tokens +
                                          "}\r\n");
}

TKRCountedPtr<TKFTabPart> ReadTabPart(const std::string& record)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
    EXPECT_TRUE(part);
    // A record of another class gives null here through the cast, and EXPECT does not stop the
    // test, so callers assert the result before they use it.
    return TKRCountedPtr<TKFTabPart>(dynamic_cast<TKFTabPart*>(part.Get()));
}

// ---- a new part and its tokens

TEST_F(TabTest, ANewPartHasItsDefaultsAndIsRegistered)
{
    TKRCountedPtr<TKFTabPart> part;
    TKFTabPart::Create(part);
    EXPECT_STREQ(part->GetClassName(), "TKFTabPart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("Node"));
    EXPECT_EQ(part->GetTabsID(), 0);
    // The code '****' is the id for no tab, the same value as KFNoTab. As a number it is
    // 0x2A2A2A2A, or 707406378, the 'Page' value of a new part in the token tests.
    EXPECT_EQ(part->GetCurrentTab(), KFCode("****"));
    EXPECT_EQ(part->GetTabCount(), 0);
    EXPECT_FALSE(part->GetKeyboardSwitching());
    EXPECT_FALSE(part->HasIconTabs());
    EXPECT_FALSE(part->GetNameBesideIcons());
    EXPECT_EQ(part->GetMinimumTabWidth(), 50);
    EXPECT_EQ(part->GetTabSide(), 0);
    EXPECT_EQ(part->GetHostID(), KFCode("Host"));
    EXPECT_EQ(part->GetTabAreaID(), KFCode("TabA"));
    EXPECT_EQ(part->GetHost(), nullptr);
    EXPECT_EQ(part->GetTabArea(), nullptr);
    EXPECT_FALSE(part->GetFitWidth());
    EXPECT_FALSE(part->GetFitHeight());
    EXPECT_FALSE(part->ErasesBackground());

    // The name part: style 7, centred, in no tree yet.
    TKFStaticTextPart* name = part->GetNamePart();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetPartInfo().textStyle.GetStandardStyle(), 7);
    EXPECT_EQ(name->GetJustification(), 1u);
    EXPECT_EQ(name->GetParentLeafPtr(), nullptr);

    // Counted as the part; the interface leads back to it.
    IKFTabPart* side = part;
    // AddRef and Release through the interface must move the part's own counter; a separate one
    // would let the part be deleted while the interface is still held.
    const uint32_t count = part->GetRefCount();
    EXPECT_EQ(side->AddRef(), count + 1);
    EXPECT_EQ(side->Release(), count);
    EXPECT_EQ(side->GetPart(), part->AsPart());

    // Records name the class of a part, so both classes must be creatable by name for a written
    // tab part to be read again.
    for (const char* name : {"TKFTabPart", "TKFTabArea"}) {
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRString255(name), 0, &made, true);
        ASSERT_TRUE(made) << name;
        EXPECT_STREQ(made->GetClassName(), name);
    }
    TKRCountedPtr<TKFLeafPart> area;
    KFCreateDefaultPart(TKRString255("TKFTabArea"), 0, &area, true);
    EXPECT_NE(dynamic_cast<TKFTabArea*>(area.Get()), nullptr);
    EXPECT_FALSE(area->ErasesBackground());
    EXPECT_EQ(area->GetPartInfo().cursorID, -1);
}

TEST_F(TabTest, GoldenTokensFollowTheNodePartsInItsBlock)
{
    TKRCountedPtr<TKFTabPart> part;
    TKFTabPart::Create(part);
    const std::string node = NodeTokens(part);
    EXPECT_EQ(Tokens(part), node + "icoT 0\r\nalNI 0\r\nTABS 0\r\nTabA 0\r\nPage 707406378\r\n");

    // 'FitH' once a flag is set; the point is (width, height).
    const struct {
        bool width, height;
        const char* fit;
    } fits[] = {
        {true, false, "FitH 1,0\r\n"}, {false, true, "FitH 0,1\r\n"}, {true, true, "FitH 1,1\r\n"}};
    for (const auto& f : fits) {
        part->SetFitToHost(f.width, f.height);
        EXPECT_EQ(Tokens(part),
                  node + "icoT 0\r\nalNI 0\r\nTABS 0\r\nTabA 0\r\nPage 707406378\r\n" + f.fit);
    }

    // The record names the class and keeps the node part's section.
    part->SetFitToHost(false, false);
    EXPECT_EQ(KFWrittenRecord(part),
              KFPartRecord("TKFTabPart", "Node {\r\n" + Tokens(part) + "}\r\n"));
}

TEST_F(TabTest, TokensReadBackAsWrittenWithNegativeValuesWrittenUnsigned)
{
    // The tokens go in, the fields in the middle are what the part must answer, and the last
    // string is what it writes after the node part's tokens. A token left out of the input comes
    // back with its default, as 'icoT 0' does in the first row.
    const struct {
        const char* tokens;
        int16_t tabsID;
        int32_t side;
        int32_t page;
        bool icons, beside, fitWidth, fitHeight;
        const char* written;
    } cases[] = {
        {"TABS -200\r\n", -200, 0, KFNoTab, false, false, false, false,
         "icoT 0\r\nalNI 0\r\nTABS 4294967096\r\nTabA 0\r\nPage 707406378\r\n"},
        {"icoT 1\r\nalNI 1\r\nTABS 300\r\nTabA 2\r\nPage 3\r\nFitH 1,0\r\n", 300, 2, 3, true, true,
         true, false, "icoT 1\r\nalNI 1\r\nTABS 300\r\nTabA 2\r\nPage 3\r\nFitH 1,0\r\n"},
        // Any non-zero coordinate of 'FitH' is a set flag; 'TabA' -1 comes back as -1.
        {"FitH 0,7\r\nTabA -1\r\nPage -5\r\n", 0, -1, -5, false, false, false, true,
         "icoT 0\r\nalNI 0\r\nTABS 0\r\nTabA 4294967295\r\nPage -5\r\nFitH 0,1\r\n"},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TKFTabPart> part = ReadTabPart(TreeRecord(c.tokens));
        ASSERT_TRUE(part) << c.tokens;
        EXPECT_EQ(part->GetTabsID(), c.tabsID) << c.tokens;
        EXPECT_EQ(part->GetTabSide(), c.side) << c.tokens;
        EXPECT_EQ(part->GetCurrentTab(), c.page) << c.tokens;
        EXPECT_EQ(part->HasIconTabs(), c.icons) << c.tokens;
        EXPECT_EQ(part->GetNameBesideIcons(), c.beside) << c.tokens;
        EXPECT_EQ(part->GetFitWidth(), c.fitWidth) << c.tokens;
        EXPECT_EQ(part->GetFitHeight(), c.fitHeight) << c.tokens;
        const std::string tokens = Tokens(part);
        EXPECT_EQ(tokens.substr(NodeTokens(part).size()), c.written) << c.tokens;
        // Written and read again, the same part.
        TKRCountedPtr<TKFTabPart> again = ReadTabPart(KFWrittenRecord(part));
        ASSERT_TRUE(again);
        // The unsigned form must lead back to the negative number: 4294967096 is 2 to the 32nd
        // less 200, and its low 16 bits are -200 again. 'Page' is the exception and is written
        // signed, as -5.
        EXPECT_EQ(again->GetTabsID(), c.tabsID) << c.tokens;
        EXPECT_EQ(again->GetTabSide(), c.side) << c.tokens;
        EXPECT_EQ(KFWrittenRecord(again), KFWrittenRecord(part)) << c.tokens;
        part->Close();
        again->Close();
    }
}

TEST_F(TabTest, ReadingFindsTheHostAndTheAreaButLoadsNoTabAndLaysNothingOut)
{
    // The resources it names exist, and still nothing is loaded or placed.
    TKRCountedPtr<TKFTabPart> part =
        ReadTabPart(TreeRecord("icoT 1\r\nTABS 300\r\nTabA 2\r\nPage 1\r\n"));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetTabCount(), 0);
    ASSERT_NE(part->GetHost(), nullptr);
    EXPECT_EQ(part->GetHost()->GetPartID(), KFTabHostID);
    ASSERT_NE(part->GetTabArea(), nullptr);
    EXPECT_EQ(part->GetTabArea()->GetPartID(), KFTabAreaID);
    EXPECT_EQ(part->GetTabArea()->GetTabPart(), part.Get());
    // With 'TabA 2' the strip would belong at the left, at (0, 0, 20, 300). Reading stores the
    // side alone; SetTabSide is the call that moves the strip and the host.
    EXPECT_EQ(Bounds(part->GetTabArea()), TKRRect(0, 0, 400, 20)) << "the strip stays on top";
    EXPECT_EQ(Bounds(part->GetHost()), TKRRect(0, 20, 400, 300));
    EXPECT_EQ(static_cast<TKFNodePart*>(part->GetHost())->GetChildCount(), 0)
        << "no page joins the host";
    EXPECT_EQ(part->GetNamePart()->GetParentLeafPtr(), nullptr) << "the name part stays out";
    part->Close();

    // The host and the area are found below other parts too; a part of the area's ID
    // that is no tab area is not taken for one.
    const std::string wrapped = KFPartRecord(
        "TKFTabPart",
        "Node {\r\nPSzT 400,300\r\nChld {\r\n" +
            KFPartRecord("TKFNodePart",
                         "Node {\r\nChld {\r\n" +
                             KFPartRecord("TKFNodePart", "Node {\r\nPIDT " +
                                                             std::to_string(KFTabHostID) +
                                                             "\r\nCInN 1\r\n}\r\n") +
                             "}\r\nCInN 1\r\n}\r\n") +
            "}\r\nChld {\r\n" +
            KFPartRecord("TKFNodePart",
                         "Node {\r\nPIDT " + std::to_string(KFTabAreaID) + "\r\nCInN 1\r\n}\r\n") +
            "}\r\nCInN 1\r\n}\r\n");
    // Here the host sits inside another node, and a plain node carries the area's ID. The search
    // for the host goes down past the direct children, while the area must also be of the right
    // class, so GetTabArea stays null.
    TKRCountedPtr<TKFTabPart> deep = ReadTabPart(wrapped);
    ASSERT_TRUE(deep);
    ASSERT_NE(deep->GetHost(), nullptr);
    EXPECT_EQ(deep->GetHost()->GetPartID(), KFTabHostID);
    EXPECT_NE(deep->GetHost()->GetParentLeafPtr(), deep.Get());
    EXPECT_EQ(deep->GetTabArea(), nullptr);
    deep->Close();
}

// ---- layouts

TEST_F(TabTest, NamedTabsShareTheStripByTheWidthsOfTheirNames)
{
    // The widest name sets one width for all tabs: ten pixels a character plus 11, at least 50. A
    // tab starts one such width after the last and is six pixels longer, so neighbours overlap.
    // For "abcdefgh" that is 80 + 11 = 91, with starts at 0, 91 and 182 and a length of 97. In 250
    // pixels the last would end at 279, so the two overlaps are added, 250 + 12 = 262, and shared
    // out: 87 each, 81 apart, with the odd pixel going to the last.
    const struct {
        int32_t side;
        int32_t length;
        std::vector<std::string> names;
        std::vector<std::pair<int32_t, int32_t>> spans;
    } cases[] = {
        // 30, 80 and 40 pixels: 50, 91 and 51 wide, each 97 with the overlap.
        {0, 400, {"abc", "abcdefgh", "abcd"}, {{0, 97}, {91, 188}, {182, 279}}},
        // Too long together: 262 / 3 each, the last ending at the strip's end.
        {0, 250, {"abc", "abcdefgh", "abcd"}, {{0, 87}, {81, 168}, {162, 250}}},
        {2, 400, {"abc", "abcdefgh", "abcd"}, {{0, 97}, {91, 188}, {182, 279}}},
        {3, 250, {"abc", "abcdefgh", "abcd"}, {{0, 87}, {81, 168}, {162, 250}}},
        // Short names take the minimum width of 50.
        {0, 400, {"a", "b"}, {{0, 56}, {50, 106}}},
        // A name is measured cut at 31 bytes: 310 + 11 + 6.
        {0, 1000, {std::string(40, 'x')}, {{0, 327}}},
    };
    for (const auto& c : cases) {
        // Square, so that the strip is as long as the case says whether it lies across or down the
        // part.
        TKRCountedPtr<HookedTabPart> part = MakeTabPart(TKRRect(0, 0, c.length, c.length));
        owner->AddChild(part);
        tabs = part;
        if (c.side != 0)
            part->SetTabSide(c.side);
        AddNamed(c.names);
        const bool vertical = c.side >= 2;
        ASSERT_EQ(part->GetTabCount(), static_cast<int32_t>(c.spans.size()));
        for (size_t i = 0; i < c.spans.size(); ++i) {
            const auto& s = c.spans[i];
            const TKRRect expected =
                vertical ? TKRRect(0, s.first, 20, s.second) : TKRRect(s.first, 0, s.second, 20);
            EXPECT_EQ(R(TabRect(static_cast<int32_t>(i))), R(expected))
                << "side " << c.side << ", " << c.length << ", tab " << i;
            // The artwork of the side.
            KFTabRecord* tab = part->GetTabAt(static_cast<uint32_t>(i));
            ASSERT_NE(tab->GetSelectedImage(), nullptr);
            ASSERT_NE(tab->GetNormalImage(), nullptr);
            // The top has a pair of images of its own, and the other three sides share one.
            EXPECT_EQ(tab->GetSelectedImage()->GetResourceID(),
                      c.side == 0 ? KFTabSelectedBody : KFTabSideSelectedBody);
            EXPECT_EQ(tab->GetNormalImage()->GetResourceID(),
                      c.side == 0 ? KFTabNormalBody : KFTabSideNormalBody);
            TKRRect imageBounds;
            tab->GetNormalImage()->GetBounds(imageBounds);
            // The layout also moves the artwork: the image bounds must follow the tab's rectangle,
            // or the body would be drawn in the wrong place.
            EXPECT_EQ(R(imageBounds), R(expected));
        }
        part->Close();
    }
}

TEST_F(TabTest, IconTabsStandInARowWithTheNamePartBesideOrAcrossThem)
{
    // The first icon is 24 x 24 and decides the row; the second 30 x 20.
    const struct {
        int32_t side;
        bool beside;
        TKRRect first, second, name;
        bool downward;
    } cases[] = {
        {0, false, {6, 17, 30, 41}, {35, 17, 65, 41}, {0, 0, 60, 16}, false},
        {0, true, {6, 1, 30, 25}, {35, 1, 65, 25}, {70, 4, 130, 20}, false},
        {2, false, {17, 6, 41, 30}, {17, 35, 41, 55}, {0, 5, 16, 65}, true},
        {2, true, {1, 6, 25, 30}, {1, 35, 25, 55}, {4, 60, 20, 120}, true},
    };
    // Along the strip the first icon starts at 6, with 5 between neighbours: 30 + 5 = 35, then 65
    // + 5 = 70 for a name beside them. Across it the icons take the first one's 24, so the second,
    // 30 x 20, becomes 30 x 24 in a row and 24 x 20 in a column. A name across the strip takes 16,
    // which pushes the icons to 17. Its length of 60 fits the six characters of "abcdef".
    for (const auto& c : cases) {
        TKRCountedPtr<HookedTabPart> part = MakeTabPart(TKRRect(0, 0, 400, 300));
        owner->AddChild(part);
        part->SetNameBesideIcons(c.beside);
        part->SetTabSide(c.side);
        part->SetIconTabs(true);
        TKRCountedPtr<TKFLeafPart> page = Page(1, TKRPoint(10, 10));
        part->AddTab(page->AsPart(), TKRString15("ab"), kSquareIcon, true, true, false, false);
        part->AddTab(nullptr, TKRString15("abcdef"), kWideIcon, true, true, false, false);
        const std::string label = "side " + std::to_string(c.side) + (c.beside ? " beside" : "");
        EXPECT_EQ(R(part->GetTabAt(0)->GetRect()), R(c.first)) << label;
        EXPECT_EQ(R(part->GetTabAt(1)->GetRect()), R(c.second)) << label;
        TKFStaticTextPart* name = part->GetNamePart();
        EXPECT_EQ(name->GetParentLeafPtr(), part->GetTabArea()) << label;
        EXPECT_EQ(R(Bounds(name)), R(c.name)) << label;
        // Both start with the opposite of what is expected, so a flag that GetOrientation does not
        // write would fail the test.
        bool upward = true, downward = !c.downward;
        name->GetOrientation(upward, downward);
        EXPECT_FALSE(upward) << label;
        EXPECT_EQ(downward, c.downward) << label;
        // Icon tabs have no artwork of their own.
        EXPECT_EQ(part->GetTabAt(0)->GetSelectedImage(), nullptr) << label;
        EXPECT_EQ(part->GetTabAt(0)->GetNormalImage(), nullptr) << label;
        // Back to named tabs the name part leaves the area.
        part->SetIconTabs(false);
        EXPECT_EQ(name->GetParentLeafPtr(), nullptr) << label;
        EXPECT_NE(part->GetTabAt(0)->GetSelectedImage(), nullptr) << label;
        part->Close();
    }
}

TEST_F(TabTest, TheSideSplitsThePartIntoAStripAndTheHost)
{
    AddNamed({"abc", "abcd"});
    const struct {
        int32_t side;
        TKRRect strip, host;
    } cases[] = {
        {1, {0, 280, 400, 300}, {0, 0, 400, 280}},
        {2, {0, 0, 20, 300}, {20, 0, 400, 300}},
        {3, {380, 0, 400, 300}, {0, 0, 380, 300}},
        {0, {0, 0, 400, 20}, {0, 20, 400, 300}},
    };
    // The rows run on one part, so each split starts from the side before it. The strip is 20
    // thick at the bottom, left, right and top in turn, and the host gets the rest.
    for (const auto& c : cases) {
        tabs->SetTabSide(c.side);
        EXPECT_EQ(tabs->GetTabSide(), c.side);
        EXPECT_EQ(R(Bounds(Area())), R(c.strip)) << c.side;
        EXPECT_EQ(R(Bounds(Host())), R(c.host)) << c.side;
        // Laid out again, with the artwork of the new side even where the places are
        // the same (top and bottom).
        const bool vertical = c.side >= 2;
        EXPECT_EQ(R(TabRect(0)), R(vertical ? TKRRect(0, 0, 20, 57) : TKRRect(0, 0, 57, 20)));
        EXPECT_EQ(tabs->GetTabAt(0)->GetSelectedImage()->GetResourceID(),
                  c.side == 0 ? KFTabSelectedBody : KFTabSideSelectedBody)
            << c.side;
    }
    // A side outside 0 to 3 is kept, and moves nothing.
    tabs->SetTabSide(7);
    EXPECT_EQ(tabs->GetTabSide(), 7);
    EXPECT_EQ(R(Bounds(Area())), R(TKRRect(0, 0, 400, 20)));
}

// ---- tabs from a 'TABS' resource

TEST_F(TabTest, LoadTabsAppendsATabPerEntryEachPageHiddenInTheHost)
{
    // The resource has three entries, and the second names a page that does not exist. Its tab is
    // still added, enabled and laid out, just without a page.
    tabs->LoadTabs(kTabsID);
    EXPECT_EQ(tabs->GetTabsID(), kTabsID);
    ASSERT_EQ(tabs->GetTabCount(), 3);
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (int32_t i = 0; i < 3; ++i) {
        KFTabRecord* tab = tabs->GetTabAt(static_cast<uint32_t>(i));
        EXPECT_EQ(tab->GetID(), i + 1);
        EXPECT_STREQ(tab->GetName().GetCString(), names[i]);
        EXPECT_TRUE(tab->IsEnabled());
        // Once looked for, the page's node ID is replaced, also where nothing was found, so that
        // switching to the tab does not search again.
        EXPECT_EQ(tab->GetPageNodeID(), KFTabNoPageNode) << "looked for once";
    }
    EXPECT_EQ(tabs->GetTabAt(0)->GetIcon().GetImageID(), kSquareIcon);
    EXPECT_EQ(tabs->GetTabAt(1)->GetIcon().GetImageID(), kWideIcon);
    EXPECT_EQ(tabs->GetCurrentTab(), KFNoTab) << "loading makes no tab current";

    // Each page from its 'Node', the host's child, hidden, at least the host's size.
    TKFLeafPart* narrow = tabs->GetTabAt(0)->GetLoadedPage();
    TKFLeafPart* wide = tabs->GetTabAt(2)->GetLoadedPage();
    ASSERT_NE(narrow, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(tabs->GetTabAt(1)->GetLoadedPage(), nullptr) << "its 'Node' is missing";
    EXPECT_EQ(narrow->GetPartID(), kNarrowPageID);
    EXPECT_EQ(wide->GetPartID(), kWidePageID);
    for (TKFLeafPart* page : {narrow, wide}) {
        EXPECT_EQ(page->GetParentLeafPtr(), Host());
        EXPECT_FALSE(page->IsShown());
    }
    EXPECT_EQ(Host()->GetChildCount(), 2);
    EXPECT_EQ(Size(narrow), TKRPoint(400, 280));
    // The host is 400 x 280. The wide page keeps its greater width of 600, as the host's size is a
    // lower limit.
    EXPECT_EQ(Size(wide), TKRPoint(600, 280));
    // Laid out as named tabs.
    EXPECT_EQ(R(TabRect(2)), R(TKRRect(122, 0, 189, 20)));

    // Switching to the tab without a page hides the shown one and shows nothing.
    tabs->SetCurrentTab(1);
    EXPECT_TRUE(narrow->IsShown());
    tabs->SetCurrentTab(2);
    EXPECT_FALSE(narrow->IsShown());
    EXPECT_EQ(tabs->GetCurrentTabPart(), nullptr);
    EXPECT_EQ(tabs->GetCurrentTab(), 2);
}

TEST_F(TabTest, LoadTabsKeepsTheTabsThereAndAMissingResourceAddsNone)
{
    tabs->LoadTabs(kMissingTabsID);
    EXPECT_EQ(tabs->GetTabCount(), 0);
    EXPECT_EQ(tabs->GetTabsID(), kMissingTabsID);

    tabs->LoadTabs(kTabsID);
    tabs->EnableTab(1, false);
    tabs->EnableTab(3, false);
    tabs->LoadTabs(kTabsID);
    // A second load adds to the list instead of replacing it. The new ids go on from 4 to 6, and
    // the host gets two more pages, as one entry in three has none.
    ASSERT_EQ(tabs->GetTabCount(), 6);
    EXPECT_STREQ(tabs->GetTabAt(3)->GetName().GetCString(), "Alpha");
    EXPECT_EQ(tabs->GetTabAt(5)->GetID(), 6);
    EXPECT_EQ(Host()->GetChildCount(), 4);
    // The entries' positions count from the first tab of the list: the older tabs at
    // those positions are enabled again.
    EXPECT_TRUE(tabs->IsTabEnabled(1));
    EXPECT_TRUE(tabs->IsTabEnabled(3));

    tabs->LoadTabs(kMissingTabsID);
    EXPECT_EQ(tabs->GetTabCount(), 6);
}

TEST_F(TabTest, MalformedTabsRecordsAreRefused)
{
    using namespace records;
    // A record is a 16-bit count, then for each entry a 16-bit node ID, a name after its length
    // byte and a 16-bit icon ID. The cases spoil this one point at a time: no bytes at all, a
    // count of 2 before one entry, a name of 40 with two bytes left, the last two bytes cut off,
    // and 0x8000, which is negative as a signed 16-bit number.
    const Bytes good = TabsRecord({{kNarrowPageNode, "Alpha", kSquareIcon}});
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"no count", Bytes{}},
        {"a count past the entries", Cat({BE16(2), Bytes(good.begin() + 2, good.end())})},
        {"a name past the end", Cat({BE16(1), BE16(401), Bytes{40, 'A', 'B'}})},
        {"no icon", Bytes(good.begin(), good.end() - 2)},
        {"a negative count", Cat({BE16(0x8000), Bytes(good.begin() + 2, good.end())})},
    };
    int16_t id = 700;
    ResourceFileBuilder b;
    for (const auto& c : cases)
        b.Add(::FourCC("TABS"), id++, c.bytes);
    images->Open(b, "malformed.rsrc");
    // The resources were numbered from 700 in the order of the cases, so the second loop has to
    // start there and step the id the same way.
    id = 700;
    for (const auto& c : cases) {
        const RaisedError raised = Raised([&] { tabs->LoadTabs(id); });
        EXPECT_EQ(raised.code, KRErrBadFormat) << c.what;
        // In the second case the first entry is whole and could have been added. The count of 0
        // shows that a bad record leaves no tab behind.
        EXPECT_EQ(tabs->GetTabCount(), 0) << c.what;
        ++id;
    }
}

// ---- switching

TEST_F(TabTest, SwitchingHidesTheOldPageShowsTheNewOneAndSendsMessage36)
{
    const std::vector<TKRCountedPtr<TKFLeafPart>> pages = AddNamed({"one", "two", "three"});
    for (const auto& page : pages) {
        EXPECT_FALSE(page->IsShown());
        EXPECT_EQ(page->GetParentLeafPtr(), Host());
    }
    tabs->SetCurrentTab(2);
    EXPECT_EQ(tabs->GetCurrentTab(), 2);
    EXPECT_TRUE(pages[1]->IsShown());
    EXPECT_TRUE(ResponderEnabled(pages[1]));
    EXPECT_EQ(tabs->GetCurrentTabPart(), pages[1]->AsPart());
    EXPECT_TRUE(tabs->GetTabAt(1)->IsSelected());
    EXPECT_STREQ(tabs->GetNamePart()->GetTitle().GetCString(), "two");
    EXPECT_EQ(owner->changes, std::vector<int32_t>{2});
    EXPECT_EQ(owner->senders, std::vector<TKFResponder*>{tabs->AsResponder()});
    EXPECT_EQ(tabs->log, std::vector<std::string>{"shown 2"});

    tabs->SetCurrentTab(3);
    EXPECT_FALSE(pages[1]->IsShown());
    EXPECT_FALSE(ResponderEnabled(pages[1]));
    EXPECT_FALSE(tabs->GetTabAt(1)->IsSelected());
    EXPECT_TRUE(pages[2]->IsShown());
    EXPECT_EQ(owner->changes, (std::vector<int32_t>{2, 3}));
    // The old page is hidden before the new one is shown, so there is no moment with two pages up.
    EXPECT_EQ(tabs->log, (std::vector<std::string>{"shown 2", "hidden 2", "shown 3"}));

    // The current tab again: nothing at all.
    window->invalidated.clear();
    tabs->SetCurrentTab(3);
    // Choosing the current tab again returns early with no hook, message or redraw, so callers may
    // set the tab without checking first.
    EXPECT_EQ(owner->changes.size(), 2u);
    EXPECT_EQ(tabs->log.size(), 3u);
    EXPECT_TRUE(window->invalidated.empty());

    // An unknown id: the old page hidden, nothing shown, and still the message.
    tabs->SetCurrentTab(9);
    EXPECT_EQ(tabs->GetCurrentTab(), 9);
    EXPECT_FALSE(pages[2]->IsShown());
    for (const auto& page : pages)
        EXPECT_FALSE(page->IsShown());
    // The unknown id is kept as the current one, yet no tab answers to it, and the log ends with
    // the old page hidden because no shown call follows.
    EXPECT_EQ(tabs->GetCurrentTabPart(), nullptr);
    EXPECT_EQ(owner->changes, (std::vector<int32_t>{2, 3, 9}));
    EXPECT_EQ(tabs->log.back(), "hidden 3");
}

TEST_F(TabTest, APageTakesAtLeastTheHostsSizeAndExactlyItWhereFitIsSet)
{
    const struct {
        bool fitWidth, fitHeight;
        TKRPoint page, shown;
    } cases[] = {
        {false, false, {600, 100}, {600, 280}}, {true, false, {600, 100}, {400, 280}},
        {false, true, {600, 500}, {600, 280}},  {true, true, {600, 500}, {400, 280}},
        {false, false, {300, 400}, {400, 400}},
    };
    // The host is 400 x 280 here. Without a fit flag a dimension takes the larger of page and
    // host; with it, the host's: a page of 600 x 500 with just the height fitted becomes 600 x
    // 280. The size is checked on insertion and again after the switch, which must not change it.
    for (const auto& c : cases) {
        TKRCountedPtr<HookedTabPart> part = MakeTabPart(TKRRect(0, 0, 400, 300));
        owner->AddChild(part);
        part->SetFitToHost(c.fitWidth, c.fitHeight);
        TKRCountedPtr<TKFLeafPart> page = Page(5, c.page);
        part->AddTab(page->AsPart(), TKRString15("p"), 0, true, true, false, false);
        EXPECT_EQ(Size(page), c.shown) << "inserted " << c.fitWidth << c.fitHeight;
        part->SetCurrentTab(1);
        EXPECT_EQ(Size(page), c.shown) << "shown " << c.fitWidth << c.fitHeight;
        part->Close();
    }

    // Fit to host gives exactly the host's size; keep size leaves the page alone.
    TKRCountedPtr<TKFLeafPart> fitted = Page(6, TKRPoint(600, 100));
    // The last two arguments are the fit and the keep choice for this one tab; they work although
    // the part's own fit flags are off.
    tabs->AddTab(fitted->AsPart(), TKRString15("f"), 0, true, true, true, false);
    EXPECT_EQ(Size(fitted), TKRPoint(400, 280));
    TKRCountedPtr<TKFLeafPart> kept = Page(7, TKRPoint(600, 100));
    tabs->AddTab(kept->AsPart(), TKRString15("k"), 0, true, true, false, true);
    EXPECT_EQ(Size(kept), TKRPoint(600, 100));
    EXPECT_FALSE(kept->IsShown());
}

TEST_F(TabTest, ResizingSizesTheCurrentPageAgainAndLaysNamedTabsOut)
{
    const std::vector<TKRCountedPtr<TKFLeafPart>> pages = AddNamed({"abc", "abcdefgh", "abcd"});
    tabs->SetCurrentTab(2);
    EXPECT_EQ(Size(pages[1]), TKRPoint(400, 280));
    tabs->SetBounds(TKRRect(0, 0, 500, 350), true, true);
    EXPECT_EQ(R(Bounds(Host())), R(TKRRect(0, 20, 500, 350)));
    EXPECT_EQ(Size(pages[1]), TKRPoint(500, 330));
    EXPECT_EQ(Size(pages[0]), TKRPoint(400, 280)) << "only the current page";
    // The strip follows its constraints and the tabs their strip.
    tabs->SetBounds(TKRRect(0, 0, 250, 350), true, true);
    // At 250 the strip is too short for three tabs of 91, so they shrink and the last one ends at
    // the strip's end.
    EXPECT_EQ(R(TabRect(2)), R(TKRRect(162, 0, 250, 20)));
    // The host is 250 x 330 now, but its size is a lower limit, so the page does not shrink with
    // it.
    EXPECT_EQ(Size(pages[1]), TKRPoint(500, 330)) << "at least the host's size";
}

TEST_F(TabTest, RemovingTabsMovesTheCurrentTabToANeighbour)
{
    // The current first tab: the next one becomes current and its page is shown.
    std::vector<TKRCountedPtr<TKFLeafPart>> pages = AddNamed({"one", "two", "three"});
    tabs->SetCurrentTab(1);
    owner->changes.clear();
    tabs->log.clear();
    tabs->RemoveTab(1, true, true);
    ASSERT_EQ(tabs->GetTabCount(), 2);
    EXPECT_EQ(tabs->GetCurrentTab(), 1) << "the next tab, numbered 1 again";
    EXPECT_EQ(tabs->GetCurrentTabPart(), pages[1]->AsPart());
    EXPECT_TRUE(pages[1]->IsShown());
    EXPECT_TRUE(ResponderEnabled(pages[1]));
    EXPECT_TRUE(tabs->GetTabAt(0)->IsSelected());
    // The shown page is moved to the end of the host's children; it stood before the page of
    // "three" until now.
    EXPECT_EQ(Host()->GetLastChildPtr(), pages[1].Get());
    EXPECT_EQ(pages[0]->GetParentLeafPtr(), nullptr);
    // The log names the new tab by its old id 2, while the current tab is 1 afterwards: the page
    // is shown first and the tabs are renumbered after that.
    EXPECT_EQ(tabs->log, (std::vector<std::string>{"hidden 1", "shown 2"}));
    EXPECT_TRUE(owner->changes.empty()) << "removing sends no message";
    EXPECT_EQ(R(TabRect(1)), R(TKRRect(61, 0, 128, 20))) << "laid out again";

    // A current tab further on: the one before it.
    tabs->SetCurrentTab(2);
    tabs->RemoveTab(2, true, true);
    EXPECT_EQ(tabs->GetCurrentTab(), 1);
    EXPECT_TRUE(pages[1]->IsShown());

    // The only tab: no tab is current, id 0.
    tabs->RemoveTab(1, true, true);
    EXPECT_EQ(tabs->GetTabCount(), 0);
    // Removing the only tab leaves 0 here, unlike RemoveAllTabs, which leaves KFNoTab. Code that
    // asks whether a tab is current has to know both.
    EXPECT_EQ(tabs->GetCurrentTab(), 0);
    EXPECT_EQ(Host()->GetChildCount(), 0);

    // An unknown id removes nothing; without renumbering the ids stay.
    pages = AddNamed({"a", "b", "c"});
    tabs->RemoveTab(7, true, true);
    EXPECT_EQ(tabs->GetTabCount(), 3);
    tabs->RemoveTab(2, false, false);
    // Ids may now have gaps: index 1 holds id 3, and id 2 is found nowhere. Index and id must not
    // be mixed up after such a removal.
    EXPECT_EQ(tabs->GetTabAt(1)->GetID(), 3);
    EXPECT_EQ(tabs->IndexOfTab(2), -1);
}

TEST_F(TabTest, RemovingAllTabsSendsNoTabThenEmptiesTheHost)
{
    const std::vector<TKRCountedPtr<TKFLeafPart>> pages = AddNamed({"one", "two"});
    tabs->RemoveAllTabs();
    EXPECT_TRUE(owner->changes.empty()) << "no tab was current";
    AddNamed({"one", "two"});
    tabs->SetCurrentTab(2);
    owner->changes.clear();
    tabs->RemoveAllTabs();
    EXPECT_EQ(owner->changes, std::vector<int32_t>{KFNoTab});
    EXPECT_EQ(tabs->GetTabCount(), 0);
    EXPECT_EQ(tabs->GetCurrentTab(), KFNoTab);
    EXPECT_EQ(Host()->GetChildCount(), 0);
}

TEST_F(TabTest, RenumberingKeepsTheCurrentTab)
{
    AddNamed({"a", "b", "c", "d"});
    tabs->SetCurrentTab(3);
    // The ids are now 2, 3 and 4, with "c" current under 3. Renumbering makes them 1, 2 and 3, and
    // the current id has to follow "c" to 2; left at 3 it would point to "d".
    tabs->RemoveTab(1, false, false);
    EXPECT_EQ(tabs->GetCurrentTab(), 3);
    tabs->RenumberTabs();
    EXPECT_EQ(tabs->GetCurrentTab(), 2);
    EXPECT_STREQ(tabs->GetTabAt(1)->GetName().GetCString(), "c");
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->GetTabAt(static_cast<uint32_t>(i))->GetID(), i + 1);
}

TEST_F(TabTest, WithoutAHostSwitchingKeepsTheOldTab)
{
    TKRCountedPtr<TKFTabPart> bare;
    TKFTabPart::Create(bare);
    TKRCountedPtr<TKFLeafPart> page = Page(1, TKRPoint(10, 10));
    // Adding works without a host, but there is nowhere to show a page. The switch is then refused
    // as a whole, so no tab is current and the page stays hidden.
    bare->AddTab(page->AsPart(), TKRString15("a"), 0, true, true, false, false);
    bare->SetCurrentTab(1);
    EXPECT_EQ(bare->GetCurrentTab(), KFNoTab);
    EXPECT_FALSE(page->IsShown());
    bare->Close();
}

// ---- a tab's own operations

TEST_F(TabTest, TabOperationsByIdIgnoreUnknownIds)
{
    AddNamed({"one", "two"});
    tabs->EnableTab(2, false);
    EXPECT_FALSE(tabs->IsTabEnabled(2));
    EXPECT_TRUE(tabs->IsTabEnabled(1));
    EXPECT_FALSE(tabs->IsTabEnabled(5));
    tabs->EnableTab(5, false);

    TKRString255 name("untouched");
    // The call leaves the name as it is for an unknown id, so a caller has to give it a value
    // beforehand to notice that nothing was found.
    tabs->GetTabName(5, name);
    EXPECT_STREQ(name.GetCString(), "untouched");
    tabs->GetTabName(2, name);
    EXPECT_STREQ(name.GetCString(), "two");
    tabs->SetTabName(2, TKRString255(std::string(40, 'n').c_str()));
    tabs->GetTabName(2, name);
    EXPECT_EQ(std::string(name.GetCString()), std::string(31, 'n')) << "cut at 31 bytes";
    tabs->SetTabName(5, TKRString15("x"));

    // By index with a redraw of the tab in the area.
    window->invalidated.clear();
    // These calls take an index, not an id: index 1 is the tab with id 2.
    tabs->SetTabEnabledAt(1, true);
    EXPECT_TRUE(tabs->IsTabEnabled(2));
    ASSERT_FALSE(window->invalidated.empty());
    EXPECT_EQ(R(window->invalidated.back()), R(TabRect(1)));
    window->invalidated.clear();
    // No change of state, an index past the two tabs and a negative one: none of them may ask for
    // a redraw.
    tabs->SetTabEnabledAt(1, true);
    tabs->SetTabEnabledAt(2, false);
    tabs->SetTabEnabledAt(-1, false);
    EXPECT_TRUE(window->invalidated.empty());

    tabs->SetCurrentTab(1);
    tabs->SetCurrentTabEnabled(false);
    EXPECT_FALSE(tabs->IsTabEnabled(1));
    EXPECT_TRUE(tabs->IsTabEnabled(2));
}

TEST_F(TabTest, GetTabRecordFindsThePageByPartIDOrRaisesCodeZero)
{
    tabs->LoadTabs(kTabsID);
    int32_t id = -1;
    // The argument is a page's part ID and the answer the id of the tab that holds it, 3 and 1 in
    // this list.
    tabs->GetTabRecord(kWidePageID, id);
    EXPECT_EQ(id, 3);
    tabs->GetTabRecord(kNarrowPageID, id);
    EXPECT_EQ(id, 1);

    bool raised = false;
    id = -1;
    try {
        // A page that is not found is reported by an exception whose code is KRNoErr, so a caller
        // has to catch it rather than go by the code. The id passed in keeps its value.
        tabs->GetTabRecord(12345, id);
    } catch (const TKRException& e) {
        raised = true;
        EXPECT_EQ(e.GetCode(), KRNoErr);
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(id, -1);
}

// ---- keys

TEST_F(TabTest, TheKeysMoveThroughTheTabsAlongTheStrip)
{
    enum { kTab = 9, kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kLetterA = 'a' };
    // Control+Tab steps forward, and with Shift back, wrapping at both ends; with no current tab
    // it starts at the first or the last. The arrows along the strip also move by one tab, left
    // and right for sides 0 and 1, up and down for 2 and 3. An arrow across the strip is taken but
    // moves nothing. Tab alone and the letter go on to the owner.
    const struct {
        int32_t side;
        int16_t key;
        bool control, shift;
        int32_t from, to;
        bool toOwner;
    } cases[] = {
        {0, kTab, true, false, 3, 1, false}, // the last wraps to the first
        {0, kTab, true, false, 1, 2, false},
        {0, kTab, true, false, KFNoTab, 1, false}, // no tab current
        {0, kTab, true, true, 1, 3, false},        // the first wraps to the last
        {0, kTab, true, true, 3, 2, false},
        {0, kTab, true, true, KFNoTab, 3, false},
        {0, kTab, false, false, 1, 1, true}, // Tab alone is not ours
        {0, kLeft, false, false, 2, 1, false},
        {1, kRight, false, false, 2, 3, false},
        {0, kUp, false, false, 2, 2, false}, // across the strip: swallowed
        {2, kUp, false, false, 2, 1, false},
        {3, kDown, false, false, 3, 1, false},
        {2, kLeft, false, false, 2, 2, false},
        {0, kLetterA, false, false, 2, 2, true},
    };
    AddNamed({"a", "b", "c"});
    tabs->SetKeyboardSwitching(true);
    for (const auto& c : cases) {
        tabs->SetTabSide(c.side);
        tabs->SetCurrentTab(c.from);
        owner->keys.clear();
        TKRPlatformEvent key;
        key.character = c.key;
        key.modifiers.control = c.control;
        key.modifiers.shift = c.shift;
        // The answer is true in all rows, also for a key that goes on to the owner, so it does not
        // tell who used the key.
        EXPECT_TRUE(tabs->HandleCommandKey(&key));
        const std::string label = "key " + std::to_string(c.key) + " side " +
                                  std::to_string(c.side) + " from " + std::to_string(c.from);
        EXPECT_EQ(tabs->GetCurrentTab(), c.to) << label;
        EXPECT_EQ(owner->keys.size(), c.toOwner ? 1u : 0u) << label;
    }

    // Switching off: Control+Tab goes on to the owner and moves nothing.
    tabs->SetKeyboardSwitching(false);
    tabs->SetCurrentTab(3);
    owner->keys.clear();
    TKRPlatformEvent key;
    key.character = kTab;
    key.modifiers.control = 1;
    EXPECT_TRUE(tabs->HandleCommandKey(&key));
    EXPECT_EQ(tabs->GetCurrentTab(), 3);
    EXPECT_EQ(owner->keys, std::vector<int16_t>{kTab});
}

TEST_F(TabTest, KeysWithoutTabsChooseNothing)
{
    tabs->SetKeyboardSwitching(true);
    TKRPlatformEvent key;
    key.character = 9;
    key.modifiers.control = 1;
    // With a count of zero there is no first or last tab to wrap to; the key must not make up an
    // id or send a message.
    EXPECT_TRUE(tabs->HandleCommandKey(&key));
    EXPECT_EQ(tabs->GetCurrentTab(), KFNoTab);
    EXPECT_TRUE(owner->changes.empty());
}

// ---- the end of a tab part

TEST_F(TabTest, DisconnectingGivesThePagesUpAndTheLastReferenceDeletesEveryTab)
{
    tabs->LoadTabs(kTabsID);
    tabs->SetCurrentTab(3);
    TKRCountedPtr<TKFLeafPart> page(tabs->GetTabAt(0)->GetLoadedPage());
    // The test's own reference keeps the page alive past Close, so its count can be compared: it
    // must drop once the tab part lets go of the page.
    const uint32_t held = page->GetRefCount();
    tabs->Close();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->GetTabAt(static_cast<uint32_t>(i))->GetLoadedPage(), nullptr);
    EXPECT_LT(page->GetRefCount(), held);
    TKRCountedPtr<TKFTabArea> area(tabs->GetTabArea());
    bool destroyed = false;
    tabs->destroyed = &destroyed;
    owner->RemoveChild(tabs);
    // The owner's reference went with RemoveChild, so clearing the fixture's pointer drops the
    // last one. The area is held separately and outlives the part.
    tabs = nullptr;
    EXPECT_TRUE(destroyed) << "the last reference deletes the part with a tab current";
    // The area, held on, no longer leads to it and takes the mouse as a plain node.
    EXPECT_EQ(area->GetTabPart(), nullptr);
    TKFFlagPair result(true, true);
    area->HandleMouseDown(result, TKRPoint(5, 5), nullptr);
    EXPECT_FALSE(result.IsHandled());
    area->MouseMoved(TKRPoint(5, 5), nullptr);
    area->DragEntered(TKRPoint(5, 5), TKRArray<uint32_t>());
    EXPECT_EQ(area->GetDragTab(), nullptr);
}

} // namespace kftabparttest
