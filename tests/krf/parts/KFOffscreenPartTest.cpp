// The offscreen part: its buffer through the graphics factories, the image rectangle
// with and without the aspect ratio, screen points into buffer pixels, the drawing of
// the buffer and of the checkerboard, and the 'Ofsc' section.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRGlobals.h"
#include "parts/KFNodePart.h"
#include "parts/KFOffscreenPart.h"
#include "parts/KFPartGlobals.h"
#include "support/KFPartTestSupport.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace kfoffscreenparttest {

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

// A memory offscreen that counts its deletions.
class TrackedOffscreen : public KRMemoryOffscreen {
public:
    TrackedOffscreen(int32_t width, int32_t height, uint32_t depth, bool topDown)
        : KRMemoryOffscreen(width, height, depth, true, topDown)
    {
    }
    ~TrackedOffscreen() override { ++deleted; }
    static int deleted;
};
int TrackedOffscreen::deleted = 0;

// What the factory was last asked for, and whether it fails.
struct FactoryCall {
    int32_t width, height;
    uint32_t depth;
    int32_t originX, originY;
    bool topDown, dibSection;
};
std::vector<FactoryCall> g_calls;
bool g_factoryFails = false;
bool g_factoryMakesBottomUp = false; // stands in for a platform that ignores the row order

TKROffscreen* NewTrackedOffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                                  int32_t originY, bool topDown, bool dibSection)
{
    g_calls.push_back({width, height, depth, originX, originY, topDown, dibSection});
    if (g_factoryFails)
        return nullptr;
    return new TrackedOffscreen(width, height, depth, topDown && !g_factoryMakesBottomUp);
}

const KRGraphicsFactories kTrackedFactories = {NewTrackedOffscreen, nullptr};

class OffscreenPart : public testing::Test {
protected:
    void SetUp() override
    {
        fSaved = KRSetGraphicsFactories(&kTrackedFactories);
        g_calls.clear();
        g_factoryFails = false;
        g_factoryMakesBottomUp = false;
        TrackedOffscreen::deleted = 0;
        TKFOffscreenPart::Create(fPart);
        fPart->SetSize(TKRPoint(200, 100), false, false);
    }
    void TearDown() override { KRSetGraphicsFactories(fSaved); }

    TKRRect ImageRect()
    {
        TKRRect r;
        fPart->GetImageRect(r);
        return r;
    }

    TKRCountedPtr<TKFOffscreenPart> fPart;
    const KRGraphicsFactories* fSaved = nullptr;
};

TEST_F(OffscreenPart, IdentityAndItsSecondInterface)
{
    EXPECT_STREQ(fPart->GetClassName(), "TKFOffscreenPart");
    EXPECT_EQ(fPart->GetClassName(), fPart->GetClassName());
    EXPECT_EQ(fPart->GetSectionKey(), KFCode("Ofsc"));
    EXPECT_TRUE(fPart->KeepsAspectRatio());
    EXPECT_EQ(fPart->GetOffscreen(), nullptr);

    const uint32_t count = fPart->GetRefCount();
    {
        TKRCountedPtr<IKFOffscreenPart> side;
        ASSERT_EQ(fPart->AsPart()->QueryInterface(g_KFOffscreenPartInterfaceID, &side), KRNoErr);
        EXPECT_EQ(side.Get(), static_cast<IKFOffscreenPart*>(fPart.Get()));
        EXPECT_EQ(fPart->GetRefCount(), count + 1);
        EXPECT_EQ(side->GetPart(), fPart->AsPart());
        // Counting through the interface is the part's own.
        EXPECT_EQ(side->AddRef(), count + 2);
        EXPECT_EQ(side->Release(), count + 1);
        // Asked again, the cell's old reference goes first.
        ASSERT_EQ(fPart->AsPart()->QueryInterface(g_KFOffscreenPartInterfaceID, &side), KRNoErr);
        EXPECT_EQ(fPart->GetRefCount(), count + 1);
    }
    EXPECT_EQ(fPart->GetRefCount(), count);
    // Other identifiers are the leaf part's.
    TKRCountedPtr<IKFPart> part;
    EXPECT_EQ(fPart->AsPart()->QueryInterface(g_KFPartInterfaceID, &part), KRNoErr);
    EXPECT_EQ(part.Get(), fPart->AsPart());
}

