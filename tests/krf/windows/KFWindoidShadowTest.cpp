// The windoid's drop shadow: where it sits, the pieces of its blurred silhouette and
// when they are built again, its drawing under the window-shadow preference, and the
// resize band round the client rectangle with its edges and cursors.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRBlurredMask.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRUIImageFile.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// Keeps what each masked drawing was given.
class MaskedDrawings : public KRRecordingContext {
public:
    // The source is kept as an address, so a test can tell whether the shadow drew from its own
    // cached piece or from a copy.
    struct Call {
        const TKRPixelBufferInfo* source;
        TKRRect srcRect, dstRect, clipRect;
        float transparency;
    };
    void DrawOffscreenMasked(const TKRPixelBufferInfo* source, const TKRRect& srcRect,
                             const TKRRect& dstRect, const TKRRect& clipRect, TKRPixelFX* engine,
                             bool blitFlag, bool effectFlag) override
    {
        // A drawing without an engine is noted as -1, which cannot be mistaken for a real
        // transparency such as 0.6. The call then goes on to the base class, so it also appears in
        // the general call list.
        calls.push_back({source, srcRect, dstRect, clipRect, engine ? engine->transparency : -1});
        KRRecordingContext::DrawOffscreenMasked(source, srcRect, dstRect, clipRect, engine,
                                                blitFlag, effectFlag);
    }
    std::vector<Call> calls;
};

// Stands in for the windoid's request handling: keeps the requests that reach it.
class RequestKeepingWindoid : public TKFWindoidPart {
public:
    using TKFWindoidPart::TKFWindoidPart;
    // A resize request stops here and does not reach the real windoid's handling, so a simulated
    // click starts no resizing. The request is copied because the message carries a mere pointer
    // to it.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFWindoidRequestMessage)
            return TKFWindoidPart::HandleMessage(code, sender, data);
        requests.push_back(*reinterpret_cast<const KFWindoidRequest*>(data));
        return 1;
    }
    std::vector<KFWindoidRequest> requests;
};

// Reads one mask byte by picture coordinates, whichever way the rows are stored. In a bottom-up
// map of height 10, y 0 becomes row -9 and y 9 becomes row 0, so base stands at the last picture
// line and the sign of rowStep gives the direction.
uint8_t MaskByte(const TKRPixelBufferInfo& map, int32_t x, int32_t y)
{
    const int32_t row = map.topDown ? y : y + 1 - map.height;
    return static_cast<const uint8_t*>(map.base)[map.rowStep * row + x];
}

// The width is widened to 64 bits first, so the product is computed in 64 bits too.
int64_t Area(const TKRRect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

// A resizable floating windoid in a desktop with its shadow attached, as the docker
// attaches it, and placed.
class WindoidShadow : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        desktop.emplace();
        TKRWindowInfo info;
        info.bounds = TKRRect(100, 80, 300, 200);
        // The resize band answers just for a resizable windoid, so the edge tests depend on this.
        info.resizable = 1;
        TKRCountedPtrOut<RequestKeepingWindoid>(&windoid).AdoptNew(
            new RequestKeepingWindoid(info, KFWindoidKindFloating));
        windoid->RefreshKind();
        windoid->Show(true, false);
        windoid->GetShadow(shadow);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the shadow without checking it.
        ASSERT_TRUE(shadow);
        windoid->AddContentPartAt(shadow, windoid, false);
        // Adding the shadow does not settle its bounds for the tests; this fit places it round the
        // other children.
        windoid->FitToChildren(true);
    }
    // Undone in reverse: the shadow reference, the windoid, the desktop it was shown in, and the
    // application last.
    void TearDown() override
    {
        shadow = nullptr;
        windoid->Close();
        windoid = nullptr;
        desktop.reset();
        KFClearWindowList();
        ApplicationTest::TearDown();
    }
    // The client rectangle in the shadow's coordinates.
    TKRRect Client()
    {
        TKRRect client;
        windoid->GetClientRect(client);
        shadow->ScreenToLocalRect(client);
        return client;
    }
    // Every part of the windoid but the shadow, united, in the windoid's coordinates.
    TKRRect OthersUnited()
    {
        TKRRect area;
        // Sets the rectangle to the start value for Union, so that the result comes from the
        // children and not from an initial rectangle at 0, 0.
        area.SetUnionStart();
        TKRCountedPtrArray<TKFLeafPart>& own = windoid->GetOwnChildren();
        for (uint32_t i = 0; i < own.GetCount(); ++i) {
            // The shadow is left out because its expected bounds are worked out from this area;
            // counting it would make the check circular.
            if (own[i] == shadow.Get())
                continue;
            TKRRect child;
            own[i]->GetBoundsInParent(child);
            area.Union(child);
        }
        return area;
    }
    // Updates the whole of the shadow, so each piece meets the update rectangle.
    void Draw(KRRecordingContext& context)
    {
        TKRRect local;
        shadow->GetLocalBounds(local);
        shadow->DrawContent(&context, local);
    }

    KRUIImageFile memory; // memory offscreens
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    // Optional, so that SetUp can build the desktop after the application and TearDown can destroy
    // it before the application goes.
    std::optional<KFStandInDesktop> desktop;
    TKRCountedPtr<RequestKeepingWindoid> windoid;
    TKRCountedPtr<TKFShadowAdornment> shadow;
};

