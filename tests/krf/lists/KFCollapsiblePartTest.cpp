// The collapsible part: defaults, the interface answered in the editor's form, the
// tokens in the 'Node' block, the header's layout with scripted fonts and arrow images,
// the lined-up header, sizes by style, content and collapsed parts, clicks and the
// reveal request, the split-position request, the drawing by style and the band's
// pixels in a memory offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KFCollapsibleTestSupport.h"
#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRSharedResource.h"
#include "KRstrstream.h"
#include "core/KFEditorBuild.h"
#include "lists/KFCollapsiblePart.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"

namespace kfcollapsibleparttest {

using namespace kfcollapsibletest;

// A leaf part that counts its closes.
class Closing : public TKFLeafPart {
public:
    static TKRCountedPtr<Closing> Make(const TKRPoint& size)
    {
        TKRCountedPtr<Closing> part;
        TKRCountedPtrOut<Closing>(&part).AdoptNew(new Closing);
        part->SetBounds(TKRRect(0, 0, size.x, size.y), false, false);
        return part;
    }
    // Counts first and then runs the base class's Close, which must still happen. The tests use
    // the count to tell a part that was closed from one that was only removed.
    void Close() override
    {
        ++closes;
        TKFLeafPart::Close();
    }
    int closes = 0;
};

std::string NodeTokens(TKFNodePart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    // Names the node part's version directly, so the call does not reach the section's own
    // override; the section's tokens are what the tests spell out after this text.
    part->TKFNodePart::WriteTokens(out);
    return WrittenText(out);
}

TKRCountedPtr<TKFCollapsiblePart> ReadSection(const std::string& tokens)
{
    TKRCountedPtr<TKFLeafPart> part =
        KFReadPartRecord(KFPartRecord("TKFCollapsiblePart", "Node {\r\n" + tokens + "}\r\n"));
    // A non-fatal check, as a function that returns a value cannot use ASSERT_TRUE. If the reading
    // failed, the result is null and the callers' own assertion ends the test.
    EXPECT_TRUE(part);
    return TKRCountedPtr<TKFCollapsiblePart>(static_cast<TKFCollapsiblePart*>(part.Get()));
}

// The destination rectangle of the image drawings a context recorded.
std::vector<std::string> ImageDestinations(const KRRecordingContext& context)
{
    std::vector<std::string> out;
    for (const std::string& call : context.Calls()) {
        if (call.rfind("DrawOffscreen", 0) != 0)
            continue;
        // name(source, [src], [dst], ...): the second rectangle.
        const size_t first = call.find('[');
        // A missing bracket passes npos on from one search to the next, so a call without two
        // rectangles adds nothing. From "DrawOffscreen(a, [0 0 5 5], [2 5 7 10], 1)" this takes
        // "[2 5 7 10]".
        const size_t second = first == std::string::npos ? first : call.find('[', first + 1);
        const size_t end = second == std::string::npos ? second : call.find(']', second);
        if (end != std::string::npos)
            out.push_back(call.substr(second, end - second + 1));
    }
    return out;
}

class CollapsiblePart : public Fixture {};

TEST_F(CollapsiblePart, ANewPartHasTheTablesDefaults)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("");
    EXPECT_STREQ(part->GetClassName(), "TKFCollapsiblePart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("Node"));
    EXPECT_TRUE(part->GetCollapsibleFlag());
    EXPECT_TRUE(part->GetFillHeader());
    EXPECT_FALSE(part->UsesFirstChild());
    EXPECT_FALSE(part->IsEditableHeader());
    EXPECT_EQ(part->GetCollapseState(), KFCollapseStateExpanded);
    EXPECT_EQ(part->GetHeaderStyle(), 0);
    EXPECT_EQ(part->GetHeaderState(), 0);
    EXPECT_EQ(part->GetHeaderExtraWidth(), 0);
    EXPECT_EQ(part->GetOwnerList(), nullptr);
    EXPECT_FALSE(part->IsCollapsedPlacementPending());
    EXPECT_EQ(part->GetPartInfo().cursorID, -1);
    // The handle black with the scheme's very dark background, the text white alone.
    EXPECT_EQ(KRColorRoleFromCode(KFCode("BkVD")), part->GetHandleFill()->role);
    EXPECT_EQ(part->GetHandleFill()->GetColor(), TKRColorRGB16(0, 0, 0));
    EXPECT_EQ(part->GetTextFill()->role, 0);
    EXPECT_EQ(part->GetTextFill()->GetColor(), TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF));
    EXPECT_TRUE(part->GetTitleStyle().Equals(*KRGetStandardTextStyle(2)));
    TKRCountedPtr<IKFPart> none;
    // The getters write to the pointer they are given and leave it null where no part is set.
    part->GetContentPart(none);
    EXPECT_FALSE(none);
    part->GetCollapsedPart(none);
    EXPECT_FALSE(none);
    // Only a selectable header is ever selected.
    part->SetHeaderSelected(true);
    EXPECT_FALSE(part->IsHeaderSelected());

    TKRCountedPtr<TKFLeafPart> byName;
    KFCreateDefaultPart(TKRString255("TKFCollapsiblePart"), 0, &byName, true);
    ASSERT_TRUE(byName);
    EXPECT_STREQ(byName->GetClassName(), "TKFCollapsiblePart");
}

// The same object answers differently by form: in the extractor's the query fails and leaves the
// pointer null, in the editor's it gives the interface. The interface has no count of its own, so
// holding it keeps the whole part, and letting it go brings the part's count back.
TEST_F(CollapsiblePart, OnlyTheEditorsFormAnswersTheInterfaceWhichCountsAsThePart)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Paths");
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "extractor");
        KFScopedEditorBuild form(editor);
        const uint32_t before = part->GetRefCount();
        TKRCountedPtr<IKFCollapsiblePart> side;
        const KRErr answer = part->QueryInterface(g_KFCollapsiblePartInterfaceID, &side);
        if (!editor) {
            EXPECT_NE(answer, KRNoErr);
            EXPECT_FALSE(side);
            continue;
        }
        ASSERT_EQ(answer, KRNoErr);
        ASSERT_TRUE(side);
        EXPECT_EQ(TKFCollapsiblePart::FromInterface(side.Get()), part.Get());
        EXPECT_EQ(part->GetRefCount(), before + 1) << "the interface's reference is the part's";
        TKRString255 title;
        side->GetTitle(title);
        EXPECT_EQ(std::string(title.GetCString()), "Paths");
        side = nullptr;
        EXPECT_EQ(part->GetRefCount(), before);
    }
}

