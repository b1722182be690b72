// The gradient part, the solid colour part and the colour gradient button: their
// sections byte for byte, what they draw into 32-bit memory offscreens (gradients both
// ways in own and scheme colours, the tiled path, a translucent fill, a multi-stop face
// column by column) and the colour gradient's value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRGradientFill.h"
#include "KRRegion.h"
#include "TKRAAGraphicContext.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFEditButtonPart.h"
#include "controls/KFGradientPart.h"
#include "controls/KFSolidColorPart.h"
#include "core/KFCode.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFSchemeColor.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRPixelCanvas.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"

namespace {

// Each search resumes behind the text just put in, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty pattern is found at any position and the loop would
// not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The node part's own tokens of a part without children.
const std::string kNodeTokens = "ImgT {\r\n}\r\ntile 0\r\nDynS 0\r\nOtoF 0\r\nCInN 1\r\n";

// Hands out a part through its class's own `Create`. The returned pointer holds a reference, so a
// test must keep it in a variable for as long as it uses the part.
template <class T> TKRCountedPtr<T> Made()
{
    TKRCountedPtr<T> part;
    T::Create(part);
    return part;
}

// A written record reads back into the class, and its text writes again byte for byte
// (a read part is of version 1).
void ExpectRoundTrip(const std::string& written, const char* className)
{
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    // A failed ASSERT here leaves this helper but not the test that called it, so the caller goes
    // on with its own checks.
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetClassName(), className);
    const std::string rewritten = KFWrittenRecord(back);
    // The replacement is the one difference allowed between the first text and the second: a part
    // made in memory writes `PVrs 0`, the part read back writes `PVrs 1`.
    EXPECT_EQ(rewritten, Replaced(written, "PVrs 0", "PVrs 1"));
    // From version 1 on the text must be stable: reading and writing once more has to give the
    // same bytes, with nothing left to replace.
    EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(rewritten)), rewritten);
}

// Builds the text a node part should write, in its fixed order: the leaf tokens, the node part's
// tokens, then the tokens of the class under test, all within one `Node` group. The leaf tokens
// are taken from the part at hand, so the tests built on this spell out the class's own section
// alone.
std::string NodeRecord(TKFLeafPart* part, const std::string& own)
{
    return KFPartRecord(part->GetClassName(),
                        "Node {\r\n" + KFLeafTokens(part) + kNodeTokens + own + "}\r\n");
}

// ---- sections