TEST_F(OffscreenPart, TheBufferIsMadeByTheFactoryAndOwnedByThePart)
{
    TKROffscreen* first = fPart->CreateOffscreen(50, 40, 32);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fPart->GetOffscreen(), first);
    ASSERT_EQ(g_calls.size(), 1u);
    const FactoryCall& call = g_calls[0];
    EXPECT_EQ(call.width, 50);
    EXPECT_EQ(call.height, 40);
    EXPECT_EQ(call.depth, 32u);
    EXPECT_EQ(call.originX, 0);
    EXPECT_EQ(call.originY, 0);
    EXPECT_TRUE(call.topDown);
    EXPECT_TRUE(call.dibSection);

    // A new buffer replaces the old one, which is deleted.
    TKROffscreen* second = fPart->CreateOffscreen(8, 8, 32);
    EXPECT_EQ(fPart->GetOffscreen(), second);
    EXPECT_EQ(TrackedOffscreen::deleted, 1);

    // A failing factory leaves no buffer; the old one is deleted all the same.
    g_factoryFails = true;
    EXPECT_EQ(fPart->CreateOffscreen(8, 8, 32), nullptr);
    EXPECT_EQ(fPart->GetOffscreen(), nullptr);
    EXPECT_EQ(TrackedOffscreen::deleted, 2);

    g_factoryFails = false;
    fPart->CreateOffscreen(8, 8, 32);
    fPart->DisposeOffscreen();
    EXPECT_EQ(fPart->GetOffscreen(), nullptr);
    EXPECT_EQ(TrackedOffscreen::deleted, 3);
    fPart->DisposeOffscreen();
    EXPECT_EQ(TrackedOffscreen::deleted, 3);

    // The part's end deletes the buffer it still holds.
    fPart->CreateOffscreen(8, 8, 32);
    fPart = nullptr;
    EXPECT_EQ(TrackedOffscreen::deleted, 4);
}

struct FitCase {
    TKRPoint partSize;
    TKRPoint bufferSize;
    bool keep;
    TKRRect expected;
};

TEST_F(OffscreenPart, TheImageRectangleFitsTheBufferOrStretchesIt)
{
    EXPECT_EQ(ImageRect(), g_KRInvertedRect);
    const FitCase cases[] = {
        {{200, 100}, {50, 50}, true, {50, 0, 150, 100}},
        {{200, 100}, {50, 50}, false, {0, 0, 200, 100}},
        // Taller than wide: the free space is above and below.
        {{100, 200}, {50, 25}, true, {0, 75, 100, 125}},
        // The free pixel is halved by integer division.
        {{101, 100}, {50, 50}, true, {0, 0, 100, 100}},
        // Scale 1/3 in single precision: 10 * 0.333... truncates to 3.
        {{10, 10}, {30, 10}, true, {0, 3, 10, 6}},
    };
    for (const FitCase& c : cases) {
        fPart->SetSize(c.partSize, false, false);
        fPart->SetKeepsAspectRatio(c.keep);
        fPart->CreateOffscreen(c.bufferSize.x, c.bufferSize.y, 32);
        EXPECT_EQ(R(ImageRect()), R(c.expected))
            << c.partSize.x << "x" << c.partSize.y << " keep " << c.keep;
    }
}

TEST_F(OffscreenPart, ScreenPointsMapIntoBufferPixels)
{
    // The part lies at (10, 20) in a parent with no parent: screen and parent agree.
    TKRCountedPtr<TKFNodePart> parent;
    TKFNodePart::Create(parent);
    parent->SetSize(TKRPoint(400, 400), false, false);
    parent->AddChild(fPart);
    fPart->SetPosition(TKRPoint(10, 20), false, false);

    TKRPoint point(40, 60);
    EXPECT_FALSE(fPart->ScreenToImagePoint(point));
    EXPECT_EQ(point, TKRPoint(40, 60));

    fPart->CreateOffscreen(50, 50, 32); // shown at (50, 0, 150, 100)
    struct {
        TKRPoint local;
        bool inside;
        TKRPoint pixel;
    } const cases[] = {
        {{100, 50}, true, {25, 25}}, // the image's centre
        {{50, 0}, true, {0, 0}},     {{149, 99}, true, {49, 49}},
        {{150, 50}, false, {0, 0}}, // right of the image
        {{20, 50}, false, {0, 0}},  // left of it
    };
    for (const auto& c : cases) {
        TKRPoint p(c.local.x + 10, c.local.y + 20);
        EXPECT_EQ(fPart->ScreenToImagePoint(p), c.inside) << c.local.x << "," << c.local.y;
        EXPECT_EQ(p, c.pixel) << c.local.x << "," << c.local.y;
    }
    parent->Close();
}

// A recording context drawing into a memory offscreen prefilled with a marker.
struct Target {
    static constexpr uint32_t kMarker = 0x12345678;
    KRMemoryOffscreen offscreen;
    TKRCountedPtr<KRRecordingContext> context;
    Target(int32_t width, int32_t height, uint32_t depth = 32, bool topDown = true)
        : offscreen(width, height, depth, true, topDown)
    {
        if (depth == 32)
            offscreen.Fill32(kMarker);
        *context.GetCell() = new KRRecordingContext;
        context->SetTargetOffscreen(&offscreen);
    }
    ~Target() { context->DetachTargetOffscreen(); }
};