// Values at their defaults are not all treated alike: 'useC' and 'FilH' are written in both forms
// and 'ArOf' in the editor's, while an empty title and a collapsible section leave no 'Hnam' and
// no 'colp'. A reader must take the missing ones as defaults.
TEST_F(CollapsiblePart, ADefaultPartWritesUseAndFillAfterTheNodePartsTokens)
{
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "extractor");
        KFScopedEditorBuild form(editor);
        TKRCountedPtr<TKFCollapsiblePart> part = Section("");
        const std::string written = KFWrittenRecord(part);
        EXPECT_EQ(written, KFPartRecord("TKFCollapsiblePart",
                                        "Node {\r\n" + NodeTokens(part) + "useC 0\r\nFilH 1\r\n" +
                                            (editor ? "ArOf 0\r\n" : "") + "}\r\n"));
        EXPECT_EQ(written.find("Hnam"), std::string::npos);
        EXPECT_EQ(written.find("colp"), std::string::npos);
    }
}

// Reading takes the keys in whatever order they come and keeps the default for a missing one;
// writing uses one fixed order: 'Hnam', 'useC', 'FilH', 'ArOf', 'colp'. The first write may
// therefore change a record's text.
TEST_F(CollapsiblePart, ItsTokensReadInAnyOrderAndWriteBackInTheirOwn)
{
    const struct {
        const char* name;
        bool editor;
        std::string in;
        std::string out;
        bool collapsible;
        bool fill;
        bool useFirst;
        const char* title;
        int32_t offset;
    } cases[] = {
        {"a title and a section that must stay open", false, "Hnam \"Paths\"\r\ncolp 0\r\n",
         "Hnam \"Paths\"\r\nuseC 0\r\nFilH 1\r\ncolp 0\r\n", false, true, false, "Paths", 0},
        {"every key, backwards", false, "colp 0\r\nuseC 1\r\nFilH 0\r\nHnam \"Files\"\r\n",
         "Hnam \"Files\"\r\nuseC 1\r\nFilH 0\r\ncolp 0\r\n", false, false, true, "Files", 0},
        {"'colp' 1 is a new part's and not written", false, "colp 1\r\n", "useC 0\r\nFilH 1\r\n",
         true, true, false, "", 0},
        {"the arrow offset in the editor's form", true, "ArOf 12\r\nHnam \"A\"\r\n",
         "Hnam \"A\"\r\nuseC 0\r\nFilH 1\r\nArOf 12\r\n", true, true, false, "A", 12},
        {"the editor's form with every key", true, "colp 0\r\nArOf -3\r\nFilH 0\r\n",
         "useC 0\r\nFilH 0\r\nArOf -3\r\ncolp 0\r\n", false, false, false, "", -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KFScopedEditorBuild form(c.editor);
        TKRCountedPtr<TKFCollapsiblePart> read = ReadSection(c.in);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetCollapsibleFlag(), c.collapsible);
        EXPECT_EQ(read->GetFillHeader(), c.fill);
        EXPECT_EQ(read->UsesFirstChild(), c.useFirst);
        EXPECT_EQ(std::string(read->GetTitleText().GetCString()), c.title);
        EXPECT_EQ(read->GetHeaderExtraWidth(), c.offset);
        const std::string written = KFWrittenRecord(read);
        EXPECT_EQ(written, KFPartRecord("TKFCollapsiblePart",
                                        "Node {\r\n" + NodeTokens(read) + c.out + "}\r\n"));
        // Read back, a section that must stay open still must.
        TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(static_cast<TKFCollapsiblePart*>(again.Get())->GetCollapsibleFlag(),
                  c.collapsible);
        // The second writing must equal the first: once written in the part's own order, a record
        // no longer changes.
        EXPECT_EQ(KFWrittenRecord(again), written);
        read->Close();
        again->Close();
    }
}

// The offset has two sides here: the getter and the layout use 0, while the value read stays with
// the part and is written back. Without that, a record read and written in the extractor's form
// would lose its 12 for the editor.
TEST_F(CollapsiblePart, TheExtractorsFormKeepsTheArrowOffsetItDoesNotUse)
{
    std::string written;
    {
        KFScopedEditorBuild extractor(false);
        TKRCountedPtr<TKFCollapsiblePart> read = ReadSection("Hnam \"Abc\"\r\nArOf 12\r\n");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetHeaderExtraWidth(), 0);
        EXPECT_EQ(read->GetArrowRect().left, 0) << "laid out with 0";
        written = KFWrittenRecord(read);
        // The carriage return closes the number, so 'ArOf 120' would not pass.
        EXPECT_NE(written.find("ArOf 12\r"), std::string::npos) << written;
        read->Close();
    }
    KFScopedEditorBuild editor(true);
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    auto* section = static_cast<TKFCollapsiblePart*>(back.Get());
    EXPECT_EQ(section->GetHeaderExtraWidth(), 12);
    EXPECT_EQ(section->GetArrowRect().left, 12);
    back->Close();
}

TEST_F(CollapsiblePart, AReadPartLaysItsTitleOutAndWithUseCTheFirstChildIsItsContent)
{
    const std::string child =
        "Chld {\r\n" + KFPartRecord("TKFLeafPart", "Part {\r\nPIDT 7\r\nPSzT 120,40\r\n}\r\n") +
        "}\r\n";
    const std::string second =
        "Chld {\r\n" + KFPartRecord("TKFLeafPart", "Part {\r\nPIDT 8\r\nPSzT 30,10\r\n}\r\n") +
        "}\r\n";
    for (const bool use : {false, true}) {
        SCOPED_TRACE(use ? "useC 1" : "useC 0");
        TKRCountedPtr<TKFCollapsiblePart> read =
            ReadSection(std::string("Hnam \"Abc\"\r\n") + child + second + "CInN 1\r\nuseC " +
                        (use ? "1" : "0") + "\r\n");
        ASSERT_TRUE(read);
        // The header is laid out for the title read, not for the new part's empty one.
        EXPECT_EQ(read->GetTitleRect(), TKRRect(11, 0, 32, 15));
        EXPECT_EQ(read->GetHeaderRect(), TKRRect(0, 0, 32, 16));
        ASSERT_EQ(read->GetChildCount(), 2);
        TKFLeafPart* first = read->GetChildren()[0];
        EXPECT_EQ(first->GetPartID(), 7) << "it keeps its place";
        // Two children tell the first from the rest: with 'useC' 1 the part with ID 7 becomes the
        // content and goes below the header, with 0 the section has children but no content.
        EXPECT_EQ(read->GetContentPartPtr(), use ? first : nullptr);
        if (use) {
            // Below the header, and the part encloses both.
            EXPECT_EQ(Bounds(first), TKRRect(0, 16, 120, 56));
            EXPECT_EQ(Size(read), TKRPoint(120, 56));
        }
        read->Close();
    }
}