// A shadow from the registered factory has the windoid's defaults, while Create takes the offset,
// radius and transparency from its caller. Neither has a cache until one is built.
TEST_F(WindoidShadow, IsRegisteredWithItsDefaultsAndTakesTheMenusSettings)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFShadowAdornment"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    found[0]->GetFactory()(&part);
    auto* made = dynamic_cast<TKFShadowAdornment*>(part.Get());
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "TKFShadowAdornment");
    EXPECT_EQ(made->GetOffset(), TKRPoint(7, 7));
    EXPECT_EQ(made->GetBlurRadius(), 8);
    EXPECT_FLOAT_EQ(made->GetTransparency(), 0.6f);
    EXPECT_TRUE(made->GetOptimizedBlur());
    EXPECT_FALSE(made->IsCacheValid());

    TKRCountedPtr<TKFShadowAdornment> menu;
    TKFShadowAdornment::Create(menu, TKRPoint(0, 4), 8, 0.6f);
    EXPECT_EQ(menu->GetOffset(), TKRPoint(0, 4));
    menu->SetOffset(TKRPoint(2, 3));
    menu->SetBlurRadius(5);
    menu->SetTransparency(0.25f);
    EXPECT_EQ(menu->GetOffset(), TKRPoint(2, 3));
    EXPECT_EQ(menu->GetBlurRadius(), 5);
    EXPECT_FLOAT_EQ(menu->GetTransparency(), 0.25f);
}

// The blur reaches twice the radius on each side, 16 for a radius of 8, and the offset moves the
// whole. If the other parts span 0 to 200 across, the shadow spans -9 to 223.
TEST_F(WindoidShadow, CoversEverythingElseMovedByTheOffsetAndGrownByTwiceTheRadius)
{
    TKRRect others = OthersUnited();
    TKRRect bounds;
    shadow->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(others.left + 7 - 16, others.top + 7 - 16, others.right + 7 + 16,
                              others.bottom + 7 + 16));

    // A windoid one pixel wider: the shadow follows.
    TKRRect client;
    windoid->GetClientRect(client);
    client.right += 1;
    windoid->SetPlatformBounds(client, true, true);
    others = OthersUnited();
    shadow->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds.right, others.right + 7 + 16);
    EXPECT_EQ(bounds.left, others.left + 7 - 16);

    // The menu's form: straight down by 4.
    shadow->SetOffset(TKRPoint(0, 4));
    // A new offset takes effect on the bounds at the next fit.
    windoid->FitToChildren(true);
    others = OthersUnited();
    shadow->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(others.left - 16, others.top + 4 - 16, others.right + 16,
                              others.bottom + 4 + 16));
}