TEST(GradientPartSection, FillsOnlyWhereTheyDifferAndTheValuesAlways)
{
    // The first row holds the default fills, black to white, so neither `SrtF` nor `EndF` appears.
    // A fill with a role is written as its four-letter name without channels; one without a role
    // is written as three decimal channels, 0x1000 becoming 4096. In the last row the end is white
    // like the default, but its role 24 makes it differ, so `EndF` is written. The values are
    // fractions a float holds exactly, so the texts and the comparisons below need no tolerance.
    const struct {
        const char* name;
        KFFillAttributes start, end;
        float startValue, endValue;
        bool vertical;
        std::string own;
    } cases[] = {
        {"defaults", KFFillAttributes(0, 0, 0, 0), KFFillAttributes(65535, 65535, 65535, 0), 0, 0,
         false, "SrtT 0\r\nEndT 0\r\nVert 0\r\n"},
        {"a role start and an end of its own", KFFillAttributes(9, 9, 9, 1),
         KFFillAttributes(0x1000, 0x2000, 0x3000, 0), 0.25f, 0.75f, true,
         "SrtF {\r\nCLID MAVL\r\n}\r\nEndF {\r\nRedT 4096\r\nGrnT 8192\r\nBluT 12288\r\n}\r\n"
         "SrtT 0.25\r\nEndT 0.75\r\nVert 1\r\n"},
        {"white with a role is no default end", KFFillAttributes(0, 0, 0, 0),
         KFFillAttributes(65535, 65535, 65535, 24), 1, 0.5f, false,
         "EndF {\r\nCLID BkDa\r\n}\r\nSrtT 1\r\nEndT 0.5\r\nVert 0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFGradientPart> part = Made<TKFGradientPart>();
        part->SetGradient(c.start, c.end, c.startValue, c.endValue, c.vertical);
        const std::string written = KFWrittenRecord(part);
        EXPECT_EQ(written, NodeRecord(part, c.own));
        ExpectRoundTrip(written, "TKFGradientPart");
        // `read` holds the part while `back` merely points into it, so `read` has to outlive the
        // checks below.
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
        auto* back = static_cast<TKFGradientPart*>(read.Get());
        // In the second case the record carries the role alone, so this comparison passes although
        // the channels 9, 9, 9 were not stored.
        EXPECT_EQ(back->GetStartFill(), c.start);
        EXPECT_EQ(back->GetEndFill(), c.end);
        EXPECT_EQ(back->GetStartValue(), c.startValue);
        EXPECT_EQ(back->GetEndValue(), c.endValue);
        EXPECT_EQ(back->IsVertical(), c.vertical);
    }
}

TEST(SolidColorPartSection, TheFillWhereItIsNotWhiteAndTheTransparencyAlways)
{
    // White is the default, so `Fill` is left out in the first row, yet `Trns` is written even at
    // 0. The last row has white channels too, but its role 23 is enough to bring the `Fill` group
    // back, with the name and no channels.
    const struct {
        const char* name;
        KFFillAttributes fill;
        float transparency;
        std::string own;
    } cases[] = {
        {"defaults", KFFillAttributes(65535, 65535, 65535, 0), 0, "Trns 0\r\n"},
        {"red, half", KFFillAttributes(65535, 0, 0, 0), 0.5f,
         "Fill {\r\nRedT 65535\r\nGrnT 0\r\nBluT 0\r\n}\r\nTrns 0.5\r\n"},
        {"a role", KFFillAttributes(65535, 65535, 65535, 23), 0.25f,
         "Fill {\r\nCLID BkCl\r\n}\r\nTrns 0.25\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFSolidColorPart> part = Made<TKFSolidColorPart>();
        part->SetFillColor(c.fill);
        part->SetTransparency(c.transparency);
        const std::string written = KFWrittenRecord(part);
        EXPECT_EQ(written, NodeRecord(part, c.own));
        ExpectRoundTrip(written, "TKFSolidColorPart");
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
        auto* back = static_cast<TKFSolidColorPart*>(read.Get());
        EXPECT_EQ(back->GetFill(), c.fill);
        EXPECT_EQ(back->GetTransparency(), c.transparency);
    }
}

TEST(GradientPartsSection, KeysInAnyOrderAndTheNodePartsOwnStillRead)
{
    // The keys stand in another order than the writer's, with `CInN` and `tile` of the node part
    // mixed in between the gradient's. The end fill gives its role by number, `CInd 18`, where the
    // writer uses a name.
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(
        KFPartRecord("TKFGradientPart", "Node {\r\nCInN 1\r\nVert 1\r\ntile 1\r\nEndT 0.5\r\n"
                                        "EndF {\r\nCInd 18\r\n}\r\nSrtT 0.125\r\n"
                                        "SrtF {\r\nRedT 7\r\n}\r\n}\r\n"));
    auto* gradient = dynamic_cast<TKFGradientPart*>(read.Get());
    // The cast doubles as the check that the record gave the right class; going on with a null
    // pointer would crash the test program.
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(gradient->IsVertical());
    EXPECT_TRUE(gradient->IsTiled());
    // The record names `RedT` alone, so the two channels it leaves out have to come back as 0.
    EXPECT_EQ(gradient->GetStartFill(), KFFillAttributes(7, 0, 0, 0));
    EXPECT_EQ(gradient->GetEndFill().role, 18);
    EXPECT_EQ(gradient->GetStartValue(), 0.125f);
    EXPECT_EQ(gradient->GetEndValue(), 0.5f);

    // Assigning to `read` gives up the gradient part, so `gradient` must not be used from here on.
    read = KFReadPartRecord(KFPartRecord(
        "TKFSolidColorPart",
        "Node {\r\nCInN 1\r\nTrns 0.75\r\nFill {\r\nCLID HlCl\r\n}\r\nDynS 1\r\n}\r\n"));
    auto* solid = dynamic_cast<TKFSolidColorPart*>(read.Get());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetTransparency(), 0.75f);
    // `HlCl` is the name of the same role that `CInd 18` gave by number above.
    EXPECT_EQ(solid->GetFill().role, 18);
}

TEST(GradientPartsSection, MalformedRecordsRaiseTheirError)
{
    // A number where a group should open is a format error. In the unclosed rows the brace added
    // below closes the fill instead of the `Node` group, which leaves the record one brace short,
    // so reading meets the end of the text first.
    const struct {
        const char* name;
        const char* className;
        std::string section;
        KRErr code;
    } cases[] = {
        {"a start fill that is no group", "TKFGradientPart", "SrtF 5\r\n", KRErrBadFormat},
        {"an end fill never closed", "TKFGradientPart", "EndF {\r\nRedT 1\r\n", KRErrEndOfFile},
        {"a fill that is no group", "TKFSolidColorPart", "Fill 3\r\n", KRErrBadFormat},
        {"a fill never closed", "TKFSolidColorPart", "Fill {\r\n", KRErrEndOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `Raised` runs the lambda and hands back the error it raised, so each row can compare the
        // code and the loop goes on to the next.
        const RaisedError raised = Raised([&] {
            KFReadPartRecord(
                KFPartRecord(c.className, "Node {\r\nCInN 1\r\n" + c.section + "}\r\n"));
        });
        EXPECT_EQ(raised.code, c.code);
    }
}

TEST(ColorGradientPartSection, TheEditButtonsSectionWithoutTheStops)
{
    // This class writes a `Part` group, not the `Node` group of the other two, so `NodeRecord`
    // does not fit and the expected text is put together here.
    TKRCountedPtr<TKFColorGradientPart> part = Made<TKFColorGradientPart>();
    TKRClassArray<TKRGradientStop> stops;
    // One stop is set so that there is something to leave out: the text must not mention it, and
    // the part read back must have none.
    stops.Append(TKRGradientStop(TKRFloatColor{1, 0, 0, 1}, 0.0f));
    part->SetGradient(stops, false, false);
    const std::string written = KFWrittenRecord(part);
    EXPECT_EQ(written,
              KFPartRecord("TKFColorGradientPart", "Part {\r\n" + KFLeafTokens(part) + "}\r\n"));
    ExpectRoundTrip(written, "TKFColorGradientPart");
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    EXPECT_EQ(static_cast<TKFColorGradientPart*>(read.Get())->GetStops().GetStopCount(), 0u);
}

// ---- the solid colour part's interface

TEST(SolidColorPart, ItsSideCountsOnThePartAndItsSettersInvalidate)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(100, 100));
    TKRCountedPtr<TKFSolidColorPart> part = Made<TKFSolidColorPart>();
    window->AddChild(part);
    part->SetBounds(TKRRect(5, 5, 25, 15), false, false);
    EXPECT_EQ(part->GetCoverMode(), 2) << "a possible target part";
    EXPECT_STREQ(part->GetClassName(), "TKFSolidColorPart");

    IKFSolidColorPart* side = part->AsSolidColorPart();
    // The count is taken after the interface pointer was fetched, so the two checks below measure
    // the interface's own `AddRef` and `Release` and nothing that came before.
    const uint32_t count = part->GetRefCount();
    EXPECT_EQ(side->AddRef(), count + 1);
    EXPECT_EQ(side->Release(), count);
    TKRCountedPtr<IKRUnknown> node;
    EXPECT_EQ(part->QueryInterface(g_KFNodePartInterfaceID, &node), KRNoErr);

    // Adding the part and setting its bounds may have left entries, so the list is emptied before
    // the setters are measured.
    window->invalidated.clear();
    side->SetFillColor(KFFillAttributes(1, 2, 3, 0));
    EXPECT_EQ(window->invalidated, std::vector<TKRRect>({TKRRect(5, 5, 25, 15)}));
    side->SetTransparency(0.5f);
    // The list was not cleared after the fill was set, so 2 means that the transparency added one
    // entry of its own.
    EXPECT_EQ(window->invalidated.size(), 2u);
    EXPECT_EQ(part->GetFill(), KFFillAttributes(1, 2, 3, 0));
    EXPECT_EQ(part->GetTransparency(), 0.5f);

    // Registered under their names.
    for (const char* name : {"TKFGradientPart", "TKFSolidColorPart", "TKFColorGradientPart"}) {
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRString255(name), 0, &made, true);
        ASSERT_TRUE(made) << name;
        EXPECT_STREQ(made->GetClassName(), name);
    }
    window->Close();
}

