// Reaching pixels: rectangles moved into the bounds, completed from the edge or mirrored,
// for bounds at the origin and away from it; samples between pixels; depth conversion;
// tile sets with missing channels; rows of 32-bit pixels; averages; the colour-set walk;
// the checks of the colour-set forms; and null out pointers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "krimage/sharedimplementation/ImageTestSupport.h"
#include "sharedimplementation/GammaTables.h"

namespace tileaccesstest {

using namespace imagetest;

// Tiles here are 64 samples on a side, so bounds of 90 by 50 at the origin take two tiles across
// and one down, and a rectangle over x = 64 has to be put together from both. Width and height
// differ so that a mix-up of the axes changes the result.
constexpr int32_t kW = 90, kH = 50;

// Channels and images made by the helpers are laid out on `s.client`. The store is a member and
// the objects are locals of the test bodies, so the store outlives them.
class TileAccess : public testing::Test {
protected:
    TKRCountedPtr<TKRImageChannel> Channel(const TKRRect& bounds, uint8_t bits = 16)
    {
        TKRCountedPtr<TKRImageChannel> channel;
        TKRImageChannel::Create(channel);
        TKRTileFormat format = Format16();
        format.SetBitsPerSample(bits);
        channel->Layout(bounds, TKRChannelID(8, 1), s.client, nullptr, format);
        return channel;
    }
    // At 100 by 70 an image has four tiles: tile 0 is whole, tile 1 covers x from 64 to 99, tile 2
    // covers y from 64 to 69, and tile 3 is the 36 by 6 corner. The tile numbers in the tests
    // below rest on this size.
    TKRCountedPtr<TKRImage> Image(int32_t mode, uint8_t bits = 16)
    {
        TKRCountedPtr<TKRImage> image;
        TKRImage::Create(image);
        TKRTileFormat format = Format16();
        format.SetBitsPerSample(bits);
        image->Layout(0, 0, 100, 70, format, mode, nullptr, s.client);
        return image;
    }
    // The counted pointer ends with the call, so what comes back is held by the image alone. Use
    // it only while the image lives.
    static IKRImageChannel* At(IKRImage* image, uint32_t index)
    {
        TKRCountedPtr<IKRImageChannel> channel;
        image->GetChannel(index, &channel);
        return channel.Get();
    }