// One header layout: the form, the images, the offset and the text that go in, and the three
// rectangles that come out. title_ is the title's rectangle, title its text.
struct HeaderCase {
    const char* name;
    bool editor;
    bool images;
    int32_t offset;
    const char* title;
    TKRRect arrow;
    TKRRect title_;
    TKRRect header;
};

TEST_F(CollapsiblePart, TheHeaderLaysOutArrowTitleAndBandFromTheFontsAndTheNeutralArrow)
{
    // The neutral arrow is 9 x 11 and the text 15 high: the header is 15 high by its
    // text; "Abc" is 21 wide.
    const HeaderCase cases[] = {
        {"extractor", false, true, 0, "Abc", {0, 2, 9, 13}, {11, 0, 32, 15}, {0, 0, 32, 16}},
        {"no title", false, true, 0, "", {0, 2, 9, 13}, {11, 0, 11, 15}, {0, 0, 11, 16}},
        {"the extractor's form lays out with offset 0",
         false,
         true,
         12,
         "Abc",
         {0, 2, 9, 13},
         {11, 0, 32, 15},
         {0, 0, 32, 16}},
        {"editor, from the origin",
         true,
         true,
         0,
         "Abc",
         {0, 2, 9, 13},
         {11, 0, 32, 15},
         {0, 0, 32, 17}},
        {"editor, offset 12",
         true,
         true,
         12,
         "Abc",
         {12, 2, 21, 13},
         {23, 0, 44, 15},
         {0, 0, 44, 17}},
        {"no arrow image", false, false, 0, "Abcd", {0, 7, 0, 7}, {2, 0, 30, 15}, {0, 0, 30, 16}},
    };
    // The arrow is centred on the 15 rows: (15 - 11) / 2 = 2, so it covers 2 to 13. The title
    // starts 2 after the arrow, at 9 + 2 = 11, and ends at 11 + 21 = 32, where the header ends
    // too. In the editor's form an offset of 12 moves arrow and title right by 12, while the
    // header still starts at 0 and so grows to 44.
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        KFScopedEditorBuild form(c.editor);
        // The arrow images may still be held as shared resources, so closing their file is not
        // enough to take them away. They do not come back afterwards, so the row without images
        // has to be the last one.
        if (!c.images) {
            fImages.Close(fFile);
            fFile = nullptr;
            KRReleaseAllSharedResources();
        }
        TKRCountedPtr<TKFCollapsiblePart> part = Section(c.title);
        part->SetHeaderExtraWidth(c.offset);
        // The height is the taller of text and arrow, here the text's 15. The header rectangle is
        // not the same measure: it has 16 rows, and 17 in the editor's form.
        EXPECT_EQ(part->GetHeaderHeight(), c.images ? 15 : kTextHeight);
        EXPECT_EQ(part->GetArrowRect(), c.arrow);
        EXPECT_EQ(part->GetTitleRect(), c.title_);
        EXPECT_EQ(part->GetHeaderRect(), c.header);
        TKRRect header, title;
        part->GetHeaderRects(header, title);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(title, c.title_);
    }
}