// Follows one setter through to the window's regions: the transparency decides the cover mode, a
// change of the mode marks the window's visibility stale, and the region of the part behind is
// then worked out anew.
TEST(SolidColorPart, OnlyAnOpaqueFillHidesWhatLiesBehindIt)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(100, 50));
    TKRCountedPtr<TKFLeafPart> behind;
    TKRCountedPtrOut<TKFLeafPart>(&behind).AdoptNew(new TKFLeafPart);
    behind->SetBounds(TKRRect(0, 0, 100, 50), false, false);
    window->AddChild(behind);
    TKRCountedPtr<TKFSolidColorPart> solid = Made<TKFSolidColorPart>();
    solid->SetBounds(TKRRect(20, 10, 80, 40), false, false);
    window->AddChild(solid);
    // The solid part comes before the one behind it, so its cover is taken into account when the
    // region of `behind` is made.
    window->passOrder = {solid.Get(), behind.Get()};
    // The order was set directly in the fake window, so regions worked out earlier have to be
    // declared stale by hand.
    window->MarkVisibilityStale();
    // This rectangle lies well within both parts, 20 to 80 by 10 to 40 and 0 to 100 by 0 to 50, so
    // it is either wholly in the region of `behind` or wholly hidden.
    const TKRRect overlap(30, 20, 40, 30);
    // A missing region is recorded as a failure and then counts as not drawing, which keeps the
    // lambda from using a null pointer.
    auto behindDraws = [&] {
        TKRRegion* region = behind->GetDrawRegion();
        EXPECT_NE(region, nullptr);
        return region && region->TestRect(overlap) == KRRegionRectIn;
    };
    // The cover mode goes 2, 0, 0, 2. The middle step changes the transparency but not the mode,
    // so it must not mark the regions stale; the last shows that the way back to opaque is noticed
    // too.
    const struct {
        const char* name;
        float transparency;
        int32_t coverMode;
    } steps[] = {{"translucent", 0.5f, 0}, {"less so", 0.25f, 0}, {"opaque again", 0.0f, 2}};
    EXPECT_EQ(solid->GetCoverMode(), 2);
    EXPECT_FALSE(behindDraws()) << "an opaque fill hides it";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int32_t marks = window->staleMarks;
        // This has to be worked out before the setter runs, since afterwards the part already
        // reports the new mode.
        const bool changes = step.coverMode != solid->GetCoverMode();
        solid->SetTransparency(step.transparency);
        EXPECT_EQ(solid->GetCoverMode(), step.coverMode);
        EXPECT_EQ(window->staleMarks > marks, changes) << "the regions are made again";
        EXPECT_EQ(behindDraws(), step.coverMode == 0);
    }

    // Read from a record the same way.
    for (const char* trns : {"0.25", "0"}) {
        // `Trns` is read straight into a part that no window holds, so the cover mode must follow
        // from reading alone, without a call of the setter.
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFPartRecord(
            "TKFSolidColorPart", std::string("Node {\r\nCInN 1\r\nTrns ") + trns + "\r\n}\r\n"));
        ASSERT_TRUE(read);
        EXPECT_EQ(static_cast<TKFSolidColorPart*>(read.Get())->GetCoverMode(),
                  std::string(trns) == "0" ? 2 : 0)
            << trns;
    }
    window->Close();
}