    TestStore s;
};

// C++ division cuts toward zero, which would put -85 and 5 in the same copy of the bounds. This
// one rounds down: for -85 and 90 it gives -((85 + 89) / 90) = -1. The divisor must be positive.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

// Each row locks a rectangle into a buffer of the test's own and compares it with samples computed
// one at a time through the row's map, so the expected values share no code with the lock.
TEST_F(TileAccess, RectanglesOutsideTheBoundsAreMovedCompletedOrMirrored)
{
    using Map = std::function<TKRPoint(int32_t, int32_t, const TKRRect&)>;
    // Where a sample of the locked rectangle comes from, inside the bounds.
    const Map moved = [](int32_t x, int32_t y, const TKRRect& b) {
        // Wraps by whole widths and heights: with the left edge at 0, x = -85 lies in copy -1 and
        // becomes 5. Because the map repeats, it gives the same sample whether the lock reports
        // the rectangle as moved or as asked.
        return TKRPoint(b.left + x - b.left - FloorDiv(x - b.left, kW) * kW,
                        b.top + y - b.top - FloorDiv(y - b.top, kH) * kH);
    };
    const Map edge = [](int32_t x, int32_t y, const TKRRect& b) {
        // The right and bottom edges are exclusive, so the last sample is one less: with bounds at
        // the origin, x = 94 reads column 89 and x = -3 reads column 0.
        return TKRPoint(Clamp(x, b.left, b.right - 1), Clamp(y, b.top, b.bottom - 1));
    };
    const Map mirrored = [](int32_t x, int32_t y, const TKRRect& b) {
        const auto one = [](int32_t v, int32_t low, int32_t size) {
            const int32_t copy = FloorDiv(v - low, size);
            const int32_t in = v - low - copy * size;
            // Odd copies run backwards: v = 90 is copy 1, offset 0, and reads 89; v = -1 is copy
            // -1, offset 89, and reads 0. The remainder of a negative odd number is -1 in C++,
            // hence the test against 0 and not against 1.
            return copy % 2 != 0 ? low + size - 1 - in : low + in;
        };
        return TKRPoint(one(x, b.left, kW), one(y, b.top, kH));
    };
    // The row "negative, moved" still hangs over after the move: x from -300 to -261 shifts by 360
    // to 60 to 99, so its last ten columns must wrap to 0 to 9. The wide mirrored row reaches into
    // the copies on both sides at once.
    const struct {
        const char* what;
        TKRRect rect; // from the bounds' corner
        uint32_t flags;
        const Map* map;
    } rows[] = {
        {"one width left", TKRRect(-kW + 5, 3, -kW + 25, 13), 0, &moved},
        {"inside, across tiles", TKRRect(50, 20, 80, 40), 0, &moved},
        {"far right and below", TKRRect(3 * kW + 7, 2 * kH + 1, 3 * kW + 30, 2 * kH + 9), 0,
         &moved},
        {"negative, moved", TKRRect(-300, -200, -260, -170), 0, &moved},
        {"just right, mirrored", TKRRect(kW, 0, 2 * kW, kH), KRLockRectMirror, &mirrored},
        {"around a corner, mirrored", TKRRect(kW - 5, kH - 5, kW + 5, kH + 5), KRLockRectMirror,
         &mirrored},
        {"negative, mirrored", TKRRect(-300, -200, -260, -170), KRLockRectMirror, &mirrored},
        {"wider than the bounds, mirrored", TKRRect(-kW - 3, 0, 2 * kW + 3, 2), KRLockRectMirror,
         &mirrored},
        {"over the corner, completed", TKRRect(-3, -2, 4, 3), KRLockRectCompleteEdges, &edge},
        {"around the bounds, completed", TKRRect(-5, -5, kW + 5, kH + 5), KRLockRectCompleteEdges,
         &edge},
        {"inside, completed", TKRRect(10, 10, 20, 20), KRLockRectCompleteEdges, &edge},
    };
    // The second bounds start away from the origin on both axes, so taking a coordinate as
    // relative to the corner when it is absolute, or the other way round, gives wrong samples.
    for (const TKRRect& bounds : {TKRRect(0, 0, kW, kH), TKRRect(100, 40, 100 + kW, 40 + kH)}) {
        TKRCountedPtr<TKRImageChannel> channel = Channel(bounds);
        // Measured from the corner, column times 100 plus row is different for each sample, since
        // rows stay below 50. The largest value, 8949, fits 16 bits, and none is negative.
        const SampleAt pattern = [&](int32_t x, int32_t y) {
            return int16_t((x - bounds.left) * 100 + (y - bounds.top));
        };
        WriteSamples(channel, bounds, pattern);
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.what << " of bounds at " << bounds.left);
            TKRRect rect = row.rect;
            rect.Offset(bounds.left, bounds.top);
            // In the caller's buffer, so that a sample left unfilled shows.
            const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
            // -1 is no value of the pattern, so an unfilled sample cannot pass for a right one.
            std::vector<int16_t> buffer(size_t(w) * h, -1);
            TKRChannelData data;
            data.data = buffer.data();
            // Two bytes a sample and no padding, so the buffer can be compared as a whole with the
            // dense vector of expected samples.
            data.rowBytes = w * 2;
            data.bitsPerSample = 16;
            ASSERT_EQ(
                channel->LockRect(rect, KRLockRectRead | KRLockRectCallerBuffer | row.flags, data),
                KRNoErr);
            const SampleAt expected = [&](int32_t x, int32_t y) {
                const TKRPoint from = (*row.map)(x, y, bounds);
                return pattern(from.x, from.y);
            };
            // The description says where the samples lie: moved into the bounds or as asked.
            EXPECT_EQ(buffer, Expected(data.rect, expected));
            channel->CommitRect(data, false);
        }