TEST_F(CollapsiblePart, TheHeaderExtraWidthWidensTheTitleAreaAndIsTheArrowOffset)
{
    KFScopedEditorBuild editor(true);
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    TKRCountedPtr<IKFCollapsiblePart> side;
    ASSERT_EQ(part->QueryInterface(g_KFCollapsiblePartInterfaceID, &side), KRNoErr);
    EXPECT_EQ(side->GetHeaderExtraWidth(), 0);
    TKRRect area, title;
    part->GetHeaderRects(area, title);
    const int32_t plain = area.right - area.left;
    // Going from 30 to 0 shows that each value replaces the last one and does not add to it. The
    // final 7 is what the written record is searched for below.
    for (const int32_t extra : {30, 0, 7}) {
        SCOPED_TRACE(extra);
        side->SetHeaderExtraWidth(extra);
        EXPECT_EQ(side->GetHeaderExtraWidth(), extra);
        part->GetHeaderRects(area, title);
        EXPECT_EQ(area.right - area.left, plain + extra) << "laid out again at once";
        EXPECT_EQ(title.right - title.left, 21) << "the title keeps its width";
    }
    // One value: a record's 'ArOf' is the width, and the width is written as 'ArOf'.
    TKRCountedPtr<TKFCollapsiblePart> read = ReadSection("ArOf 30\r\nHnam \"Abc\"\r\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetHeaderExtraWidth(), 30);
    read->GetHeaderRects(area, title);
    EXPECT_EQ(area.right - area.left, plain + 30);
    EXPECT_NE(KFWrittenRecord(part).find("ArOf 7\r"), std::string::npos);
    read->Close();
}

TEST_F(CollapsiblePart, ATallerArrowSetsTheHeightAndTheTitleIsCentredOnIt)
{
    fImages.Close(fFile);
    // Releases the arrow images loaded from the fixture's file, so that the section made below
    // takes the 8 x 20 arrow from the new one.
    KRReleaseAllSharedResources();
    KFCollapsibleArtwork art;
    art.neutral = {8, 20, {0x40, 0x40, 0x40}};
    ResourceFileBuilder b;
    KFAddCollapsibleArtwork(b, art);
    fFile = fImages.Open(b);
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    EXPECT_EQ(part->GetHeaderHeight(), 20);
    EXPECT_EQ(part->GetArrowRect(), TKRRect(0, 0, 8, 20));
    // 20 / 2 - 15 / 2 = 3.
    EXPECT_EQ(part->GetTitleRect(), TKRRect(10, 3, 31, 18));
    // The arrow's 20 rows raise the reported height but not this rectangle, whose 16 rows are the
    // text's 15 and one more.
    EXPECT_EQ(part->GetHeaderRect(), TKRRect(0, 0, 31, 16));
}

TEST_F(CollapsiblePart, AnAlignedHeaderPutsTheArrowFirstInTheGivenRectangle)
{
    const struct {
        const char* name;
        const char* title;
        TKRRect given;
        TKRRect arrow;
        TKRRect title_;
        TKRRect header;
    } cases[] = {
        // Inner (2, 3, 298, 17): a 14-square at its end, grown to 18 x 20; the title
        // from 2 to min(21, 284), its top floor((0 + 16 - 17) / 2).
        {"wide", "Abc", {0, 0, 300, 20}, {2, 0, 20, 20}, {20, -1, 51, 16}, {0, 0, 300, 16}},
        // The square's left edge (24) is smaller than the title's width (70).
        {"narrow", "0123456789", {0, 0, 40, 20}, {2, 0, 20, 20}, {20, -1, 54, 16}, {0, 0, 40, 16}},
        {"moved", "Abc", {10, 5, 200, 27}, {12, 5, 32, 27}, {32, 4, 53, 21}, {10, 5, 200, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFCollapsiblePart> part = Section(c.title);
        TKRCountedPtr<TKFLeafPart> content = Content(TKRPoint(50, 30));
        part->SetContentPart(content->AsPart());
        // In the "moved" row the given height is 22: the inner rectangle is (12, 8, 198, 24), and
        // its 16-square grows by 2 on either side and by 3 above and below to 20 x 22. Put at the
        // left, that is the arrow (12, 5, 32, 27). The header takes its sides and top from the
        // given rectangle but keeps 16 rows, 5 to 21.
        part->AlignHeader(c.given, TKRRect(1, 2, 3, 4));
        EXPECT_EQ(part->GetArrowRect(), c.arrow);
        EXPECT_EQ(part->GetTitleRect(), c.title_);
        EXPECT_EQ(part->GetHeaderRect(), c.header);
        // The content under the new header, the size round both.
        EXPECT_EQ(Bounds(content).left, c.header.left);
        EXPECT_EQ(Bounds(content).top, c.header.bottom);
        // For the "moved" row the width is 200 - 10 = 190 and the height 21 + 30 - 5 = 46: both
        // are measured from the header's corner, not from 0.
        EXPECT_EQ(Size(part), TKRPoint(std::max(c.header.right, c.header.left + 50) - c.header.left,
                                       c.header.bottom + 30 - c.header.top));
    }
}

// The width follows from the style. Styles 1 to 3 have a body that reaches to 1000, so only wider
// content changes it. The gradient style takes the wider of header and content, and grows to the
// parent's 300 if there is a parent and 'FilH' is set. The height is the header's 16 plus the
// content's, 16 + 40 = 56.
TEST_F(CollapsiblePart, ThePartIsAsLargeAsItsHeaderAndBodyByStyle)
{
    const struct {
        const char* name;
        int32_t style;
        bool inParent;
        bool fill;
        TKRPoint content; // (0, 0) for none
        TKRPoint size;
    } cases[] = {
        {"empty, gradient", 0, false, true, {0, 0}, {32, 16}},
        {"empty, gradient, widened to the parent", 0, true, true, {0, 0}, {300, 16}},
        {"empty, gradient, 'FilH' 0", 0, true, false, {0, 0}, {32, 16}},
        {"empty, ruled", 1, false, true, {0, 0}, {1000, 16}},
        {"empty, ruled below", 2, true, true, {0, 0}, {1000, 16}},
        {"empty, plain", 3, false, false, {0, 0}, {1000, 16}},
        {"content, gradient", 0, false, true, {120, 40}, {120, 56}},
        {"wide content, plain", 3, false, true, {1200, 40}, {1200, 56}},
        {"content, ruled below", 2, false, true, {120, 40}, {1000, 56}},
        {"unknown style as gradient", 7, true, true, {120, 40}, {300, 56}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc", c.style);
        part->SetFillHeader(c.fill);
        if (c.content.x != 0)
            part->SetContentPart(Content(c.content)->AsPart());
        if (c.inParent)
            MakeHost(TKRRect(0, 0, 300, 200))->AddChild(part);
        part->SizeToFit();
        EXPECT_EQ(Size(part), c.size);
        if (c.style >= 1 && c.style <= 3) {
            EXPECT_GE(part->GetBodyRect().right, 1000);
        }
        // The children's bounds take the header and the body in too.
        const bool ruled = c.style >= 1 && c.style <= 3;
        TKRRect children;
        part->GetChildrenBounds(children);
        // The widening to the parent is left out here: the empty gradient section is 300 wide in
        // its host, but its children's bounds still end at the header's 32.
        EXPECT_EQ(children.right, std::max(c.content.x, ruled ? 1000 : 32));
        EXPECT_EQ(children.bottom, c.content.x != 0 ? 56 : 16);
    }
}

TEST_F(CollapsiblePart, AStyleSetsItsColoursOnlyAndAnUnknownOneIsKeptAndTreatedAsTheGradient)
{
    const struct {
        int32_t style;
        TKRColorRGB16 text;
        TKRColorRGB16 handle;
    } cases[] = {
        {0, {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}},
        {1, {0, 0, 0}, {0, 0, 0}},
        {2, {0, 0, 0}, {0, 0, 0}},
        {3, {0, 0, 0}, {0, 0, 0}},
        {7, {0x1111, 0x2222, 0x3333}, {0x4444, 0x5555, 0x6666}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
        // These colours and roles are not among those the styles set, and they go in before the
        // style, so both what a style writes and what it leaves can be seen. Style 7 leaves them
        // all.
        part->SetTextFill(KFFillAttributes(0x1111, 0x2222, 0x3333, 5));
        part->SetHandleFill(KFFillAttributes(0x4444, 0x5555, 0x6666, 6));
        part->SetHeaderStyle(c.style);
        EXPECT_EQ(part->GetHeaderStyle(), c.style);
        EXPECT_EQ(part->GetHeaderState(), c.style);
        EXPECT_EQ(part->GetTextFill()->GetColor(), c.text);
        EXPECT_EQ(part->GetHandleFill()->GetColor(), c.handle);
        EXPECT_EQ(part->GetTextFill()->role, 5) << "the roles stay";
        EXPECT_EQ(part->GetHandleFill()->role, 6);
    }
}

TEST_F(CollapsiblePart, StyleSevenIsDrawnAndPlacedAsTheGradientHeader)
{
    TKRCountedPtr<TKFCollapsiblePart> gradient = Section("Abc");
    TKRCountedPtr<TKFCollapsiblePart> seven = Section("Abc", 7);
    std::vector<std::string> names;
    for (TKFCollapsiblePart* part : {gradient.Get(), seven.Get()}) {
        TKRCountedPtr<TKFLeafPart> content = Content(TKRPoint(120, 40));
        part->SetContentPart(content->AsPart());
        EXPECT_EQ(Bounds(content), TKRRect(0, 16, 120, 56));
        KFTestContext context;
        // The update is 300 wide and so reaches past x 256, where the band's ramp ends and its
        // flat part begins. The names of all calls are then compared between the two parts, not
        // just the band's.
        part->DrawContent(&context, TKRRect(0, 0, 300, 56));
        names.push_back(context.Names());
        EXPECT_EQ(context.Count("ApplyPixelEffect"), 2) << "the band in two spans";
    }
    EXPECT_EQ(names[0], names[1]);
}

// States 0 and 1 show one part and hide the other; the value 5 is only stored. After 5 the
// visibility is therefore what the step before left, which is why the two rows with 5 differ in
// it, while the size drops to the header's 32 x 16 in both.
TEST_F(CollapsiblePart, TheStatesShowAndHideTheContentAndTheCollapsedPart)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    TKRCountedPtr<TKFLeafPart> content = Content(TKRPoint(120, 40));
    TKRCountedPtr<TKFLeafPart> collapsed = Content(TKRPoint(60, 12));
    part->SetContentPart(content->AsPart());
    part->SetCollapsedPart(collapsed->AsPart());
    EXPECT_TRUE(content->IsShown());
    EXPECT_FALSE(collapsed->IsShown()) << "hidden while expanded";
    const struct {
        int32_t state;
        bool content;
        bool collapsed;
        TKRPoint size;
    } steps[] = {
        {1, false, true, {97, 16}}, // the collapsed part beside the header: 32 + 5 + 60
        {5, false, true, {32, 16}}, // stored, nothing shown or hidden, no body
        {0, true, false, {120, 56}},
        {5, true, false, {32, 16}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.state);
        part->SetCollapseState(s.state, true);
        EXPECT_EQ(part->GetCollapseState(), s.state);
        EXPECT_EQ(content->IsShown(), s.content);
        EXPECT_EQ(collapsed->IsShown(), s.collapsed);
        EXPECT_EQ(Size(part), s.size);
    }
    EXPECT_EQ(Bounds(collapsed), TKRRect(37, 0, 97, 12));
    // From 5 the toggle gives 1, from 1 it gives 0.
    part->ToggleCollapseState(false);
    EXPECT_EQ(part->GetCollapseState(), 1);
    part->ToggleCollapseState(false);
    EXPECT_EQ(part->GetCollapseState(), 0);
}

TEST_F(CollapsiblePart, ConfigureSetsTitleStateAndContentAtOnce)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("");
    TKRCountedPtr<TKFLeafPart> content = Content(TKRPoint(120, 40));
    part->Configure(TKRString255("Abcd"), content->AsPart(), KFCollapseStateCollapsed);
    TKRString255 title;
    part->GetTitle(title);
    EXPECT_EQ(std::string(title.GetCString()), "Abcd");
    EXPECT_EQ(part->GetTitleRect(), TKRRect(11, 0, 39, 15)) << "laid out for the title";
    EXPECT_EQ(part->GetCollapseState(), KFCollapseStateCollapsed);
    EXPECT_EQ(part->GetContentPartPtr(), content.Get());
    EXPECT_FALSE(content->IsShown()) << "it comes in collapsed";
    // Hidden content does not count: the width is the title's end, 11 + 28 = 39, and the height
    // the header's 16.
    EXPECT_EQ(Size(part), TKRPoint(39, 16));
}

// The two roles treat a replaced part differently: old content is closed and removed, an old
// collapsed part is only removed and stays open for whoever holds it. A caller that wants to go on
// using a content part must not have it replaced here.
TEST_F(CollapsiblePart, AReplacedContentIsClosedAReplacedCollapsedPartOnlyRemoved)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    TKRCountedPtr<Closing> first = Closing::Make(TKRPoint(50, 20));
    TKRCountedPtr<Closing> second = Closing::Make(TKRPoint(60, 30));
    part->SetContentPart(first->AsPart());
    // Setting the content it already has must do nothing: treated as a replacement, the section
    // would close the very part it goes on showing.
    part->SetContentPart(first->AsPart());
    EXPECT_EQ(first->closes, 0) << "the same content again";
    EXPECT_EQ(part->GetChildCount(), 1);
    part->SetContentPart(second->AsPart());
    EXPECT_EQ(first->closes, 1);
    EXPECT_EQ(first->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(part->GetContentPartPtr(), second.Get());

    TKRCountedPtr<Closing> beside = Closing::Make(TKRPoint(10, 10));
    TKRCountedPtr<Closing> other = Closing::Make(TKRPoint(12, 12));
    part->SetCollapsedPart(beside->AsPart());
    part->SetCollapsedPart(other->AsPart());
    EXPECT_EQ(beside->closes, 0);
    EXPECT_EQ(beside->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(other->GetParentLeafPtr(), part.Get());
    part->SetCollapsedPart(nullptr);
    EXPECT_EQ(other->closes, 0);
    EXPECT_EQ(part->GetChildCount(), 1);

    // A content set while collapsed comes in hidden; an expand shows it.
    part->SetCollapseState(1, true);
    TKRCountedPtr<Closing> third = Closing::Make(TKRPoint(70, 30));
    part->SetContentPart(third->AsPart());
    EXPECT_FALSE(third->IsShown());
    EXPECT_EQ(second->closes, 1);
    part->SetCollapseState(0, true);
    EXPECT_TRUE(third->IsShown());
    EXPECT_EQ(Size(part), TKRPoint(70, 46));
}

// The designations follow the children: once a part leaves, by its own removal or because another
// parent takes it, the section must forget it as content or collapsed part. The inner block ends
// the test's own references, so a pointer kept past that could name a freed part.
TEST_F(CollapsiblePart, AContentPartTakenAwayIsNoLongerTheContent)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    {
        TKRCountedPtr<TKFLeafPart> content = Content(TKRPoint(120, 40));
        TKRCountedPtr<TKFLeafPart> collapsed = Content(TKRPoint(60, 12));
        part->SetContentPart(content->AsPart());
        part->SetCollapsedPart(collapsed->AsPart());
        content->RemoveFromParent();
        MakeHost(TKRRect(0, 0, 10, 10))->AddChild(collapsed);
    }
    // The content is freed by now and the collapsed part lives elsewhere: neither is
    // designated any more.
    EXPECT_EQ(part->GetContentPartPtr(), nullptr);
    EXPECT_EQ(part->GetCollapsedPartPtr(), nullptr);
    part->SizeToFit();
    EXPECT_EQ(Size(part), TKRPoint(32, 16));
    EXPECT_FALSE(Click(part, TKRPoint(3, 5), 2).IsHandled()) << "no content to toggle";
}

// The header part is 24 high, more than the header's 16, so it sets the header's height. It stands
// 5 after the title, from 32 + 5 = 37 to 77; the content moves down from 16 to 24, and the section
// becomes 24 + 20 = 44 high.
TEST_F(CollapsiblePart, AHeaderPartStandsAfterTheTitleAndTheContentBelowIt)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    TKRCountedPtr<Closing> content = Closing::Make(TKRPoint(50, 20));
    part->SetContentPart(content->AsPart());
    const TKRRect title = part->GetTitleRect();
    const int32_t headerTop = part->GetHeaderRect().top;

    TKRCountedPtr<Closing> first = Closing::Make(TKRPoint(40, 24));
    part->SetHeaderPart(first->AsPart());
    EXPECT_EQ(part->GetHeaderPartPtr(), first.Get());
    EXPECT_EQ(first->GetParentLeafPtr(), part.Get());
    TKRRect bounds;
    first->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(title.right + 5, headerTop, title.right + 45, headerTop + 24));
    // The header holds it, the content stands below, the part encloses both.
    const TKRRect header = part->GetHeaderRect();
    EXPECT_EQ(header.right, bounds.right);
    EXPECT_EQ(header.bottom, bounds.bottom);
    TKRRect below;
    content->GetBoundsInParent(below);
    EXPECT_EQ(below.top, header.bottom);
    EXPECT_EQ(Size(part).y, header.bottom - header.top + 20);
    // A new title moves it along.
    part->SetTitle(TKRString63("Abcdef"), false);
    first->GetBoundsInParent(bounds);
    // "Abcdef" ends at 11 + 42 = 53, so the part moves from 37 to 58.
    EXPECT_EQ(bounds.left, part->GetTitleRect().right + 5);

    // A replaced header part is only removed; one that leaves is no longer designated.
    TKRCountedPtr<Closing> second = Closing::Make(TKRPoint(10, 10));
    part->SetHeaderPart(second->AsPart());
    EXPECT_EQ(first->closes, 0);
    EXPECT_EQ(first->GetParentLeafPtr(), nullptr);
    second->RemoveFromParent();
    EXPECT_EQ(part->GetHeaderPartPtr(), nullptr);
    // No header part is designated any more at this point, so null changes nothing; the one child
    // left is the content, and the header is back at its 16 rows.
    part->SetHeaderPart(nullptr);
    EXPECT_EQ(part->GetChildCount(), 1);
    EXPECT_EQ(part->GetHeaderRect().bottom - part->GetHeaderRect().top, 16);
}

struct ClickCase {
    const char* name;
    bool content;
    bool collapsible;
    int32_t state;
    TKRPoint point;
    int16_t count;
    bool handled;
    int32_t stateAfter;
    bool revealed;
};

// A click toggles with count 1 on the arrow or with count 2 beside it, and only if the section is
// collapsible and has content; count 3 beside the arrow does nothing. The arrow's rectangle is
// half open: (0, 2) hits it, x 9 misses. Opening asks the parents to show the part, closing does
// not.
TEST_F(CollapsiblePart, AClickOnTheArrowOrADoubleClickTogglesAndAnOpenedPartAsksToBeShown)
{
    // The arrow is (0, 2, 9, 13) in a part at (10, 20) of a node at (30, 40) of the root.
    const ClickCase cases[] = {
        {"count 1 outside the arrow", true, true, 0, {20, 5}, 1, false, 0, false},
        {"count 1 on the arrow collapses", true, true, 0, {4, 6}, 1, true, 1, false},
        {"count 1 on the arrow's top-left corner expands", true, true, 1, {0, 2}, 1, true, 0, true},
        {"count 1 on the arrow's far edge", true, true, 1, {9, 6}, 1, false, 1, false},
        {"count 2 anywhere expands", true, true, 1, {25, 14}, 2, true, 0, true},
        {"count 3 outside the arrow", true, true, 1, {25, 14}, 3, false, 1, false},
        {"'colp' 0", true, false, 0, {4, 6}, 2, false, 0, false},
        {"no content", false, true, 0, {4, 6}, 2, false, 0, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<Host> root = MakeHost(TKRRect(0, 0, 400, 300));
        TKRCountedPtr<TKFNodePart> middle;
        TKFNodePart::Create(middle);
        middle->SetBounds(TKRRect(30, 40, 330, 240), false, false);
        root->AddChild(middle);
        TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
        // Without the widening to the parent the section stays 120 wide, which the revealed
        // rectangle relies on.
        part->SetFillHeader(false);
        if (c.content)
            part->SetContentPart(Content(TKRPoint(120, 40))->AsPart());
        part->SetCollapsibleFlag(c.collapsible);
        // Set before the section has a parent, so nothing this setter sends can reach the root and
        // be counted with the click's request.
        part->SetCollapseState(c.state, true);
        middle->AddChild(part);
        part->SetPosition(TKRPoint(10, 20), false, false);
        const TKFFlagPair result = Click(part, c.point, c.count);
        EXPECT_EQ(result.IsHandled(), c.handled);
        EXPECT_EQ(result.GetSecond(), c.handled) << "consumed with it";
        EXPECT_EQ(part->GetCollapseState(), c.stateAfter);
        if (c.revealed) {
            ASSERT_EQ(root->revealed.size(), 1u);
            // The corner is 30 + 10 = 40 and 40 + 20 = 60; 120 wide and 16 + 40 = 56 high gives
            // 160 and 116.
            EXPECT_EQ(root->revealed[0], TKRRect(40, 60, 160, 116)) << "the opened part in root";
        } else {
            EXPECT_TRUE(root->revealed.empty());
        }
    }
}

struct SplitCase {
    const char* name;
    int32_t style;
    bool answer;
    int32_t splitLines; // DrawLine calls
    bool placed;
    TKRPoint collapsedAt;
    TKRPoint contentAt;
};

// Styles 1 to 3 place the collapsed part by a split position that a responder above must supply.
// Without an answer the part is left where it was and the placement stays pending. The gradient
// style needs no answer, as it places the part by its header.
TEST_F(CollapsiblePart, TheSplitPositionComesOnlyFromAResponderThatAnswersRequest71546)
{
    // The part at (0, 0) of its host: the screen x 120 is local 120. The header is
    // (0, 0, 32, 16); the collapsed part was put at (77, 77) before.
    const SplitCase cases[] = {
        {"gradient, no answer needed", 0, false, 0, true, {37, 0}, {0, 16}},
        {"ruled, no answer", 1, false, 0, false, {77, 77}, {0, 0}},
        {"ruled, answered", 1, true, 2, true, {125, 0}, {120, 0}},
        {"ruled below, no answer", 2, false, 0, false, {77, 77}, {0, 16}},
        {"ruled below, answered", 2, true, 2, true, {125, 0}, {0, 16}},
        {"plain, no answer", 3, false, 0, false, {77, 77}, {0, 16}},
        {"plain, answered", 3, true, 2, true, {125, 0}, {0, 16}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<Host> host = MakeHost(TKRRect(0, 0, 400, 300));
        host->answer = c.answer;
        host->splitX = 120;
        TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
        host->AddChild(part);
        TKRCountedPtr<TKFLeafPart> content = Content(TKRPoint(50, 20));
        TKRCountedPtr<TKFLeafPart> collapsed = Content(TKRPoint(40, 10));
        part->SetContentPart(content->AsPart());
        part->SetCollapseState(1, true);
        part->SetHeaderStyle(c.style);
        // Put at a spot no layout here would choose before it is handed over, so a placement that
        // did not happen can be seen: (77, 77) remains.
        collapsed->SetPosition(TKRPoint(77, 77), false, false);
        part->SetCollapsedPart(collapsed->AsPart());
        // Taken after the setters, so the comparison below covers the requests made by the
        // drawing.
        const int asksBefore = host->splitAsks;
        KFTestContext context;
        part->DrawContent(&context, TKRRect(0, 0, 400, 40));
        EXPECT_EQ(context.Count("DrawLine"), c.splitLines);
        EXPECT_EQ(part->IsCollapsedPlacementPending(), !c.placed);
        // Answered, the part stands next to the split, at 120 + 5 = 125; the gradient's stands
        // next to the header, at 32 + 5 = 37.
        EXPECT_EQ(Bounds(collapsed).left, c.collapsedAt.x);
        EXPECT_EQ(Bounds(collapsed).top, c.collapsedAt.y);
        // Style 1 puts the content at the header's top, and at the split once that is known; the
        // other styles keep it below the header, at 16.
        EXPECT_EQ(Bounds(content).left, c.contentAt.x);
        EXPECT_EQ(Bounds(content).top, c.contentAt.y);
        if (c.style == 0) {
            EXPECT_EQ(host->splitAsks, asksBefore) << "a gradient header never asks";
        }
        if (c.answer) {
            EXPECT_EQ(host->lastAskedWith, TKRPoint(KFSplitPositionUnanswered, 0));
            // The two lines are neighbours, one left of the split and one on it, and run down to
            // 40, the bottom of the update rectangle.
            const std::vector<std::string> lines = context.CallsNamed("DrawLine");
            EXPECT_EQ(lines, std::vector<std::string>(
                                 {"DrawLine(119, 0, 119, 40)", "DrawLine(120, 0, 120, 40)"}));
            const std::vector<std::string> transparency = context.CallsNamed("SetTransparency");
            ASSERT_GE(transparency.size(), 2u);
            EXPECT_EQ(transparency[0], "SetTransparency(0.7)");
            EXPECT_EQ(transparency[1], "SetTransparency(0)");
            const std::vector<std::string> pens = context.CallsNamed("SetPenColor");
            ASSERT_GE(pens.size(), 2u);
            KFTestContext expected;
            expected.SetPenColor(KFSchemeColor(KFCode("MjAc")));
            expected.SetPenColor(TKRColorRGB16(0xDDDD, 0xDDDD, 0xDDDD));
            EXPECT_EQ(pens[0], expected.Calls()[0]);
            EXPECT_EQ(pens[1], expected.Calls()[1]);
            EXPECT_EQ(context.Count("SetDefaultPen"), 1);
        }
        // A pending placement is tried again at the next drawing.
        if (!c.placed) {
            // The answer comes with no setter called in between: the drawing itself asks again and
            // places the part.
            host->answer = true;
            part->DrawContent(&context, TKRRect(0, 0, 400, 40));
            EXPECT_FALSE(part->IsCollapsedPlacementPending());
            EXPECT_EQ(Bounds(collapsed).left, 125);
        }
    }
}

TEST_F(CollapsiblePart, EachStyleDrawsItsBandOrRulesThenTheTitleAndTheArrowOfTheState)
{
    const struct {
        const char* name;
        int32_t style;
        bool content;
        bool collapsible;
        int32_t state;
        int bandSpans;
        int rules;
        // The arrow's image drawn centred in the arrow (0, 2, 9, 13) inset by 2.
        const char* arrow;
    } cases[] = {
        {"gradient, expanded", 0, true, true, 0, 2, 0, "[2 5 7 10]"},
        {"gradient, collapsed", 0, true, true, 1, 2, 0, "[1 4 8 11]"},
        {"gradient, not collapsible", 0, true, false, 1, 2, 0, "[0 2 9 13]"},
        {"gradient, no content", 0, false, true, 0, 2, 0, "[0 2 9 13]"},
        {"ruled", 1, true, true, 0, 0, 2, "[2 5 7 10]"},
        {"ruled below", 2, false, true, 0, 0, 2, "[0 2 9 13]"},
        {"plain", 3, true, true, 1, 0, 0, "[1 4 8 11]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc", c.style);
        if (c.content)
            part->SetContentPart(Content(TKRPoint(120, 40))->AsPart());
        part->SetCollapsibleFlag(c.collapsible);
        part->SetCollapseState(c.state, false);
        KFTestContext context;
        part->DrawContent(&context, TKRRect(0, 0, 300, 60));
        EXPECT_EQ(context.Count("ApplyPixelEffect"), c.bandSpans);
        EXPECT_EQ(context.Count("LineTo"), c.rules);
        if (c.rules) {
            // Both rules start at the title's left edge, 11, which leaves the arrow free, and end
            // at the body's 1000.
            EXPECT_EQ(context.CallsNamed("MoveTo"),
                      std::vector<std::string>({"MoveTo(11, 0)", "MoveTo(11, 1)"}));
            EXPECT_EQ(context.CallsNamed("LineTo"),
                      std::vector<std::string>({"LineTo(1000, 0)", "LineTo(1000, 1)"}));
        }
        EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
                  std::vector<std::string>({"DrawTextInRect([11 0 32 15], \"Abc\", 1, 4)"}));
        const TKRColorRGB16 text =
            c.style == 0 ? TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF) : TKRColorRGB16(0, 0, 0);
        KFTestContext expected;
        expected.SetTextColor(text);
        const std::vector<std::string> colours = context.CallsNamed("SetTextColor");
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(colours.front(), expected.Calls().back()) << "the title's colour";
        // The image keeps its size and is centred on the arrow, even where it is larger than the
        // inset: 5 x 5 gives [2 5 7 10] for an open section, 7 x 7 gives [1 4 8 11] for a closed
        // one, and the neutral 9 x 11 fills [0 2 9 13]. The neutral one also appears where nothing
        // can toggle: without content, or not collapsible even in state 1.
        EXPECT_EQ(ImageDestinations(context), std::vector<std::string>({c.arrow}));
        // The title is drawn before the arrow.
        const std::string names = context.Names();
        EXPECT_LT(names.find("DrawTextInRect"), names.find("DrawOffscreen"));
    }
}

// The update decides whether the arrow is drawn, not how much of it: from x 40 on it misses the
// arrow, from 5 on it cuts it, and the call still names the whole rectangle.
TEST_F(CollapsiblePart, TheArrowIsDrawnOnlyWhereTheUpdateMeetsIt)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    KFTestContext outside;
    part->DrawArrow(&outside, TKRRect(40, 0, 300, 60));
    EXPECT_TRUE(ImageDestinations(outside).empty());
    KFTestContext inside;
    part->DrawArrow(&inside, TKRRect(5, 0, 300, 60));
    EXPECT_EQ(ImageDestinations(inside), std::vector<std::string>({"[0 2 9 13]"}));
}