// The checkerboard's colour at (x, y) for the phase.
uint32_t Checker(int32_t x, int32_t y, const TKRPoint& phase)
{
    return (((x - phase.x) ^ (y - phase.y)) & 16) ? KFCheckerboardGrey : KFCheckerboardWhite;
}

struct CheckerCase {
    bool topDown;
    TKRPoint phase;
};

TEST_F(OffscreenPart, WithoutABufferTheTargetGetsTheCheckerboardAnchoredAtTheOrigin)
{
    const CheckerCase cases[] = {{true, {0, 0}}, {false, {0, 0}}, {true, {5, 3}}, {false, {5, 3}}};
    for (const CheckerCase& c : cases) {
        const std::string what = std::string(c.topDown ? "top-down" : "bottom-up") + " phase " +
                                 std::to_string(c.phase.x) + "," + std::to_string(c.phase.y);
        Target target(60, 50, 32, c.topDown);
        target.context->SetOrigin(c.phase);
        // Local (0, 0, 40, 40) lands at the phase; the map's edge cuts nothing here.
        fPart->DrawContent(target.context, TKRRect(0, 0, 40, 40));
        const TKRRect filled(c.phase.x, c.phase.y, c.phase.x + 40, c.phase.y + 40);
        int wrong = 0;
        for (int32_t y = 0; y < 50; ++y)
            for (int32_t x = 0; x < 60; ++x) {
                const uint32_t expected =
                    filled.Contains(TKRPoint(x, y)) ? Checker(x, y, c.phase) : Target::kMarker;
                wrong += target.offscreen.Pixel32(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << what;
        // The square at the phase origin is white, its neighbours grey.
        EXPECT_EQ(target.offscreen.Pixel32(c.phase.x, c.phase.y), KFCheckerboardWhite) << what;
        EXPECT_EQ(target.offscreen.Pixel32(c.phase.x + 16, c.phase.y), KFCheckerboardGrey) << what;
        EXPECT_EQ(target.offscreen.Pixel32(c.phase.x, c.phase.y + 16), KFCheckerboardGrey) << what;
        EXPECT_EQ(target.offscreen.Pixel32(c.phase.x + 16, c.phase.y + 16), KFCheckerboardWhite)
            << what;
    }
}

TEST_F(OffscreenPart, TheCheckerboardStaysInsideTheMapAndOnlyIn32Bits)
{
    // An update reaching past every edge fills the map and nothing beyond it.
    Target target(20, 20);
    target.context->SetOrigin(TKRPoint(-4, -4));
    fPart->DrawContent(target.context, TKRRect(-100, -100, 300, 300));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(target.offscreen.Pixel32(x, y), Checker(x, y, TKRPoint(-4, -4)))
                << x << "," << y;

    // A 16-bit target is left alone.
    Target shallow(20, 20, 16);
    std::vector<uint8_t> before(static_cast<const uint8_t*>(shallow.offscreen.GetBits()),
                                static_cast<const uint8_t*>(shallow.offscreen.GetBits()) +
                                    shallow.offscreen.GetRowBytes() * 20);
    for (uint8_t& b : before)
        b = 0x5A;
    std::copy(before.begin(), before.end(), static_cast<uint8_t*>(shallow.offscreen.GetBits()));
    fPart->DrawContent(shallow.context, TKRRect(0, 0, 20, 20));
    EXPECT_TRUE(std::equal(before.begin(), before.end(),
                           static_cast<const uint8_t*>(shallow.offscreen.GetBits())));

    // A context without a target draws nothing and asks for nothing else.
    TKRCountedPtr<KRRecordingContext> bare;
    *bare.GetCell() = new KRRecordingContext;
    fPart->DrawContent(bare, TKRRect(0, 0, 20, 20));
    EXPECT_EQ(bare->Names(), "GetTargetPixelMap");
}

TEST_F(OffscreenPart, FillWithCheckerboardCoversTheWholeBufferAtPhaseZero)
{
    fPart->FillWithCheckerboard(); // no buffer: nothing to do
    for (bool bottomUp : {false, true}) {
        g_factoryMakesBottomUp = bottomUp;
        fPart->CreateOffscreen(40, 36, 32);
        auto* buffer = static_cast<KRMemoryOffscreen*>(fPart->GetOffscreen());
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->IsTopDown(), !bottomUp);
        buffer->Fill32(Target::kMarker);
        fPart->FillWithCheckerboard();
        int wrong = 0;
        for (int32_t y = 0; y < 36; ++y)
            for (int32_t x = 0; x < 40; ++x)
                wrong += buffer->Pixel32(x, y) != Checker(x, y, TKRPoint(0, 0));
        EXPECT_EQ(wrong, 0) << (bottomUp ? "bottom-up" : "top-down");
    }
    // A 16-bit buffer keeps its pixels.
    fPart->CreateOffscreen(8, 8, 16);
    auto* shallow = static_cast<KRMemoryOffscreen*>(fPart->GetOffscreen());
    uint8_t* bits = static_cast<uint8_t*>(shallow->GetBits());
    std::fill(bits, bits + shallow->GetRowBytes() * 8, uint8_t(0x5A));
    fPart->FillWithCheckerboard();
    EXPECT_EQ(std::count(bits, bits + shallow->GetRowBytes() * 8, uint8_t(0x5A)),
              static_cast<long>(shallow->GetRowBytes() * 8));
}

TEST_F(OffscreenPart, TheBufferIsDrawnIntoTheImageRectangleClippedToTheUpdate)
{
    fPart->CreateOffscreen(50, 50, 32);
    auto* buffer = static_cast<KRMemoryOffscreen*>(fPart->GetOffscreen());
    buffer->Fill32(0xFF00FF00);

    // An update one pixel wide or tall draws nothing.
    for (const TKRRect& update : {TKRRect(60, 0, 61, 100), TKRRect(0, 10, 200, 11)}) {
        Target target(200, 100);
        fPart->DrawContent(target.context, update);
        EXPECT_EQ(target.context->Count("DrawOffscreenMasked"), 0) << R(update);
        EXPECT_EQ(target.offscreen.Pixel32(60, 10), Target::kMarker) << R(update);
    }

    Target target(200, 100);
    fPart->DrawContent(target.context, TKRRect(0, 0, 100, 100));
    const std::vector<std::string> calls = target.context->CallsNamed("DrawOffscreenMasked");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "DrawOffscreenMasked(ptr, [0 0 50 50], [50 0 150 100], [0 0 100 100], "
                        "ptr, false, false)");
    // The buffer's pixels land in the image rectangle, only as far as the update goes.
    EXPECT_EQ(target.offscreen.Pixel32(50, 0), 0xFF00FF00u);
    EXPECT_EQ(target.offscreen.Pixel32(99, 99), 0xFF00FF00u);
    EXPECT_EQ(target.offscreen.Pixel32(49, 50), Target::kMarker);
    EXPECT_EQ(target.offscreen.Pixel32(100, 50), Target::kMarker);
}