        // Wholly outside with edge completion: 0 at once and nothing copied.
        std::vector<int16_t> untouched(100, 0x7777);
        TKRChannelData data;
        data.data = untouched.data();
        data.rowBytes = 20;
        // It overlaps the bounds in y but not in x, so there is no sample of its own to complete
        // from. Ten by ten samples match the 100 in the buffer and its 20 bytes a row.
        TKRRect far(bounds.right + 100, bounds.top, bounds.right + 110, bounds.top + 10);
        EXPECT_EQ(channel->LockRect(
                      far, KRLockRectRead | KRLockRectCallerBuffer | KRLockRectCompleteEdges, data),
                  KRNoErr);
        EXPECT_EQ(untouched, std::vector<int16_t>(100, 0x7777));
        // Without a caller's buffer the same request succeeds and leaves `data` null, so success
        // alone does not mean that there are samples to read.
        TKRChannelData own;
        EXPECT_EQ(channel->LockRect(far, KRLockRectRead | KRLockRectCompleteEdges, own), KRNoErr);
        EXPECT_EQ(own.data, nullptr);
    }
}

// The tile pointer in the description tells the two cases apart: set when the data is the tile's
// own memory, null when it is a copy.
TEST_F(TileAccess, ARectangleInOneTileIsServedFromItUnlessACopyIsAsked)
{
    TKRCountedPtr<TKRImageChannel> channel = Channel(TKRRect(0, 0, kW, kH));
    WriteSamples(channel, TKRRect(0, 0, kW, kH),
                 [](int32_t x, int32_t y) { return int16_t(x + y); });
    TKRChannelData direct, copy;
    ASSERT_EQ(channel->LockRect(TKRRect(2, 3, 10, 9), KRLockRectRead | KRLockRectWrite, direct),
              KRNoErr);
    ASSERT_NE(direct.tile, nullptr);
    // The stride is the tile's, 64 samples of 2 bytes, and not the 16 bytes of the eight samples
    // asked for. Code that walks a locked rectangle has to step by `rowBytes`.
    EXPECT_EQ(direct.rowBytes, 128);
    // The data pointer stands at the rectangle's corner, (2, 3), where the pattern holds 2 + 3 =
    // 5.
    EXPECT_EQ(*static_cast<int16_t*>(direct.data), 5);
    *static_cast<int16_t*>(direct.data) = 99;
    channel->CommitRect(direct, true);
    EXPECT_EQ(ReadSamples(channel, TKRRect(2, 3, 3, 4)), (std::vector<int16_t>{99}));
    ASSERT_EQ(channel->LockRect(TKRRect(2, 3, 10, 9), KRLockRectRead | KRLockRectCopy, copy),
              KRNoErr);
    EXPECT_EQ(copy.tile, nullptr);
    // A copy is packed: eight samples of 2 bytes.
    EXPECT_EQ(copy.rowBytes, 16);
    channel->CommitRect(copy, false);
    // The direct lock held tile 0; a count of 0 shows that its commit gave the lock back.
    EXPECT_EQ(s.store->GetLockCount(channel->GetTile(0)), 0);

    // A changed copy goes back; an unchanged one does not.
    TKRChannelData write;
    ASSERT_EQ(channel->LockRect(TKRRect(60, 0, 70, 2), KRLockRectRead | KRLockRectWrite, write),
              KRNoErr);
    ASSERT_EQ(write.tile, nullptr) << "across two tiles";
    // The sixth sample of the first row is x = 65, in the second tile, where the pattern holds 65.
    // The commit with false must leave that value in place.
    static_cast<int16_t*>(write.data)[5] = -7;
    channel->CommitRect(write, false);
    EXPECT_EQ(ReadSamples(channel, TKRRect(65, 0, 66, 1)), (std::vector<int16_t>{65}));
    ASSERT_EQ(channel->LockRect(TKRRect(60, 0, 70, 2), KRLockRectRead | KRLockRectWrite, write),
              KRNoErr);
    // The change is made again because this lock filled its copy anew from the tiles, which never
    // received the first one.
    static_cast<int16_t*>(write.data)[5] = -7;
    channel->CommitRect(write, true);
    EXPECT_EQ(ReadSamples(channel, TKRRect(65, 0, 66, 1)), (std::vector<int16_t>{-7}));
}