// The band's pixels over a white ground.
class Band {
public:
    // Wider than the ramp's 256 columns and taller than the header's 16 rows, so the flat part and
    // the untouched rows below can be checked too.
    Band() : fTarget(420, 20) { fTarget.Fill32(0xFFFFFFFFu); }
    // Each call makes a new context over the same pixels, so several partial updates build up in
    // one target.
    void Draw(TKFCollapsiblePart* part, const TKRRect& update)
    {
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&fTarget, &context);
        ASSERT_TRUE(context);
        part->DrawGradientBand(context.Get(), update);
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return fTarget.Pixel32(x, y); }
    // The largest difference of a single colour channel over all pixels; the top byte is not
    // compared.
    int MaxDifference(const Band& other) const
    {
        int most = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 420; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int a = int((Pixel(x, y) >> (8 * c)) & 0xFF);
                    const int b = int((other.Pixel(x, y) >> (8 * c)) & 0xFF);
                    most = std::max(most, std::abs(a - b));
                }
        return most;
    }

private:
    KRMemoryOffscreen fTarget;
};

TEST_F(CollapsiblePart, TheBandRisesFromTheHandleColourToNineTenthsGroundAt256AndStays)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    // With a black handle and a white ground each channel is simply 255 times the ground's share.
    part->SetHandleFill(KFFillAttributes(0, 0, 0, 0));
    Band band;
    band.Draw(part, TKRRect(0, 0, 420, 20));
    // The ground's share at x is the level: 0 at 0, 0.9 x / 256 up to 256, then 0.9.
    for (int32_t x : {0, 128, 256, 400}) {
        SCOPED_TRACE(x);
        // At 128 the level is 0.9 * 128 / 256 = 0.45, so a channel is near 115; at 256 and beyond
        // it is 0.9, near 230. The tolerance of 2 leaves room for rounding.
        const float level = x >= 256 ? 0.9f : 0.9f * float(x) / 256.0f;
        const uint32_t pixel = band.Pixel(x, 8);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(double((pixel >> (8 * c)) & 0xFF), 255.0 * level, 2.0);
    }
    EXPECT_EQ(band.Pixel(0, 8) & 0xFFFFFF, 0u) << "the handle colour itself at the left";
    EXPECT_EQ(band.Pixel(400, 17), 0xFFFFFFFFu) << "only the header's 16 rows";
    EXPECT_EQ(band.Pixel(300, 8), band.Pixel(400, 8)) << "flat past 256";
}