// Edges are bits: 1 top, 2 bottom, 4 left and 8 right, and a corner is the sum of two, such as 4 +
// 1 = 5 above and left. The band is not symmetric: it covers 7 columns to the left of the client,
// but on the right it starts one past client.right and covers 6.
TEST_F(WindoidShadow, TheBandsEdgesAndCursors)
{
    const TKRRect c = Client();
    // The middle of a side is far from the corners, so a point there can answer for one edge
    // alone.
    const int32_t midX = (c.left + c.right) / 2;
    const int32_t midY = (c.top + c.bottom) / 2;
    struct Case {
        const char* where;
        TKRPoint point;
        uint32_t edges;
        int32_t cursor;
    };
    const Case cases[] = {
        {"inside", {midX, midY}, 0, 0},
        {"the column at client right", {c.right, midY}, 0, 0},
        {"client right + 1", {c.right + 1, midY}, 8, 10023},
        {"client right + 6", {c.right + 6, midY}, 8, 10023},
        {"client right + 7", {c.right + 7, midY}, 0, 0},
        {"client left - 1", {c.left - 1, midY}, 4, 10023},
        {"client left - 7", {c.left - 7, midY}, 4, 10023},
        {"client left - 8", {c.left - 8, midY}, 0, 0},
        {"client bottom + 1", {midX, c.bottom + 1}, 2, 10022},
        {"the row at client bottom", {midX, c.bottom}, 0, 0},
        {"client top - 1", {midX, c.top - 1}, 1, 10022},
        {"client top - 7", {midX, c.top - 7}, 1, 10022},
        {"above and left", {c.left - 1, c.top - 1}, 5, 10021},
        {"above and right", {c.right + 1, c.top - 1}, 9, 10031},
        {"below and left", {c.left - 3, c.bottom + 3}, 6, 10031},
        {"below and right", {c.right + 3, c.bottom + 3}, 10, 10021},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        EXPECT_EQ(shadow->GetEdgeMask(k.point), k.edges);
        // Starts at -1, so the expected 0 outside the band shows that GetCursorAt really wrote a
        // value.
        int32_t cursor = -1;
        EXPECT_EQ(shadow->GetCursorAt(k.point, cursor), 0);
        EXPECT_EQ(cursor, k.cursor);
        // Outside the band the shadow does not claim the point, although its bounds cover it, so
        // clicks there are left to other parts.
        EXPECT_EQ(shadow->ContainsPoint(k.point), k.edges != 0);

        // Emptied for each case, so the count below belongs to this click alone.
        windoid->requests.clear();
        TKFFlagPair result;
        shadow->HandleMouseDown(result, k.point, nullptr);
        EXPECT_EQ(result.GetBits(), k.edges ? 3u : 0u);
        if (!k.edges) {
            EXPECT_TRUE(windoid->requests.empty());
            continue;
        }
        ASSERT_EQ(windoid->requests.size(), 1u);
        EXPECT_EQ(windoid->requests[0].request, KFWindoidRequestResize);
        EXPECT_EQ(windoid->requests[0].edges, k.edges);
    }
}

TEST_F(WindoidShadow, WithoutOptimizedBlurOrResizingItNeverTakesTheMouse)
{
    const TKRRect c = Client();
    const TKRPoint right(c.right + 2, (c.top + c.bottom) / 2);
    // Confirms that the point lies in the band at first; otherwise the zeros below would prove
    // nothing.
    ASSERT_EQ(shadow->GetEdgeMask(right), 8u);

    shadow->SetOptimizedBlur(false);
    for (const TKRPoint& p : {right, TKRPoint(c.left - 1, c.top - 1), TKRPoint(c.left - 3, c.bottom)}) {
        EXPECT_EQ(shadow->GetEdgeMask(p), 0u);
        EXPECT_FALSE(shadow->ContainsPoint(p));
        int32_t cursor = -1;
        shadow->GetCursorAt(p, cursor);
        EXPECT_EQ(cursor, 0);
        TKFFlagPair result;
        shadow->HandleMouseDown(result, p, nullptr);
        EXPECT_EQ(result.GetBits(), 0u);
    }
    EXPECT_TRUE(windoid->requests.empty());

    // Switched back on, so that the missing resizable flag is the sole reason for the last zero.
    shadow->SetOptimizedBlur(true);
    TKRWindowInfo info = windoid->GetWindowInfo();
    info.resizable = 0;
    windoid->SetWindowInfo(info);
    EXPECT_EQ(shadow->GetEdgeMask(right), 0u) << "a windoid that cannot be resized";
}