// The pattern is linear in x and y, so bilinear interpolation must hit it exactly: (10.2, 3.7)
// gives 1020 + 740 = 1760.
TEST_F(TileAccess, SamplesAreExactAtPixelsAndBilinearBetween)
{
    TKRCountedPtr<TKRImageChannel> channel = Channel(TKRRect(0, 0, kW, kH));
    WriteSamples(channel, TKRRect(0, 0, kW, kH),
                 [](int32_t x, int32_t y) { return int16_t(x * 100 + y * 200); });
    // Two rows sit at special places: (63.5, 0.5) blends samples from two tiles, 6350 + 100, and
    // (89, 49) is the last sample, with no neighbour inside the bounds. Its 18700 also lies above
    // full intensity, 16384, so the result must not be cut off there.
    const struct {
        float x, y;
        int32_t sample;
    } rows[] = {
        {10.0f, 10.0f, 3000},  {89.0f, 49.0f, 18700}, {10.5f, 10.5f, 3150}, {10.25f, 10.0f, 3025},
        {10.0f, 10.75f, 3150}, {63.5f, 0.5f, 6450},   {10.2f, 3.7f, 1760},
    };
    for (const auto& row : rows)
        EXPECT_EQ(channel->SampleAt(row.x, row.y), row.sample) << row.x << ", " << row.y;
}