TEST_F(CollapsiblePart, TwoPartialUpdatesOfTheBandGiveTheWholesPixels)
{
    TKRCountedPtr<TKFCollapsiblePart> part = Section("Abc");
    part->SetHandleFill(KFFillAttributes(0x2000, 0x4000, 0x8000, 0));
    Band whole;
    whole.Draw(part, TKRRect(0, 0, 420, 20));
    // The cuts lie near the left end, within the ramp, on either side of its end at 256 and in the
    // flat part. The level has to come from the distance to the part's left edge, not to the
    // update's.
    for (int32_t cut : {1, 100, 200, 255, 256, 257, 300}) {
        SCOPED_TRACE(cut);
        Band pieces;
        pieces.Draw(part, TKRRect(0, 0, cut, 20));
        pieces.Draw(part, TKRRect(cut, 0, 420, 20));
        // The gradient steps whole weights across each span it is given, so a span that
        // starts inside the ramp may round a column one level the other way; a level
        // that started again at a span's edge would be off by far more.
        EXPECT_LE(pieces.MaxDifference(whole), 1) << "no seam";
    }
    // An update that starts left of the part draws from 0 at level 0.
    Band fromLeft;
    // If the level were counted from the update's edge at -40, column 0 would start at 0.9 * 40 /
    // 256, about 0.14 of the ground, instead of the plain handle colour.
    fromLeft.Draw(part, TKRRect(-40, 0, 420, 20));
    EXPECT_LE(fromLeft.MaxDifference(whole), 1);
}

} // namespace kfcollapsibleparttest