// ---- drawing into memory

// A 32-bit memory offscreen with an anti-aliased context on it, filled with one pixel.
struct MemoryCanvas {
    MemoryCanvas(int32_t w, int32_t h, uint32_t fill) : offscreen(w, h)
    {
        offscreen.Fill32(fill);
        KRNewAAGraphicContext(&offscreen, &context);
        EXPECT_TRUE(context);
    }
    // The top byte is masked off, so colours can be compared as plain 0xRRGGBB whatever drawing
    // leaves in the fourth byte.
    uint32_t At(int32_t x, int32_t y) const { return offscreen.Pixel32(x, y) & 0xFFFFFF; }
    // The offscreen stands before the context because members are destroyed in reverse order: the
    // context drawing on it goes first.
    KRMemoryOffscreen offscreen;
    TKRCountedPtr<TKRGraphicContext> context;
};

// Stops at the first difference, row by row, so that one wrong gradient gives one message and not
// one for each pixel.
bool SamePixels(const MemoryCanvas& a, const MemoryCanvas& b, int32_t w, int32_t h)
{
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex
                              << a.At(x, y) << " and " << b.At(x, y);
                return false;
            }
    return true;
}

// A shift of 16 gives red, 8 green and 0 blue.
uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

TEST(GradientPartLook, BothWaysInItsOwnAndInSchemeColours)
{
    const KFFillAttributes red(65535, 0, 0, 0);
    // A role draws the scheme's colour whatever its channels say.
    const KFFillAttributes role(65535, 0, 0, 18);
    const KFFillAttributes blue(0, 0, 65535, 0);
    // `first` and `second` are the colours that should reach the drawing routine. They equal the
    // fills' channels except for the role, where the scheme's colour stands in place of the red
    // given with it.
    const struct {
        const char* name;
        KFFillAttributes start, end;
        bool vertical;
        TKRColorRGB16 first, second;
    } cases[] = {
        {"left to right", red, blue, false, TKRColorRGB16(65535, 0, 0), TKRColorRGB16(0, 0, 65535)},
        {"top to bottom", red, blue, true, TKRColorRGB16(65535, 0, 0), TKRColorRGB16(0, 0, 65535)},
        {"from a scheme colour", role, blue, false, KFSchemeRoleColor(18),
         TKRColorRGB16(0, 0, 65535)},
    };
    const int32_t w = 40, h = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFGradientPart> part = Made<TKFGradientPart>();
        part->SetBounds(TKRRect(0, 0, w, h), false, false);
        part->SetGradient(c.start, c.end, 0.0f, 0.0f, c.vertical);
        // Both canvases start from the same grey, so pixels that neither drawing touches compare
        // equal, and a pixel touched by one alone shows up.
        MemoryCanvas drawn(w, h, 0x777777);
        part->DrawContent(drawn.context, TKRRect(0, 0, w, h));
        MemoryCanvas expected(w, h, 0x777777);
        // The reference is the gradient routine called directly with resolved colours. The test
        // thus checks what the part passes on; the edge checks below catch both canvases being
        // wrong in the same way.
        KRDrawGradient(expected.context, TKRRect(0, 0, w, h), TKRRect(0, 0, w, h), c.first,
                       c.second, 0.0f, 0.0f, c.vertical);
        EXPECT_TRUE(SamePixels(drawn, expected, w, h));
        // The first colour at its start edge, the second at the other.
        const uint32_t atStart = drawn.At(0, 0);
        const uint32_t atEnd = c.vertical ? drawn.At(0, h - 1) : drawn.At(w - 1, 0);
        // The edge pixel may already lie a step into the gradient. Over 20 rows a step is up to
        // 255 / 20, about 13, so a tolerance of 16 allows for one.
        EXPECT_NEAR(int(Channel(atStart, 16)), c.first.red >> 8, 16);
        EXPECT_NEAR(int(Channel(atStart, 8)), c.first.green >> 8, 16);
        EXPECT_NEAR(int(Channel(atEnd, 0)), c.second.blue >> 8, 16);
        // Along the other direction nothing changes.
        EXPECT_EQ(drawn.At(5, 3), c.vertical ? drawn.At(30, 3) : drawn.At(5, 15));
    }
}