// ---- the 'Ofsc' section

TEST_F(OffscreenPart, TheSectionAlwaysWritesKpARAfterTheLeafTokens)
{
    for (bool keep : {true, false}) {
        fPart->SetKeepsAspectRatio(keep);
        fPart->CreateOffscreen(10, 10, 32); // never written
        const std::string expected =
            KFPartRecord("TKFOffscreenPart", "Ofsc {\r\n" + KFLeafTokens(fPart) + "KpAR " +
                                                 (keep ? "1" : "0") + "\r\n}\r\n");
        EXPECT_EQ(KFWrittenRecord(fPart), expected);
    }
}

TEST_F(OffscreenPart, ARecordReadsIntoAnOffscreenPartAndWritesBackTheSame)
{
    TKRCountedPtr<TKFOffscreenPart> model;
    TKFOffscreenPart::Create(model);
    model->SetPartVersion(1); // what every part read is
    model->SetPartID(7);
    for (const char* keep : {"0", "1"}) {
        const std::string record = KFPartRecord(
            "TKFOffscreenPart", "Ofsc {\r\n" + KFLeafTokens(model) + "KpAR " + keep + "\r\n}\r\n");
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
        ASSERT_TRUE(part);
        ASSERT_STREQ(part->GetClassName(), "TKFOffscreenPart");
        auto* offscreenPart = static_cast<TKFOffscreenPart*>(part.Get());
        EXPECT_EQ(offscreenPart->KeepsAspectRatio(), keep[0] == '1');
        EXPECT_EQ(part->GetPartID(), 7);
        EXPECT_EQ(offscreenPart->GetOffscreen(), nullptr);
        EXPECT_EQ(KFWrittenRecord(part), record);
    }
    // Without 'KpAR' the default holds; other keys are the leaf part's.
    TKRCountedPtr<TKFLeafPart> plain =
        KFReadPartRecord(KFPartRecord("tkfoffscreenpart", "Ofsc {\r\nPIDT 4\r\n}\r\n"));
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->GetClassName(), "TKFOffscreenPart");
    EXPECT_EQ(plain->GetPartID(), 4);
    EXPECT_TRUE(static_cast<TKFOffscreenPart*>(plain.Get())->KeepsAspectRatio());
}

} // namespace kfoffscreenparttest