// Builds the expected mask independently, from a rendering of the windoid blurred with the
// shadow's radius, and compares it with the pieces byte by byte.
TEST_F(WindoidShadow, ThePiecesHoldTheBlurredSilhouetteOutsideTheClient)
{
    shadow->UpdateCache();
    ASSERT_TRUE(shadow->IsCacheValid());
    const std::vector<TKFShadowAdornment::Piece>& pieces = shadow->GetPieces();
    ASSERT_FALSE(pieces.empty());

    std::unique_ptr<TKROffscreen> picture(windoid->RenderToOffscreen(true));
    ASSERT_NE(picture, nullptr);
    std::unique_ptr<TKROffscreen> mask(
        KRCreateBlurredMask(picture->GetPixelMapConst(), nullptr, 8, 2));
    ASSERT_NE(mask, nullptr);
    const TKRPixelBufferInfo& expected = *mask->GetPixelMapConst();
    TKRRect local;
    shadow->GetLocalBounds(local);
    // Equal sizes mean that a point in the shadow's local coordinates is the same point in the
    // mask, so the comparison below needs no shift.
    ASSERT_EQ(local, TKRRect(0, 0, expected.width, expected.height))
        << "the mask lies over the shadow";

    const TKRRect client = Client();
    int64_t covered = 0;
    // Guards against an empty result: two masks full of zeros would match everywhere.
    bool someShade = false;
    for (const TKFShadowAdornment::Piece& piece : pieces) {
        const TKRRect& r = piece.bounds;
        EXPECT_FALSE(r.Intersects(client)) << KRRecordingContext::Text(r);
        EXPECT_TRUE(local.ContainsRect(r)) << KRRecordingContext::Text(r);
        // The areas should add up to the frame between the shadow's bounds and the client. A
        // missing strip makes the sum too small, and pieces that overlap make it too large.
        covered += Area(r);
        EXPECT_EQ(piece.pixels.depth, 8u);
        EXPECT_EQ(piece.pixels.extra, uint32_t(KRPixelKindMask));
        // Rows are padded to a multiple of 4 bytes, so a piece 5 pixels wide needs at least 8
        // bytes a row.
        EXPECT_EQ(piece.pixels.rowBytes % 4, 0u);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint8_t want = MaskByte(expected, x, y);
                someShade = someShade || want;
                // The piece's own pixels start at 0, 0, hence the subtraction of its left and top.
                ASSERT_EQ(MaskByte(piece.pixels, x - r.left, y - r.top), want)
                    << "at " << x << ", " << y;
            }
    }
    EXPECT_EQ(covered, Area(local) - Area(client)) << "the rim, each pixel once";
    EXPECT_TRUE(someShade);
}

// Without the option the client is not cut out: a single piece covers the full local bounds, and
// drawing it takes one call.
TEST_F(WindoidShadow, WithoutOptimizedBlurOnePieceHoldsTheWholeMask)
{
    shadow->SetOptimizedBlur(false);
    shadow->UpdateCache();
    const std::vector<TKFShadowAdornment::Piece>& pieces = shadow->GetPieces();
    ASSERT_EQ(pieces.size(), 1u);
    TKRRect local;
    shadow->GetLocalBounds(local);
    EXPECT_EQ(pieces[0].bounds, local);

    MaskedDrawings context;
    Draw(context);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].dstRect, local);
}

TEST_F(WindoidShadow, TheCacheIsBuiltAgainOnlyWhenTheSizeOrTheBlurChanges)
{
    shadow->UpdateCache();
    ASSERT_TRUE(shadow->IsCacheValid());
    // Kept to be compared after a later UpdateCache, which must leave the existing pieces in
    // place.
    const TKRPixelBufferInfo* first = &shadow->GetPieces()[0].pixels;

    TKRPoint position;
    windoid->GetPosition(position);
    windoid->SetPosition(TKRPoint(position.x + 15, position.y + 4), true, true);
    EXPECT_TRUE(shadow->IsCacheValid()) << "a move keeps the size";
    // Setting the value it already has must not throw the cache away.
    shadow->SetOptimizedBlur(true);
    EXPECT_TRUE(shadow->IsCacheValid()) << "no change";
    shadow->UpdateCache();
    EXPECT_EQ(&shadow->GetPieces()[0].pixels, first) << "nothing was built";

    TKRRect client;
    windoid->GetClientRect(client);
    client.bottom += 1;
    windoid->SetPlatformBounds(client, true, true);
    // The change of size just marks the cache as out of date; the pieces are built again by the
    // UpdateCache that follows.
    EXPECT_FALSE(shadow->IsCacheValid()) << "one pixel taller";
    shadow->UpdateCache();
    EXPECT_TRUE(shadow->IsCacheValid());

    shadow->SetOptimizedBlur(false);
    EXPECT_FALSE(shadow->IsCacheValid());
    // Built once more, so that the invalid cache seen after detaching is the work of
    // DetachAdornments and not left over from the changed option.
    shadow->UpdateCache();
    windoid->DetachAdornments();
    EXPECT_FALSE(shadow->IsCacheValid()) << "the windoid lets it go";
}