TEST(GradientPartLook, TheValuesAndTheUpdateRectangleReachTheFill)
{
    const int32_t w = 40, h = 20;
    TKRCountedPtr<TKFGradientPart> part = Made<TKFGradientPart>();
    part->SetBounds(TKRRect(0, 0, w, h), false, false);
    part->SetGradient(KFFillAttributes(0, 0, 0, 0), KFFillAttributes(65535, 65535, 65535, 0), 0.25f,
                      0.75f, false);
    // Smaller than the part on all four sides, so painting too much would show at any edge.
    const TKRRect update(10, 5, 30, 15);
    MemoryCanvas drawn(w, h, 0x336699);
    part->DrawContent(drawn.context, update);
    MemoryCanvas expected(w, h, 0x336699);
    // The update rectangle limits what is painted, while the gradient is still measured over the
    // whole part. Were it measured over the update rectangle, its colours would be squeezed into
    // columns 10 to 29 and would jump between partial redraws.
    KRDrawGradient(expected.context, update, TKRRect(0, 0, w, h), TKRColorRGB16(0, 0, 0),
                   TKRColorRGB16(65535, 65535, 65535), 0.25f, 0.75f, false);
    EXPECT_TRUE(SamePixels(drawn, expected, w, h));
    EXPECT_EQ(drawn.At(5, 10), 0x336699u) << "outside the update rectangle";
    EXPECT_NE(drawn.At(20, 10), 0x336699u);
}

// A tiled gradient part over a 4 x 3 image whose pixels all differ.
class GradientTiles : public ::testing::Test {
protected:
    static constexpr int16_t kImageID = 700;
    // Red tells the column and green the row: red is 20, 60, 100 or 140 and green 30, 90 or 150,
    // with blue fixed at 200. A tile shifted by one pixel in either direction therefore gives a
    // wrong colour.
    static uint8_t Plane(int plane, int x, int y)
    {
        return uint8_t(plane == 0 ? 40 * x + 20 : plane == 1 ? 60 * y + 30 : 200);
    }
    // The colour expected at a point of the part when tiles are laid from its top left corner.
    // Point (5, 4) falls on image pixel (1, 1): red 60, green 90, blue 200, or 0x3C5AC8.
    static uint32_t ImagePixel(int32_t x, int32_t y)
    {
        return (uint32_t(Plane(0, x % 4, y % 3)) << 16) | (uint32_t(Plane(1, x % 4, y % 3)) << 8) |
               Plane(2, 0, 0);
    }
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), kImageID, kruimage::RawImage(4, 3, 3, Plane));
        // The file is opened before the part is given the image's ID, so the ID can be found. As
        // `fImages` is declared before `fPart`, the part is also released before the file goes.
        fImages.Open(b);
        TKFGradientPart::Create(fPart);
        fPart->SetBounds(TKRRect(0, 0, kW, kH), false, false);
        fPart->SetImageID(kImageID);
        fPart->SetTiled(true);
        ASSERT_TRUE(fPart->GetImageDisplay().HasImage());
    }
    // 10 by 7 is no multiple of 4 by 3, so the last column and row of tiles are cut off and
    // partial tiles are tested as well.
    static constexpr int32_t kW = 10;
    static constexpr int32_t kH = 7;
    KRUIImageFile fImages;
    TKRCountedPtr<TKFGradientPart> fPart;
};