TEST_F(TileAccess, DepthsConvertThroughTheGammaTables)
{
    TKRCountedPtr<TKRImageChannel> wide = Channel(TKRRect(0, 0, kW, kH));
    WriteSamples(wide, TKRRect(0, 0, 4, 1), [](int32_t x, int32_t) { return int16_t(x * 4000); });
    // The first number is the gamma asked for, the second the gamma whose table must be used: 4.0
    // and 0.5 both fall back to the table for 1.0, while 2.2 has its own.
    const struct {
        float gamma;
        float table;
    } rows[] = {{4.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {2.2f, 2.2f}};
    for (const auto& row : rows) {
        uint8_t narrow[4] = {};
        TKRChannelData data;
        data.data = narrow;
        data.rowBytes = 4;
        data.bitsPerSample = 8;
        data.gamma = row.gamma;
        ASSERT_EQ(
            wide->LockRect(TKRRect(0, 0, 4, 1), KRLockRectRead | KRLockRectCallerBuffer, data),
            KRNoErr);
        const TKRGammaLookupTable* table = KRGetGammaTable(row.table);
        // `to8` is indexed by the 16-bit sample itself, here 0, 4000, 8000 and 12000 as written
        // above.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(narrow[i], table->to8[i * 4000]) << row.gamma << " at " << i;
        wide->CommitRect(data, false);
    }

    // 8 bits widen: 255 is full intensity.
    TKRCountedPtr<TKRImageChannel> eight = Channel(TKRRect(0, 0, kW, kH), 8);
    eight->Fill(255);
    int16_t samples[2] = {};
    TKRChannelData data;
    data.data = samples;
    data.rowBytes = 4;
    data.bitsPerSample = 16;
    ASSERT_EQ(eight->LockRect(TKRRect(0, 0, 2, 1), KRLockRectRead | KRLockRectCallerBuffer, data),
              KRNoErr);
    EXPECT_EQ(samples[0], 16384);
    eight->CommitRect(data, false);
    // Written back through the other table.
    const int16_t full[2] = {16384, 8192};
    TKRChannelData source;
    // For a write the description gives place, stride and depth, and the samples come as a
    // separate pointer, so `source.data` stays unset.
    source.rect = TKRRect(5, 5, 7, 6);
    source.rowBytes = 4;
    source.bitsPerSample = 16;
    ASSERT_EQ(eight->WriteRect(source, full), KRNoErr);
    TKRTileHandle* tile = nullptr;
    // SampleAddress leaves the tile locked and hands its handle back through the last argument.
    // The pointer is good only until that handle is released.
    const auto* byte = static_cast<const uint8_t*>(eight->SampleAddress(5, 5, tile));
    EXPECT_EQ(byte[0], 255);
    // Half of full intensity would be 127.5 in 8 bits, and the table gives 127.
    EXPECT_EQ(byte[1], 127);
    eight->ReleaseTileHandle(tile);

    TKRCountedPtr<TKRImage> image = Image(KRModeRGB, 8);
    for (uint32_t c = 0; c < 3; ++c)
        At(image, c)->Fill(c == 0 ? 255 : (c == 1 ? 128 : 0));
    int16_t pixel[3];
    ASSERT_EQ(image->GetPixel(3, 4, pixel), KRNoErr);
    EXPECT_EQ(pixel[0], 16384);
    // 128 of 255 is slightly more than half, so the sample lies above 8192.
    EXPECT_EQ(pixel[1], 8225);
    EXPECT_EQ(pixel[2], 0);
}

TEST_F(TileAccess, AMissingChannelOfATileSetReadsFullAndRefusesAWrite)
{
    TKRCountedPtr<TKRImage> image = Image(KRModeRGB);
    const uint16_t indices[3] = {0, KRMissingChannel, 2};
    TKRTileHandle* tiles[3] = {};
    // Channels 0 and 2 do exist, so a lock taken on either before the refusal has to be undone.
    // The null handles and the lock counts below check that.
    EXPECT_EQ(image->LockTileSet(1, tiles, indices, 3, KRTileLockWrite, nullptr), KRErrWrongState);
    for (TKRTileHandle* tile : tiles)
        EXPECT_EQ(tile, nullptr);
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_EQ(s.store->GetLockCount(TKRImageChannel::From(At(image, c))->GetTile(1)), 0)
            << "nothing stays locked";
    TKRRect rect;
    ASSERT_EQ(image->LockTileSet(1, tiles, indices, 3, KRTileLockRead, &rect), KRNoErr);
    // The rectangle is cut to the image, whose right edge is 100. The tile itself goes on to 128.
    EXPECT_EQ(rect, TKRRect(64, 0, 100, 64));
    EXPECT_EQ(tiles[1]->data, KRGetSharedFullBlock()) << "the full-intensity tile";
    // The shared block is described with the stride of this image's 64-sample tiles, so that all
    // three planes can be walked alike.
    EXPECT_EQ(tiles[1]->rowBytes, 128);
    // The test has written nothing to channel 0; 60 is what its samples hold after the layout.
    EXPECT_EQ(static_cast<const int16_t*>(tiles[0]->data)[0], 60);
    const uint32_t held = s.client->CountTiles();
    image->ReleaseTiles(tiles, 3, false);
    EXPECT_EQ(s.client->CountTiles(), held);

    // At 8 bits the stand-in is a tile of 255s of the image's own size.
    TKRCountedPtr<TKRImage> eight = Image(KRModeRGB, 8);
    ASSERT_EQ(eight->LockTileSet(3, tiles, indices, 3, KRTileLockRead, nullptr), KRNoErr);
    EXPECT_EQ(static_cast<const uint8_t*>(tiles[1]->data)[64 * 64 - 1], 255);
    eight->ReleaseTiles(tiles, 3, false);

    // The RGBA form of an image without alpha answers the same way.
    TKRTileHandle* four[4] = {};
    ASSERT_EQ(image->LockTileSetRGBA(0, four, KRTileLockRead, nullptr), KRNoErr);
    EXPECT_EQ(static_cast<const int16_t*>(four[3]->data)[5], 16384);
    image->ReleaseTileSet4(four, false);
}

TEST_F(TileAccess, TheColourSetFormsCheckTheirKindAndPlace)
{
    TKRCountedPtr<TKRImage> image = Image(KRModeGrey);
    TKRChannelData data[4];
    // The descriptions are still in their default state with nothing locked, so the check of the
    // mode has to answer before they are used.
    EXPECT_EQ(image->CommitRectsRGB(data, false), KRErrWrongState);
    EXPECT_EQ(image->WriteRectsCMYK(data), KRErrWrongState);
    image = Image(KRModeRGB);
    EXPECT_EQ(image->CommitRectsRGBA(data, false), KRErrWrongState) << "no alpha";
    TKRTileHandle* tiles[3] = {};
    TKRRect inTile;
    // Columns 95 to 104 lie within one tile, 64 to 127, so only the image's right edge at 100 can
    // be the reason for this refusal.
    EXPECT_EQ(image->LockTileSetAtRGB(TKRRect(95, 0, 105, 5), tiles, KRTileLockRead, &inTile),
              KRErrInvalidArgument)
        << "outside the bounds";
    // This one is inside the image but crosses x = 64. A direct lock gives one pointer for each
    // channel, which cannot span two tiles.
    EXPECT_EQ(image->LockTileSetAtRGB(TKRRect(60, 0, 70, 5), tiles, KRTileLockRead, &inTile),
              KRErrNoImplementation)
        << "over two tiles";
    ASSERT_EQ(image->LockTileSetAtRGB(TKRRect(70, 66, 80, 69), tiles, KRTileLockRead, &inTile),
              KRNoErr);
    // The result counts from the tile's corner: tile 3 starts at (64, 64), so (70, 66) becomes (6,
    // 2).
    EXPECT_EQ(inTile, TKRRect(6, 2, 16, 5));
    image->ReleaseTileSet3(tiles, false);

    TKRCountedPtr<IKRImageChannel> red;
    image->GetChannel(0, &red);
    TKRTileHandle* tile = nullptr;
    EXPECT_EQ(red->LockRectInTile(TKRRect(60, 0, 70, 5), KRTileLockRead, tile),
              KRErrNoImplementation);
    ASSERT_EQ(red->LockRectInTile(TKRRect(64, 0, 70, 5), KRTileLockRead, tile), KRNoErr);
    // The handle carries the full tile, past the image's edge at 100.
    EXPECT_EQ(tile->rect, TKRRect(64, 0, 128, 64));
    red->ReleaseTile(tile, false);
    EXPECT_EQ(red->ReleaseTile(nullptr, false), KRErrNoImplementation);
    const int16_t samples[2] = {1, 2};
    TKRChannelData source;
    source.data = const_cast<int16_t*>(samples);
    source.rowBytes = 4;
    // Column 100 is in the same tile but outside the image, and that is refused as well.
    EXPECT_EQ(red->WriteRectInTile(TKRRect(99, 0, 101, 1), source), KRErrNoImplementation);
    ASSERT_EQ(red->WriteRectInTile(TKRRect(98, 0, 100, 1), source), KRNoErr);
    // Column 97 still holds the 60 from the layout, so the write began exactly at 98.
    EXPECT_EQ(ReadSamples(red, TKRRect(97, 0, 100, 1)), (std::vector<int16_t>{60, 1, 2}));
}

TEST_F(TileAccess, RowsOfPixelsGoInAndComeOut)
{
    TKRCountedPtr<TKRImage> image = Image(KRModeRGB);
    // Alpha is in the top byte, then red, green and blue. Starting at x = 62, the four pixels lie
    // on both sides of the tile border at 64.
    const uint32_t row[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    ASSERT_EQ(image->WritePixelsRGB(62, 5, 4, row, 8), KRNoErr);
    EXPECT_EQ(ReadSamples(At(image, 0), TKRRect(62, 5, 66, 6)),
              (std::vector<int16_t>{16384, 0, 0, int16_t(KRGetGammaTable(1.0f)->to16[0x80])}));
    uint32_t back[4] = {};
    ASSERT_EQ(image->ReadPixelsRGB(62, 5, 4, back, 8), KRNoErr);
    // Grey 0x80 goes to 16 bits and back to 8, so the expected level is taken through both tables
    // and not assumed to return unchanged.
    const uint32_t level = KRGetGammaTable(1.0f)->to8[KRGetGammaTable(1.0f)->to16[0x80]];
    EXPECT_EQ(std::vector<uint32_t>(back, back + 4),
              (std::vector<uint32_t>{row[0], row[1], row[2],
                                     0xFF000000u | level << 16 | level << 8 | level}));
    uint32_t wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The two directions answer an unsupported pixel depth differently: the read reports success
    // and does nothing, the write reports an invalid argument.
    EXPECT_EQ(image->ReadPixelsRGB(62, 5, 4, wide, 16), KRNoErr);
    EXPECT_EQ(wide[0], 1u) << "another format leaves the pixels";
    EXPECT_EQ(image->WritePixelsRGB(62, 5, 4, wide, 16), KRErrInvalidArgument);

    TKRCountedPtr<TKRImage> grey = Image(KRModeGrey);
    EXPECT_EQ(grey->ReadPixelsRGB(0, 0, 4, back, 8), KRErrWrongState) << "no RGB set";
}

TEST_F(TileAccess, TheAveragePixelTakesFourNeighboursAndWraps)
{
    TKRCountedPtr<TKRImage> image = Image(KRModeRGB);
    // Each channel is the same ramp shifted by its index, so channels 0 and 2 must differ by
    // exactly 2 in the averages.
    for (uint32_t c = 0; c < 3; ++c)
        WriteSamples(At(image, c), TKRRect(0, 0, 100, 70),
                     [c](int32_t x, int32_t y) { return int16_t(x * 10 + y + int32_t(c)); });
    int16_t average[3];
    ASSERT_EQ(image->GetAveragePixel(50, 30, 4, average), KRNoErr);
    // The neighbours at distance 4 lie evenly around the centre on a linear ramp, so their mean is
    // the centre's own value, 50 * 10 + 30.
    EXPECT_EQ(average[0], 530);
    EXPECT_EQ(average[2], 532);
    // At the left edge the left neighbour is the right edge's.
    ASSERT_EQ(image->GetAveragePixel(0, 30, 2, average), KRNoErr);
    // The centre counts too, so five samples are averaged: x = -2 wraps to 98 and gives 980 + 30 =
    // 1010, and the sum 1150 over 5 is 230.
    EXPECT_EQ(average[0], (30 + 50 + 1010 + 32 + 28) / 5);
    int16_t pixel[4];
    EXPECT_EQ(image->GetPixelWithAlpha(0, 0, pixel), KRErrWrongState);
    ASSERT_EQ(image->GetPixel(-1, 70, pixel), KRNoErr);
    // Both coordinates wrap: (-1, 70) reads (99, 0), which holds 99 * 10.
    EXPECT_EQ(pixel[0], 990);
}

TEST_F(TileAccess, TheColourSetWalkLocksEachStepsTiles)
{
    TKRCountedPtr<TKRImage> image = Image(KRModeRGB);
    WriteSamples(At(image, 1), TKRRect(0, 0, 100, 70),
                 [](int32_t x, int32_t y) { return int16_t(x * 100 + y); });
    TKRCountedPtr<IKRColourSetAccess> walk;
    // The rectangle crosses the tile borders at x = 64 and y = 64, so it falls into four steps,
    // one for each tile.
    ASSERT_EQ(image->NewRGBAAccess(TKRRect(60, 60, 70, 66), 0, &walk), KRNoErr);
    // Begin comes before the first HasCurrent; from then on Next alone moves the walk from step to
    // step.
    ASSERT_EQ(walk->Begin(), KRNoErr);
    std::vector<TKRRect> steps;
    for (; walk->HasCurrent(); walk->Next()) {
        TKRRect step;
        walk->GetRect(step);
        steps.push_back(step);
        EXPECT_EQ(walk->CountChannels(), 4u);
        // GetData points at the step's first sample and not at the tile's: for the step at (64,
        // 60) it reads 6460.
        EXPECT_EQ(*static_cast<const int16_t*>(walk->GetData(1)), step.left * 100 + step.top);
        EXPECT_EQ(*static_cast<const int16_t*>(walk->GetData(3)), 16384) << "no alpha: full";
        // The stride stays that of the tile, though the steps are only 4 or 6 samples wide.
        EXPECT_EQ(walk->GetRowBytes(1), 128);
    }
    EXPECT_EQ(steps, (std::vector<TKRRect>{TKRRect(60, 60, 64, 64), TKRRect(64, 60, 70, 64),
                                           TKRRect(60, 64, 64, 66), TKRRect(64, 64, 70, 66)}));
    // The walk object is still alive here, so the locks must have gone as Next left each step, not
    // when the walk is destroyed.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.store->GetLockCount(TKRImageChannel::From(At(image, 1))->GetTile(i)), 0);
}

TEST_F(TileAccess, TheBitmapChannelInterleavesTheColours)
{
    TKRCountedPtr<TKRImage> image = Image(KRModeRGBA);
    At(image, 0)->Fill(16384);
    At(image, 1)->Fill(8192);
    At(image, 2)->Fill(0);
    TKRCountedPtr<IKRImageChannel> bitmap;
    ASSERT_EQ(image->MakeBitmapChannel(&bitmap, nullptr), KRNoErr);
    EXPECT_EQ(bitmap->GetBitsPerSample(), 32);
    TKRRect size;
    bitmap->GetTileSize(size);
    // Tiles of the bitmap channel are 128 on a side, not 64 as in the planes, so one of them
    // covers the whole image and is gathered from four tiles of each colour.
    EXPECT_EQ(size, TKRRect(0, 0, 128, 128));
    TKRTileHandle* tile = nullptr;
    const auto* pixel = static_cast<const uint32_t*>(bitmap->SampleAddress(99, 69, tile));
    ASSERT_NE(pixel, nullptr);
    // From the top byte: alpha FF, which the test never filled, red FF from 16384, green 7F from
    // 8192 and blue 00.
    EXPECT_EQ(*pixel, 0xFFFF7F00u);
    bitmap->ReleaseTileHandle(tile);
}

TEST_F(TileAccess, NullOutPointersAreRefused)
{
    TKRCountedPtr<TKRImage> image = Image(KRModeRGB);
    IKRImage* i = image->AsImage();
    IKRImageChannel* c = At(image, 0);
    const TKRRect r(0, 0, 4, 4);
    const uint16_t indices[1] = {0};
    // The other arguments are valid, a rectangle inside the image and an existing channel, so the
    // null pointer is the only reason left to refuse. The calls run in the loop below, and a
    // failed one does not keep the rest from running.
    const std::function<KRErr()> calls[] = {
        [&] { return i->GetContentChannel(nullptr); },
        [&] { return i->GetAttributeChannel(nullptr); },
        [&] { return i->GetChannel(0, nullptr); },
        [&] { return i->FindChannel(TKRChannelID(1, 1), nullptr); },
        [&] { return i->NewChannelIterator(nullptr); },
        [&] { return i->Clone(nullptr); },
        [&] { return i->NewRGBAccess(r, 0, nullptr); },
        [&] { return i->NewTileSetIterator(r, indices, 1, nullptr); },
        [&] { return i->LockRects(r, nullptr, indices, 1, KRLockRectRead); },
        [&] { return i->LockTileSet(0, nullptr, indices, 1, KRTileLockRead, nullptr); },
        [&] { return i->GetPixel(0, 0, nullptr); },
        [&] { return i->MakeBitmapChannel(nullptr, nullptr); },
        [&] { return i->NewChannelOfKind(TKRChannelID(1, 1), nullptr, 0); },
        [&] { return c->GetContentChannel(nullptr); },
        [&] { return c->Duplicate(nullptr); },
        [&] { return c->ToImage(nullptr); },
        [&] { return c->NewTileIterator(r, nullptr); },
    };
    int n = 0;
    for (const auto& call : calls)
        EXPECT_EQ(call(), KRErrNullPointer) << "call " << n++;
    // Kept out of the table because GetPixels answers null arrays with a different error.
    EXPECT_EQ(i->GetPixels(nullptr, 1, nullptr), KRErrInvalidArgument);
}

TEST(SharedConstantTiles, TheCheckerboardAlternatesSixteenSampleSquares)
{
    const int16_t* table = KRGetCheckerboardTable();
    // A sample is full where row / 16 plus column / 16 is even: (31, 112) gives 1 + 7 = 8 and is
    // full, (40, 20) gives 2 + 1 = 3 and is half. The rows touch both sides of a border, 15 and
    // 16.
    const struct {
        int row, column;
        int16_t sample;
    } rows[] = {{0, 0, 16384},     {0, 15, 16384},   {0, 16, 8192},  {16, 0, 8192}, {16, 16, 16384},
                {127, 127, 16384}, {31, 112, 16384}, {40, 20, 8192}, {47, 16, 8192}};
    for (const auto& row : rows)
        EXPECT_EQ(table[row.row * 128 + row.column], row.sample) << row.row << ", " << row.column;
    const TKRSharedConstantTiles& tiles = KRGetSharedConstantTiles();
    EXPECT_EQ(tiles.zero.rect, TKRRect(0, 0, 16, 16));
    // The rectangle is 16 by 16, but a row of the block holds 128 samples, so index 127 is the end
    // of the first row.
    EXPECT_EQ(static_cast<const int16_t*>(tiles.zero.data)[127], 0);
    EXPECT_EQ(static_cast<const int16_t*>(tiles.full.data)[127], 16384);
    EXPECT_EQ(tiles.checkerboard.data, static_cast<const void*>(table));
    EXPECT_EQ(tiles.full.rowBytes, 256);
}

} // namespace tileaccesstest