// Drawing builds the cache by itself when it is needed, so this test never calls UpdateCache. With
// the preference off it returns before building.
TEST_F(WindoidShadow, DrawsThePiecesItMeetsAndNothingWithoutTheShadowPreference)
{
    app->fDisplayOptions.windowShow = 0;
    MaskedDrawings context;
    Draw(context);
    EXPECT_TRUE(context.calls.empty());
    EXPECT_TRUE(context.Calls().empty());
    EXPECT_FALSE(shadow->IsCacheValid()) << "not even built";

    app->fDisplayOptions.windowShow = 1;
    Draw(context);
    const std::vector<TKFShadowAdornment::Piece>& pieces = shadow->GetPieces();
    ASSERT_EQ(context.calls.size(), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TKRRect& r = pieces[i].bounds;
        // The same address means that the cached pixels are drawn directly, without a copy.
        EXPECT_EQ(context.calls[i].source, &pieces[i].pixels);
        // Source and destination have the same size, so the piece is drawn unscaled.
        EXPECT_EQ(context.calls[i].srcRect, TKRRect(0, 0, r.right - r.left, r.bottom - r.top));
        EXPECT_EQ(context.calls[i].dstRect, r);
        EXPECT_FLOAT_EQ(context.calls[i].transparency, 0.6f);
    }

    // Only the pieces that meet the update rectangle: here the right of the client.
    const TKRRect c = Client();
    // A strip 4 pixels wide beside the client's right edge, which the pieces on the far side do
    // not meet.
    const TKRRect update(c.right, c.top, c.right + 4, c.bottom);
    context.calls.clear();
    shadow->DrawContent(&context, update);
    ASSERT_FALSE(context.calls.empty());
    EXPECT_LT(context.calls.size(), pieces.size());
    for (const MaskedDrawings::Call& call : context.calls) {
        EXPECT_TRUE(call.dstRect.Intersects(update)) << KRRecordingContext::Text(call.dstRect);
        // The clip is the update rectangle itself, so a piece that reaches beyond it is cut off
        // there.
        EXPECT_EQ(call.clipRect, update);
    }
}

// Drawing must survive a failure to get an offscreen. The cache then counts as valid with no
// pieces, so later drawings do not repeat the failing build each time.
TEST_F(WindoidShadow, AFailedBuildIsCaughtAndLeavesNoPieces)
{
    // A factory table whose offscreen function returns null, which makes the build fail.
    const KRGraphicsFactories none = {
        [](int32_t, int32_t, uint32_t, int32_t, int32_t, bool, bool) -> TKROffscreen* {
            return nullptr;
        },
        nullptr};
    const KRGraphicsFactories* saved = KRSetGraphicsFactories(&none);
    MaskedDrawings context;
    EXPECT_NO_THROW(Draw(context));
    // Put back before the checks, because the replacement table is a local of this test.
    KRSetGraphicsFactories(saved);
    EXPECT_TRUE(shadow->IsCacheValid()) << "not tried again until the next change";
    EXPECT_TRUE(shadow->GetPieces().empty());
    EXPECT_TRUE(context.calls.empty());
}

// The radius of 20 in the record is passed over and the default 8 stays, whereas the blur option
// is taken from it.
TEST_F(WindoidShadow, ReadsOptimizedBlurAndIgnoresTheRadius)
{
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFPartRecord(
        "TKFShadowAdornment", "Node {\r\nBluR 20\r\nOptB 0\r\nPIDT 77\r\nCInN 1\r\n}\r\n"));
    auto* made = dynamic_cast<TKFShadowAdornment*>(read.Get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetBlurRadius(), 8);
    EXPECT_FALSE(made->GetOptimizedBlur());
    EXPECT_EQ(made->GetPartID(), 77) << "the tokens after 'BluR' are still read";
}

// Title bar and shadow are attached as children, yet the windoid leaves them out when it writes
// itself. The shadow's blur option would be lost that way, so it goes into the windoid's own
// record.
TEST_F(WindoidShadow, AWrittenWindoidHoldsNoAdornment)
{
    TKRCountedPtr<TKFTitleBarAdornment> bar;
    windoid->GetTitleBar(bar);
    ASSERT_EQ(bar->GetParentLeafPtr(), windoid.Get());
    shadow->SetOptimizedBlur(false);
    const std::string written = KFWrittenRecord(windoid);
    // Both class names end in this word, so one search covers the title bar and the shadow.
    EXPECT_EQ(written.find("Adornment"), std::string::npos) << written;
    EXPECT_NE(written.find("OptB 0"), std::string::npos) << "the windoid writes the option";
}

} // namespace