TEST_F(GradientTiles, AVerticalPartCopiesOnlyTheTilesWithinTheUpdateAndTheClip)
{
    fPart->SetGradient(KFFillAttributes(0, 0, 0, 0), KFFillAttributes(65535, 65535, 65535, 0), 0, 0,
                       true);
    // The rectangle starts at (1, 1), inside the first tile. Tiles laid from the corner of the
    // update instead of the part's would be off by one in both directions and fail.
    const TKRRect update(1, 1, kW, 6);
    const struct {
        const char* name;
        int32_t clipRight; // a clip region of the columns left of it; 0 for none
    } cases[] = {{"no clip region", 0}, {"a clip region of eight columns", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCanvas drawn(kW, kH, 0x010203);
        TKRRegion clip;
        clip.SetRect(TKRRect(0, 0, c.clipRight, kH));
        // With 0 the region stays empty and is not set at all, since setting it would clip
        // everything away instead of meaning no clip.
        if (c.clipRight)
            drawn.context->SetClipRegion(&clip);
        fPart->DrawContent(drawn.context, update);
        int wrong = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                // Rectangles leave out their right and bottom edges, so with the clip at 8 the
                // last column drawn is 7, and the last row is 5 in both cases.
                const bool inside =
                    update.Contains(TKRPoint(x, y)) && (c.clipRight == 0 || x < c.clipRight);
                const uint32_t expected = inside ? ImagePixel(x, y) : 0x010203u;
                // The counter moves on a mismatch alone, and the first three are reported in
                // detail; the check after the loops still gives the full number.
                if (drawn.At(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << drawn.At(x, y) << " not "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GradientTiles, OtherwiseTheGradientCoversTheImage)
{
    // Shares of 0 paint the gradient's colours whole: no tile shows through.
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical, untiled" : "tiled, not vertical");
        // Tiling takes both flags, tiled and vertical. The two rounds set one of them each, and
        // either must fall back to the gradient.
        fPart->SetTiled(vertical ? false : true);
        // Start and end are the same red, so the expected pixel is exactly 0xFF0000 throughout and
        // no blending has to be worked out.
        fPart->SetGradient(KFFillAttributes(65535, 0, 0, 0), KFFillAttributes(65535, 0, 0, 0), 0, 0,
                           vertical);
        MemoryCanvas drawn(kW, kH, 0x010203);
        fPart->DrawContent(drawn.context, TKRRect(0, 0, kW, kH));
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                ASSERT_EQ(drawn.At(x, y), 0xFF0000u) << x << "," << y;
    }
}

TEST(SolidColorPartLook, HalfTransparentOverTheBackgroundAndTheContextOpaqueAfter)
{
    const int32_t w = 20, h = 10;
    // `share` is how much of the fill's colour remains, 1 minus the transparency. The canvas is
    // black, so the background adds nothing and a channel is simply the colour times the share.
    const struct {
        const char* name;
        KFFillAttributes fill;
        float transparency;
        TKRColorRGB16 colour;
        double share;
    } cases[] = {
        {"red, half", KFFillAttributes(65535, 0, 0, 0), 0.5f, TKRColorRGB16(65535, 0, 0), 0.5},
        {"a role, opaque", KFFillAttributes(0, 0, 0, 18), 0.0f, KFSchemeRoleColor(18), 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFSolidColorPart> part = Made<TKFSolidColorPart>();
        part->SetBounds(TKRRect(0, 0, w, h), false, false);
        part->SetFillColor(c.fill);
        part->SetTransparency(c.transparency);
        MemoryCanvas drawn(w, h, 0x000000);
        // The context comes in with a transparency of its own. Drawing must neither mix it into
        // the result nor put it back: the check below expects 0, not 0.3.
        drawn.context->SetTransparency(0.3f);
        part->DrawContent(drawn.context, TKRRect(2, 2, 12, 8));
        EXPECT_EQ(drawn.context->GetTransparency(), 0.0f);
        const uint32_t inside = drawn.At(5, 5);
        for (int shift : {16, 8, 0}) {
            const uint32_t channel = (shift == 16  ? c.colour.red
                                      : shift == 8 ? c.colour.green
                                                   : c.colour.blue) >>
                                     8;
            // For half red this is 255 * 0.5 + 0.5, cut to 128; the tolerance of 3 leaves room for
            // the rounding of the blend.
            EXPECT_NEAR(int(Channel(inside, shift)), int(channel * c.share + 0.5), 3) << shift;
        }
        EXPECT_EQ(drawn.At(15, 5), 0u) << "only the update rectangle is filled";
        EXPECT_EQ(drawn.At(5, 9), 0u);
    }
}

// ---- the colour gradient button

TKRClassArray<TKRGradientStop> Stops(std::initializer_list<TKRGradientStop> list)
{
    TKRClassArray<TKRGradientStop> stops;
    for (const TKRGradientStop& s : list)
        EXPECT_TRUE(stops.Append(s));
    return stops;
}

// The fourth component is 1 throughout, so the colours are opaque.
const TKRFloatColor kBlackF = {0, 0, 0, 1}, kWhiteF = {1, 1, 1, 1}, kRedF = {1, 0, 0, 1},
                    kGreenF = {0, 1, 0, 1}, kBlueF = {0, 0, 1, 1};

// Keeps the code of each message it gets and answers 0. The `using` line is needed because the
// override would otherwise hide the base class's other forms of `HandleMessage`.
class Listener : public TKFResponder {
public:
    using TKFResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<uint32_t> codes;
};

TEST(ColorGradientPart, TheStopsAreCopiedInAndOutAndNoOneIsTold)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(100, 100));
    TKRCountedPtr<TKFColorGradientPart> part = Made<TKFColorGradientPart>();
    window->AddChild(part);
    part->SetBounds(TKRRect(0, 0, 30, 10), false, false);
    TKRCountedPtr<Listener> listener;
    TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
    part->AddListener(listener);

    // The positions run downwards, 0.75 before 0.25, so a part that sorted its stops would be
    // found out when they are read back.
    TKRClassArray<TKRGradientStop> given =
        Stops({TKRGradientStop(kRedF, 0.75f), TKRGradientStop(kBlueF, 0.25f)});
    window->invalidated.clear();
    // The third argument asks for no redraw and the last for a notification: the first must be
    // obeyed, while the second has no effect here.
    part->SetValue(&given, KFValueTypeGradient, false, true);
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_TRUE(listener->codes.empty()) << "notify is ignored";
    // Changing the caller's array after the call must not reach the part. The array now has three
    // stops, which are handed over further down.
    given[0].position = 0.5f;
    given.Append(TKRGradientStop(kGreenF, 1.0f));

    // The array starts with a stop of its own, to show that reading the gradient replaces the
    // content and does not append to it.
    TKRClassArray<TKRGradientStop> out = Stops({TKRGradientStop(kWhiteF, 0.1f)});
    part->GetGradient(out);
    ASSERT_EQ(out.GetCount(), 2u) << "the old content of the array is replaced";
    EXPECT_EQ(out[0].position, 0.75f) << "in their order, unchanged by the caller's edits";
    EXPECT_TRUE(out[0].colour.Equals(kRedF, 0.0f));
    EXPECT_EQ(out[1].position, 0.25f);
    // The same test in the other direction: changing the array handed out must leave the part's
    // stops alone, so a second read still gives 0.25.
    out[1].position = 0.9f;
    TKRClassArray<TKRGradientStop> again;
    part->GetValue(&again, KFValueTypeGradient);
    EXPECT_EQ(again[1].position, 0.25f);

    part->SetGradient(given, true, false);
    // The redraw flag is true this time, so exactly one invalidation follows; the list was still
    // empty from the clearing above.
    EXPECT_EQ(window->invalidated.size(), 1u);
    EXPECT_EQ(part->GetStops().GetStopCount(), 3u);
    // The part's own stops given back to it are kept.
    part->GetGradient(again);
    part->SetGradient(again, false, false);
    EXPECT_EQ(part->GetStops().GetStopCount(), 3u);

    // A click reports itself as any edit button's does, and opens nothing.
    part->OpenEditor();
    EXPECT_TRUE(listener->codes.empty());
    // The listener is declared after the part and so is released first; it is taken off the part
    // before that happens.
    part->RemoveListener(listener);
    window->Close();
}

// The button drawn over a canvas; the columns of its value as read from the canvas.
class ColorGradientLook : public ::testing::Test {
protected:
    // With 16 columns a column's share of the width is a number of sixteenths, which a float holds
    // exactly, so colours can be compared without a tolerance.
    static constexpr int32_t kW = 16;
    static constexpr int32_t kH = 8;
    static constexpr uint32_t kBackground = 0x5A5A5A;

    static uint32_t Pixel(int r, int g, int b) { return (uint32_t(r) << 16) | (g << 8) | b; }
};

TEST_F(ColorGradientLook, EachColumnTakesTheGradientAtItsShareOfTheWidth)
{
    TKRCountedPtr<TKFColorGradientPart> part = Made<TKFColorGradientPart>();
    part->SetBounds(TKRRect(0, 0, kW, kH), false, false);
    part->SetGradient(Stops({TKRGradientStop(kBlackF, 0.0f), TKRGradientStop(kWhiteF, 1.0f)}),
                      false, false);
    KRPixelCanvas canvas(kW, kH, kBackground);
    part->DrawContent(canvas.Context(), TKRRect(0, 0, kW, kH));
    // Inside the frame every row of a column is the grey of x / 16, times 255, truncated.
    for (int32_t x = 1; x < kW - 2; ++x) {
        // Column 8 gives 255 * 8 / 16 = 127.5, cut to 127. The integer division does the
        // truncation, so rounding in the part would fail here.
        const int grey = 255 * x / kW;
        // The loops leave out the first column and row and the last two of each, where the
        // button's frame is drawn.
        for (int32_t y = 1; y < kH - 2; ++y)
            ASSERT_EQ(canvas.Pixel(x, y), Pixel(grey, grey, grey)) << x << "," << y;
    }
}

TEST_F(ColorGradientLook, StopsOfOnePositionFollowTheTieRule)
{
    // Unsorted, two at 0.5: below it the later of the two is the upper stop, from it on
    // the lower; the earlier one never shows.
    TKRCountedPtr<TKFColorGradientPart> part = Made<TKFColorGradientPart>();
    part->SetBounds(TKRRect(0, 0, kW, kH), false, false);
    // By position the stops are white at 0, green and red at 0.5, and blue at 1. Column 4 has
    // share 0.25, halfway from white to red; column 12 has share 0.75, halfway from red to blue.
    part->SetGradient(Stops({TKRGradientStop(kGreenF, 0.5f), TKRGradientStop(kRedF, 0.5f),
                             TKRGradientStop(kBlueF, 1.0f), TKRGradientStop(kWhiteF, 0.0f)}),
                      false, false);
    KRPixelCanvas canvas(kW, kH, kBackground);
    part->DrawContent(canvas.Context(), TKRRect(0, 0, kW, kH));
    EXPECT_EQ(canvas.Pixel(4, 3), Pixel(255, 127, 127)) << "halfway from white to red";
    EXPECT_EQ(canvas.Pixel(8, 3), Pixel(255, 0, 0)) << "at the two stops";
    EXPECT_EQ(canvas.Pixel(12, 3), Pixel(127, 0, 127)) << "halfway from red to blue";
    // From white to red, green and blue fall together, so they must be equal up to column 7. From
    // column 8 on there is no green at all. Any trace of the green stop would break one of the
    // two.
    for (int32_t x = 1; x < kW - 2; ++x)
        EXPECT_EQ((canvas.Pixel(x, 3) >> 8) & 0xFF, x < 8 ? (canvas.Pixel(x, 3) & 0xFF) : 0u)
            << "no green but the white's: " << x;
}

TEST_F(ColorGradientLook, WithoutStopsOnlyTheFrameIsDrawn)
{
    TKRCountedPtr<TKFColorGradientPart> part = Made<TKFColorGradientPart>();
    part->SetBounds(TKRRect(0, 0, kW, kH), false, false);
    // A plain edit button of the same size serves as the reference for the frame, so the test need
    // not know how the frame looks.
    TKRCountedPtr<TKFEditButtonPart> plain;
    TKFEditButtonPart::Create(plain);
    plain->SetBounds(TKRRect(0, 0, kW, kH), false, false);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "never set" : "emptied");
        KRPixelCanvas face(kW, kH, kBackground), frame(kW, kH, kBackground);
        part->DrawContent(face.Context(), TKRRect(0, 0, kW, kH));
        plain->DrawContent(frame.Context(), TKRRect(0, 0, kW, kH));
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                ASSERT_EQ(face.Pixel(x, y), frame.Pixel(x, y)) << x << "," << y;
        // The two faces could agree by both painting the inside, so one inner pixel is checked to
        // be still the background.
        EXPECT_EQ(face.Pixel(5, 3), kBackground);
        // Prepares the second round: a stop is set and then taken away again, and the part must
        // draw as if it had had none.
        part->SetGradient(Stops({TKRGradientStop(kRedF, 0.0f)}), false, false);
        part->SetGradient(TKRClassArray<TKRGradientStop>(), false, false);
    }
}

// Memory buffers of one row order for the button, on recording contexts that copy them.
template <bool TopDown>
TKROffscreen* NewBuffer(int32_t w, int32_t h, uint32_t depth, int32_t, int32_t, bool, bool)
{
    // The row order is a template argument because the factory is a plain function with fixed
    // parameters and has no place to pass it. The new buffer belongs to the caller.
    return new KRMemoryOffscreen(w, h, depth, true, TopDown);
}

TEST_F(ColorGradientLook, TheBufferIsFilledInEitherRowOrderAndCopiedWhole)
{
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const KRGraphicsFactories factories = {topDown ? NewBuffer<true> : NewBuffer<false>,
                                               KRNewRecordingDeviceContext};
        // The factories hold for the whole program, so the earlier ones are kept and put back at
        // the end of the round.
        const KRGraphicsFactories* before = KRSetGraphicsFactories(&factories);
        {
            // The inner block ends the life of the part, the context and the target while the
            // factories that made their objects are still set.
            TKRCountedPtr<TKFColorGradientPart> part = Made<TKFColorGradientPart>();
            part->SetBounds(TKRRect(0, 0, kW, kH), false, false);
            // 0.4375 is 7 / 16 and 0.5 is 8 / 16, so the change from red to blue falls between
            // columns 7 and 8 and no column shows a blend.
            part->SetGradient(Stops({TKRGradientStop(kRedF, 0.0f), TKRGradientStop(kRedF, 0.4375f),
                                     TKRGradientStop(kBlueF, 0.5f), TKRGradientStop(kBlueF, 1.0f)}),
                              false, false);
            KRMemoryOffscreen target(kW, kH);
            target.Fill32(0xFF000000u | kBackground);
            TKRCountedPtr<TKRGraphicContext> context;
            KRMakeGraphicContext(&target, &context);
            ASSERT_TRUE(context);
            part->DrawContent(context, TKRRect(0, 0, kW, kH));
            // The cast holds because the factory set above makes its buffers of this very class.
            auto* buffer = static_cast<KRMemoryOffscreen*>(part->GetValueOffscreen());
            ASSERT_NE(buffer, nullptr);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    // Blue, green, red and a fourth byte of 0.
                    const uint32_t expected = x < kW / 2 ? 0x00FF0000u : 0x000000FFu;
                    // The buffer is compared with all 32 bits, so its fourth byte must be 0; the
                    // target is compared by colour alone. Both take in the outermost rows and
                    // columns, which the tests on the pixel canvas leave out.
                    ASSERT_EQ(buffer->Pixel32(x, y), expected) << x << "," << y;
                    ASSERT_EQ(target.Pixel32(x, y) & 0xFFFFFF, expected) << x << "," << y;
                }
            // The part is disconnected while the target and the context it drew on still exist.
            part->Disconnect();
        }
        KRSetGraphicsFactories(before);
    }
}

} // namespace
