// Image channels: identity and interfaces, the data types and Clear's table, fills,
// names from the kind's string, layouts, the partial and provider channels, duplicates,
// channels turned into images, the changes they post and their places in the table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KRUnknownInterface.h"
#include "krimage/sharedimplementation/ImageTestSupport.h"
#include "sharedimplementation/ImageResampler.h"

namespace channeltest {

using namespace imagetest;

// Tests image channels over a real tile store. The fixture's store and client back each channel it
// lays out; samples go in and come out through the WriteSamples and ReadSamples helpers, while a
// recording listener attached to a channel's content and attribute channels notes what is posted.
// A counting provider stands behind the provider channel, so that tiles made on demand can be
// counted and told apart by their values. The bounds are no multiple of the tile size: the right
// column is 36 samples wide and the bottom row 6 high, which brings in tiles that are only partly
// covered.
const TKRRect kBounds(0, 0, 100, 70); // 2 x 2 tiles of 64

class ChannelTest : public testing::Test {
protected:
    // Creates a channel without an image and lays it out on the fixture's client, with no scratch
    // file. The bits are set on the format before Layout, because a laid out channel takes no
    // other format.
    TKRCountedPtr<TKRImageChannel> Plain(const TKRChannelID& id, uint8_t bits = 16,
                                         const TKRRect& bounds = kBounds)
    {
        TKRCountedPtr<TKRImageChannel> channel;
        TKRImageChannel::Create(channel);
        TKRTileFormat format = Format16();
        format.SetBitsPerSample(bits);
        channel->Layout(bounds, id, s.client, nullptr, format);
        return channel;
    }
    // Returns the 32-bit word that stands for the whole tile under a point. The tile must still be
    // constant, as after Fill or Clear; otherwise the expectation fails and the word says nothing
    // about the samples.
    uint32_t Word(TKRImageChannel* channel, const TKRPoint& at)
    {
        bool constant = false;
        uint32_t value = 0;
        EXPECT_EQ(channel->TileState(at, constant, value), KRNoErr);
        EXPECT_TRUE(constant);
        return value;
    }

    // As a fixture member this outlives the channels, which are locals of the tests and use its
    // client.
    TestStore s;
};

std::string Name(IKRImageChannel* channel)
{
    TKRString255 name;
    channel->GetName(name);
    return std::string(name.GetCString(), name.GetByteLength());
}

// Fills every tile it is asked for with the tile's index plus the sample's offset.
class CountingProvider : public IKRTileProvider {
public:
    int calls = 0;
    TKRRect lastRebuild = TKRRect(0, 0, 0, 0);

    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrNoInterface; }
    // The provider lives on the stack, so counting is switched off. It must be declared before the
    // channel that uses it, to be destroyed after it.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Locks the tile through the channel, writes it and returns it in `out` still locked, so the
    // release is left to the caller. The whole tile is written even when `rebuild` names only a
    // part; the rectangle is just recorded for the tests.
    KRErr ProvideTile(IKRImage*, uint32_t index, const TKRRect& rebuild, IKRImageChannel* channel,
                      uint32_t, TKRTileHandle*& out) override
    {
        ++calls;
        lastRebuild = rebuild;
        const KRErr status = channel->LockTile(index, KRTileLockWrite, out, nullptr);
        // Only a negative status ends the call; zero or a positive one counts as a usable lock.
        if (status < 0)
            return status;
        auto* samples = static_cast<int16_t*>(out->data);
        // A row is 64 samples, so i % 64 is the column: tile 1 holds 1006 in column 6 of each row.
        // With four tiles the largest value is 3063, well inside 16 bits.
        for (int i = 0; i < 64 * 64; ++i)
            samples[i] = static_cast<int16_t>(index * 1000 + i % 64);
        // Writing through the raw pointer tells the store nothing, so the record has to be marked
        // by hand.
        out->record->tile->store->MarkChanged(out->record);
        return KRNoErr;
    }
};

TEST(TileFormat, TheBitsPerSampleSetTheBytes)
{
    // The byte count is rounded down to a power of two: 12 and 15 bits give one byte and 24 bits
    // give two, while bitsPerSample keeps the number as given.
    const struct {
        uint8_t bits;
        int16_t log2Bytes;
        int32_t bytes;
    } rows[] = {{1, 0, 1}, {8, 0, 1}, {12, 0, 1}, {15, 0, 1}, {16, 1, 2}, {24, 1, 2}, {32, 2, 4}};
    for (const auto& row : rows) {
        // The first two arguments are powers of two: 1 << 5 = 32 wide and 1 << 7 = 128 high, so a
        // tile of 16-bit samples takes 32 * 128 * 2 = 8192 bytes.
        TKRTileFormat format = TKRTileFormat::Make(5, 7, row.bits);
        EXPECT_EQ(format.log2Bytes, row.log2Bytes) << int(row.bits);
        EXPECT_EQ(format.bytesPerSample, row.bytes) << int(row.bits);
        EXPECT_EQ(format.bitsPerSample, row.bits);
        EXPECT_EQ(format.width, 32);
        EXPECT_EQ(format.height, 128);
        EXPECT_EQ(format.TileBytes(), uint32_t(32 * 128 * row.bytes));
    }
}

TEST_F(ChannelTest, InterfacesIdentityBoundsAndDefaults)
{
    TKRCountedPtr<TKRImageChannel> channel;
    TKRImageChannel::Create(channel);
    TKRChannelID id;
    channel->GetIdentifier(id);
    EXPECT_EQ(id, TKRChannelID(KRChannelUnnamed, 0));
    TKRRect maximum;
    channel->GetMaximumBounds(maximum);
    EXPECT_EQ(maximum, TKRRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    int16_t colour[3];
    int16_t opacity = 0;
    channel->GetDisplayColour(colour, opacity);
    EXPECT_EQ(colour[0], 16384);
    EXPECT_EQ(colour[1], 0);
    EXPECT_EQ(colour[2], 0);
    EXPECT_EQ(opacity, 8192);
    EXPECT_FALSE(channel->IsVisible());

    TKRCountedPtr<IKRImageChannel> main;
    TKRCountedPtr<IKRImageStorage> storage;
    TKRCountedPtr<IKRUnknown> identity;
    EXPECT_EQ(channel->QueryInterface(IID_IKRImageChannel, &main), KRNoErr);
    EXPECT_EQ(main.Get(), channel->AsChannel());
    EXPECT_EQ(main->QueryInterface(IID_IKRImageStorage, &storage), KRNoErr);
    EXPECT_EQ(storage.Get(), channel->AsStorage());
    EXPECT_EQ(storage->QueryInterface(IID_IUnknown, &identity), KRNoErr);
    // Callers that compare objects must compare IID_IUnknown results, not interface pointers: the
    // two differ here, though every interface leads to the same identity.
    EXPECT_NE(identity.Get(), static_cast<IKRUnknown*>(channel->AsChannel()))
        << "the identity is the counted sub-object";
    TKRCountedPtr<IKRUnknown> again;
    EXPECT_EQ(main->QueryInterface(IID_IUnknown, &again), KRNoErr);
    EXPECT_EQ(again.Get(), identity.Get());
    EXPECT_EQ(channel->QueryInterface(IID_IKRImage, &again), KRErrNoInterface);
    // Five pointers hold the channel: `channel`, `main`, `storage`, `identity` and `again`, which
    // the refused query left as it was. This call makes six, and the Release below takes it back.
    EXPECT_EQ(channel->AddRef(), 6u) << "one count for every side";
    channel->Release();
}

TEST_F(ChannelTest, ClearFillsWithTheDataTypesValue)
{
    // Layout picks the type from the bits and the kind: 16 bits give 13, or 14 for kind 20, 8 bits
    // give 16 and 32 bits give 0. Clear then fills by type, and for type 0 also by depth: 0x4000
    // twice per word at 16 bits, all ones at 8. Type 21 is refused.
    const struct {
        uint8_t bits;
        int32_t kind;
        int32_t setType; // -1: the one Layout sets
        int32_t type;
        KRErr status;
        uint32_t word;
    } rows[] = {
        {16, 1, -1, 13, KRNoErr, 0x40004000},  {16, 9, -1, 13, KRNoErr, 0x40004000},
        {16, 20, -1, 14, KRNoErr, 0xFFFFFFFF}, {8, 1, -1, 16, KRNoErr, 0xFFFFFFFF},
        {32, 1, -1, 0, KRNoErr, 0xFFFFFFFF},   {16, 1, 0, 0, KRNoErr, 0x40004000},
        {8, 1, 0, 0, KRNoErr, 0xFFFFFFFF},     {16, 1, 5, 5, KRNoErr, 0xFFFFFFFF},
        {16, 1, 18, 18, KRNoErr, 0x00FF00FF},  {16, 1, 21, 21, KRErrInvalidArgument, 0x11111111},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << int(row.bits) << " bits, kind " << row.kind << ", type " << row.setType);
        TKRCountedPtr<TKRImageChannel> channel = Plain(TKRChannelID(row.kind, 1), row.bits);
        if (row.setType >= 0)
            channel->SetDataType(row.setType);
        EXPECT_EQ(channel->GetDataType(), row.type);
        // A known value that no type clears to. It shows that Clear really wrote, and in the
        // refused row that the samples were left alone.
        channel->Fill(0x11111111);
        EXPECT_EQ(channel->Clear(), row.status);
        // The two corners lie in the last and the first tile, so a Clear that stopped early would
        // show.
        EXPECT_EQ(Word(channel, TKRPoint(99, 69)), row.word);
        EXPECT_EQ(Word(channel, TKRPoint(0, 0)), row.word);
    }
}

TEST_F(ChannelTest, FillRepeatsTheSampleIntoEveryWord)
{
    TKRCountedPtr<TKRImageChannel> eight = Plain(TKRChannelID(8, 1), 8);
    eight->Fill(0x12);
    EXPECT_EQ(Word(eight, TKRPoint(70, 10)), 0x12121212u);
    TKRChannelData data;
    // The copy is read as 100 * 70 bytes in one run, without gaps between rows, although the
    // samples come from four separate tiles.
    ASSERT_EQ(eight->LockRect(kBounds, KRLockRectRead | KRLockRectCopy, data), KRNoErr);
    const auto* bytes = static_cast<const uint8_t*>(data.data);
    uint32_t wrong = 0;
    for (int i = 0; i < 100 * 70; ++i)
        wrong += bytes[i] != 0x12;
    EXPECT_EQ(wrong, 0u) << "every byte is 0x12";
    eight->CommitRect(data, false);

    TKRCountedPtr<TKRImageChannel> sixteen = Plain(TKRChannelID(8, 1), 16);
    // Only the low 16 bits are one sample here; 0xABCD is dropped and 0x1234 stands twice in the
    // word.
    sixteen->Fill(0xABCD1234);
    EXPECT_EQ(Word(sixteen, TKRPoint(0, 0)), 0x12341234u);
    // A tile with memory is filled as well.
    WriteSamples(sixteen, TKRRect(0, 0, 4, 4), [](int32_t, int32_t) { return int16_t(7); });
    sixteen->Fill(0x0101);
    EXPECT_EQ(ReadSamples(sixteen, TKRRect(0, 0, 2, 1)), (std::vector<int16_t>{0x0101, 0x0101}));
}

TEST_F(ChannelTest, LayoutNamesTheChannelFromItsKindsString)
{
    LibraryStrings strings;
    // A kind that has a string replaces whatever name was set before, so "Mine" becomes "Red".
    // KRChannelUnnamed and kind 0 leave the earlier name in place.
    const struct {
        TKRChannelID id;
        const char* before;
        const char* after;
    } rows[] = {
        {{9, 2}, "", "Alpha 2 (2)"},
        {{1, 1}, "Mine", "Red"},
        {{KRChannelUnnamed, 0}, "Mine", "Mine"},
        {{0, 3}, "Kept", "Kept"},
    };
    for (const auto& row : rows) {
        TKRCountedPtr<TKRImageChannel> channel;
        TKRImageChannel::Create(channel);
        channel->SetName(TKRString31(row.before));
        channel->Layout(kBounds, row.id, s.client, nullptr, Format16());
        EXPECT_EQ(Name(channel), row.after) << row.id.kind;
    }
}

TEST_F(ChannelTest, ALaidOutChannelTakesOnlyTheSameValuesAgain)
{
    TKRCountedPtr<TKRImageChannel> channel = Plain(TKRChannelID(1, 1));
    TKRTile* first = channel->GetTile(0);
    // Repeating the same layout must change nothing; the tile pointer taken before stays the
    // channel's tile.
    EXPECT_NO_THROW(channel->Layout(kBounds, TKRChannelID(1, 1), s.client, nullptr, Format16()));
    EXPECT_EQ(channel->GetTile(0), first);
    // Turns the exception into its code, and a layout that was accepted into KRNoErr, so each
    // refusal can be compared in one line.
    const auto code = [&](const TKRRect& bounds, const TKRChannelID& id, const TKRTileFormat& f) {
        try {
            channel->Layout(bounds, id, s.client, nullptr, f);
        } catch (const TKRException& e) {
            return e.GetCode();
        }
        return KRNoErr;
    };
    // Each of the three calls differs from the first layout in one argument only: the width, the
    // kind, then the format. The counts below show that a refused call leaves the old layout
    // whole.
    EXPECT_EQ(code(TKRRect(0, 0, 101, 70), TKRChannelID(1, 1), Format16()), 1);
    EXPECT_EQ(code(kBounds, TKRChannelID(2, 1), Format16()), 1);
    EXPECT_EQ(code(kBounds, TKRChannelID(1, 1), Format16(5)), 1);
    EXPECT_EQ(channel->CountTiles(), 4u);
    EXPECT_EQ(channel->GetTilesPerRow(), 2u);
}

TEST_F(ChannelTest, ResetFreesTheTilesAndForgetsTheIdentifier)
{
    TKRCountedPtr<TKRImageChannel> channel = Plain(TKRChannelID(1, 1));
    // Writing the full bounds gives all four tiles memory, so the zero bytes in use after Reset
    // mean that it was really given back.
    WriteSamples(channel, kBounds, [](int32_t x, int32_t y) { return int16_t(x + y); });
    EXPECT_EQ(s.client->CountTiles(), 4u);
    channel->Reset();
    EXPECT_EQ(s.client->CountTiles(), 0u);
    EXPECT_EQ(s.store->GetBytesInUse(), 0u);
    EXPECT_EQ(channel->GetKind(), KRChannelUnnamed);
    EXPECT_FALSE(channel->IsLaidOut());
    EXPECT_EQ(channel->GetClient(), nullptr);
}

TEST_F(ChannelTest, AChannelOfAnImageWithoutChangeChannelsIsRefused)
{
    // An image that cannot supply its content channel. The channel cannot be tied to it, and the
    // error reported is KRErrBadParameter, not the image's own KRErrNoInterface.
    class NoChannels : public TKRImage {
    public:
        KRErr GetContentChannel(TKRCountedPtr<IChangeChannel>*) override
        {
            return KRErrNoInterface;
        }
    };
    auto* image = new NoChannels;
    TKRCountedPtr<TKRImageChannel> channel;
    try {
        TKRImageChannel::Create(channel, image->AsImage());
        ADD_FAILURE() << "made";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "krimage/sharedimplementation/Channel");
        EXPECT_GT(e.GetLine(), 0);
    }
    // The image was made with new and is held by a raw pointer, so the test gives up its reference
    // itself. The exception is caught above, so this line is still reached.
    image->Release();
}

TEST_F(ChannelTest, ADuplicateHoldsTheSamplesOnItsOwnClient)
{
    TKRCountedPtr<TKRImageChannel> channel = Plain(TKRChannelID(2, 3));
    const SampleAt pattern = [](int32_t x, int32_t y) { return int16_t(x * 3 - y); };
    WriteSamples(channel, kBounds, pattern);
    // A second client of the same store, so that the tiles of the copy can be counted apart from
    // those of the source.
    TKRCountedPtr<TKRTileStoreClient> other;
    s.store->NewClient(other);
    TKRCountedPtr<IKRImageChannel> copy;
    ASSERT_EQ(channel->DuplicateWithStorage(&copy, other), KRNoErr);
    TKRChannelID id;
    copy->GetIdentifier(id);
    EXPECT_EQ(id, TKRChannelID(2, 3));
    EXPECT_EQ(TKRImageChannel::From(copy)->GetClient(), other.Get());
    EXPECT_EQ(other->CountTiles(), 4u);
    // Overwrites the source after copying. If the two still shared samples, the copy would now
    // read zeros instead of the pattern.
    WriteSamples(channel, kBounds, [](int32_t, int32_t) { return int16_t(0); });
    EXPECT_EQ(ReadSamples(copy, kBounds), Expected(kBounds, pattern));
}

TEST_F(ChannelTest, APartialChannelsNewTilesAreRebuiltFirst)
{
    TKRCountedPtr<TKRPartialChannel> channel;
    TKRPartialChannel::Create(channel, nullptr);
    channel->Layout(kBounds, TKRChannelID(1, 1), s.client, nullptr, Format16());
    EXPECT_EQ(channel->GetRequestedVersion(), KRTileOutsideHistory);
    // New tiles belong to the channel but have no valid samples yet, so each starts out marked for
    // rebuilding.
    EXPECT_EQ(channel->GetTileFlags(0), KRPartialTileOwn | KRPartialTileRebuild);
    TKRTileHandle* tile = nullptr;
    EXPECT_EQ(channel->LockTile(0, KRTileLockRead, tile, nullptr), KRErrBadParameter)
        << "nothing to read yet";
    // KRTileNeedsRebuild is an answer and not a failure: the tile is locked and handed out, the
    // caller must fill it, and it still has to be released. Once that is done, the next write lock
    // returns KRNoErr and reading works.
    ASSERT_EQ(channel->LockTile(0, KRTileLockWrite, tile, nullptr), KRTileNeedsRebuild)
        << "the first lock";
    EXPECT_EQ(channel->GetRebuildRect(0), TKRRect(0, 0, 64, 64));
    std::memset(tile->data, 0, kTileBytes);
    channel->ReleaseTile(tile, true);
    ASSERT_EQ(channel->LockTile(0, KRTileLockWrite, tile, nullptr), KRNoErr);
    channel->ReleaseTile(tile, true);
    EXPECT_EQ(channel->LockTile(0, KRTileLockRead, tile, nullptr), KRNoErr);
    channel->ReleaseTile(tile, false);

    // A part marked for rebuilding is refused only where it is asked for.
    for (KRErr first : {KRTileNeedsRebuild, KRNoErr}) {
        // The first pass uses up the mark tile 1 was born with, and the second proves it gone, so
        // the marks set below are the only ones.
        ASSERT_EQ(channel->LockTile(1, KRTileLockWrite, tile, nullptr), first);
        channel->ReleaseTile(tile, true);
    }
    channel->MarkForRebuild(1, TKRRect(0, 0, 8, 8));
    EXPECT_EQ(channel->GetRebuildRect(1), TKRRect(0, 0, 8, 8));
    // These rectangles count from the tile's own corner. The first misses the marked part, 0 to 8,
    // and can be read; the second overlaps it from 4 to 8 and is refused.
    const TKRRect elsewhere(16, 16, 32, 32), there(4, 4, 12, 12);
    EXPECT_EQ(channel->LockTile(1, KRTileLockRead, tile, &elsewhere), KRNoErr);
    channel->ReleaseTile(tile, false);
    EXPECT_EQ(channel->LockTile(1, KRTileLockRead, tile, &there), KRErrBadParameter);
    // Marks join: a second part does not take the first one's place.
    channel->MarkForRebuild(1, TKRRect(40, 40, 48, 48));
    // The joined mark is the smallest rectangle around both parts, so the untouched area between
    // them is rebuilt too.
    EXPECT_EQ(channel->GetRebuildRect(1), TKRRect(0, 0, 48, 48));
}

TEST_F(ChannelTest, AProviderFillsMissingAndInvalidatedTilesOnDemand)
{
    CountingProvider provider;
    TKRCountedPtr<TKRProviderChannel> channel;
    TKRProviderChannel::Create(channel, nullptr, &provider);
    channel->SetNewTilesNotValid(0);
    // The last argument is false, so no tile is made at layout. With true, as in
    // TheOperationsSitInTheirPlaces, four tiles exist at once.
    channel->LayoutPartial(kBounds, TKRChannelID(1, 1), s.client, nullptr, Format16(), false);
    EXPECT_TRUE(channel->IsProvider());
    EXPECT_EQ(s.client->CountTiles(), 0u) << "every tile starts missing";
    // Crosses both x = 64 and y = 64 and so touches all four tiles, which is why one small read
    // costs four provider calls.
    const TKRRect rect(60, 60, 70, 66);
    // Repeats the provider's rule in channel coordinates: the point 65, 65 lies in tile 1 * 2 + 1
    // = 3 at column 1 and gives 3001.
    const SampleAt made = [](int32_t x, int32_t y) {
        return int16_t(((y >> 6) * 2 + (x >> 6)) * 1000 + (x & 63));
    };
    EXPECT_EQ(ReadSamples(channel, rect), Expected(rect, made));
    EXPECT_EQ(provider.calls, 4);
    EXPECT_EQ(provider.lastRebuild, TKRRect(0, 0, 64, 64));
    EXPECT_EQ(ReadSamples(channel, rect), Expected(rect, made));
    EXPECT_EQ(provider.calls, 4) << "made tiles are kept";

    RecordingListener listener;
    TKRCountedPtr<IChangeChannel> content;
    channel->GetContentChannel(&content);
    Listening listening(content, &listener);
    // The rectangle is in channel coordinates, while the rebuild mark is relative to its tile:
    // tile 1 starts at x = 64, so 70 to 80 becomes 6 to 16. Nothing is made again until the next
    // read of that part.
    channel->InvalidateRect(TKRRect(70, 0, 80, 10));
    EXPECT_TRUE(listener.heard.empty()) << "a provider channel posts nothing";
    EXPECT_EQ(channel->GetRebuildRect(1), TKRRect(6, 0, 16, 10));
    // Column 70 - 64 = 6 of tile 1 holds 1000 + 6. This read brings the fifth call, and the
    // provider is told only the marked part.
    EXPECT_EQ(ReadSamples(channel, TKRRect(70, 0, 71, 1)), (std::vector<int16_t>{1006}));
    EXPECT_EQ(provider.calls, 5);
    EXPECT_EQ(provider.lastRebuild, TKRRect(6, 0, 16, 10));
    EXPECT_EQ(ReadSamples(channel, TKRRect(0, 0, 1, 1)), (std::vector<int16_t>{0}));
    EXPECT_EQ(provider.calls, 5) << "the other tiles stay";
}

TEST_F(ChannelTest, AttributeAndPixelChangesArePosted)
{
    TKRCountedPtr<TKRImageChannel> channel = Plain(TKRChannelID(1, 1));
    RecordingListener listener;
    TKRCountedPtr<IChangeChannel> content, attributes;
    channel->GetContentChannel(&content);
    channel->GetAttributeChannel(&attributes);
    // One listener sits on both channels, so the changes of both stand in one list in the order
    // they were posted.
    Listening a(content, &listener), b(attributes, &listener);
    channel->SetVisible(true);
    channel->SetVisible(true);
    channel->SetActive(true);
    channel->SetActive(false);
    channel->SetName(TKRString31("x"));
    const int16_t colour[3] = {1, 2, 3};
    channel->SetDisplayColour(colour, 4);
    channel->InvalidateRect(TKRRect(1, 2, 3, 4));
    // The second SetVisible(true) changes nothing and posts nothing. SetName and SetDisplayColour
    // together give two attribute changes and one visible change, so the pixel change comes last,
    // at index 6.
    EXPECT_EQ(listener.Kinds(),
              (std::vector<uint32_t>{KRChangeChannelVisible, KRChangeChannelActive,
                                     KRChangeChannelInactive, KRChangeChannelAttributes,
                                     KRChangeChannelAttributes, KRChangeChannelVisible,
                                     KRChangeChannelPixels}));
    EXPECT_EQ(listener.heard[0].rect, kBounds) << "the whole channel";
    EXPECT_EQ(listener.heard[6].rect, TKRRect(1, 2, 3, 4));
    EXPECT_EQ(listener.heard[6].channel, content.Get());
    EXPECT_TRUE(channel->AcceptsChange(KRChangeChannelPixels));
    EXPECT_TRUE(channel->AcceptsChange(KRChangeLayer));
    EXPECT_FALSE(channel->AcceptsChange(KRChangeContent));
}

TEST_F(ChannelTest, VersionsMovedOrTakenBackInvalidateWhatChanged)
{
    TKRCountedPtr<TKRImageChannel> channel = Plain(TKRChannelID(1, 1));
    WriteSamples(channel, kBounds, [](int32_t, int32_t) { return int16_t(1); });
    // The version to go back to must be read before BeginChange; the change that follows becomes
    // version before + 1, which is used further down.
    const uint32_t before = channel->AsStorage()->GetCurrentVersion();
    channel->AsStorage()->BeginChange();
    WriteSamples(channel, TKRRect(70, 0, 72, 2), [](int32_t, int32_t) { return int16_t(2); });
    channel->AsStorage()->EndChange();
    RecordingListener listener;
    TKRCountedPtr<IChangeChannel> content;
    channel->GetContentChannel(&content);
    Listening listening(content, &listener);
    channel->AsStorage()->SetCurrentVersion(before);
    ASSERT_EQ(listener.heard.size(), 1u) << "told once";
    // Moving between versions reports the whole channel, even though only four samples in one tile
    // differ.
    EXPECT_EQ(listener.heard[0].rect, kBounds);
    EXPECT_EQ(ReadSamples(channel, TKRRect(70, 0, 71, 1)), (std::vector<int16_t>{1}));
    // Goes forward again, so that RevertTo has a change to take back. The list is cleared only
    // afterwards, to leave out what this move posted.
    channel->AsStorage()->SetCurrentVersion(before + 1);
    listener.heard.clear();
    channel->AsStorage()->RevertTo(before);
    ASSERT_EQ(listener.heard.size(), 1u) << "only the tile that was changed";
    // The change at 70 to 72 lies in tile 1, so that tile is reported, cut off at the channel's
    // right edge: 64 to 100.
    EXPECT_EQ(listener.heard[0].rect, TKRRect(64, 0, 100, 64));
}

namespace {

// Supplies only a tile format. Both resampling calls answer KRErrNotImplemented, so an image that
// comes out right was made by copying and not by resampling.
class TestResampler : public IKRImageResampler {
public:
    void GetTileFormat(TKRTileFormat& out) override { out = TKRTileFormat::Make(5, 5, 16); }
    KRErr ResampleChannel(IKRImageChannel*, const TKRRect&, const TKRRect&, int32_t, int32_t, bool,
                          TKRCountedPtr<IKRImage>*) override
    {
        return KRErrNotImplemented;
    }
    KRErr ResampleChannels(IKRImage*, const uint16_t*, uint32_t, const TKRRect&, const TKRRect&,
                           int32_t, int32_t, bool, TKRCountedPtr<IKRImage>*) override
    {
        return KRErrNotImplemented;
    }
};

// Installs a resampler and puts the earlier one back on leaving the scope, also when an ASSERT
// returns early. It does not own the pointer, so the resampler must be declared first and outlive
// the scope.
class ResamplerScope {
public:
    explicit ResamplerScope(IKRImageResampler* r) : fBefore(KRSetImageResampler(r)) {}
    ~ResamplerScope() { KRSetImageResampler(fBefore); }

private:
    IKRImageResampler* fBefore;
};

} // namespace

TEST_F(ChannelTest, ToImageCopiesTheSamplesIntoTheThreeColoursFromTheOrigin)
{
    // Does not start at the origin and crosses the tile edge at x = 64, so both the shift to zero
    // and the copying over several tiles are tested.
    const TKRRect bounds(10, 20, 74, 60);
    TKRCountedPtr<TKRImageChannel> channel = Plain(TKRChannelID(8, 1), 16, bounds);
    const SampleAt grey = [](int32_t x, int32_t y) { return int16_t(x * 100 + y); };
    WriteSamples(channel, bounds, grey);
    TKRCountedPtr<IKRImage> image;
    EXPECT_EQ(channel->ToImage(&image), KRErrBadParameter) << "without a resampler";

    TestResampler resampler;
    ResamplerScope scope(&resampler);
    ASSERT_EQ(channel->ToImage(&image), KRNoErr);
    TKRRect b, tile;
    image->GetBounds(b);
    image->GetTileSize(tile);
    EXPECT_EQ(b, TKRRect(0, 0, 64, 40));
    // Make(5, 5, 16) gives 1 << 5 = 32 on each side, unlike the 64 of the channel that is being
    // copied.
    EXPECT_EQ(tile, TKRRect(0, 0, 32, 32)) << "the resampler's format";
    EXPECT_EQ(image->GetMode(), KRModeRGB);
    // The image starts at 0, 0, so its first sample must be the channel's sample at 10, 20: 10 *
    // 100 + 20 = 1020.
    const SampleAt moved = [&](int32_t x, int32_t y) { return grey(x + 10, y + 20); };
    for (uint32_t c = 0; c < 3; ++c) {
        TKRCountedPtr<IKRImageChannel> colour;
        ASSERT_EQ(image->GetChannel(c, &colour), KRNoErr);
        EXPECT_EQ(ReadSamples(colour, b), Expected(b, moved)) << "channel " << c;
    }
}

TEST_F(ChannelTest, TheOperationsSitInTheirPlaces)
{
    TKRCountedPtr<TKRImageChannel> plain = Plain(TKRChannelID(3, 2), 8);
    IKRImageChannel* p = plain->AsChannel();
    // Calls an operation by its position in the interface's virtual table. Places 0 to 2 are
    // QueryInterface, AddRef and Release, so the channel's own begin at 3. Adding or reordering a
    // virtual function shifts the places after it and breaks these checks.
    EXPECT_EQ(CallPlace<int32_t>(p, 3), 3);
    EXPECT_EQ(CallPlace<int16_t>(p, 4), 8);
    EXPECT_EQ(CallPlace<uint32_t>(p, 6, int32_t(3), int32_t(5)), 15u);
    TKRRect maximum;
    // The argument types are spelled out so that the rectangle goes by reference, as the operation
    // declares it, and the result arrives in `maximum`.
    EXPECT_EQ((CallPlace<KRErr, IKRImageChannel, TKRRect&>(p, 12, maximum)), KRNoErr);
    EXPECT_EQ(maximum.right, INT32_MAX);
    plain->Fill(40);
    // In a channel filled with one value, a read between samples must give that value too,
    // whatever the fractions are.
    EXPECT_EQ(CallPlace<int32_t>(p, 29, 1.5f, 2.5f), 40);
    EXPECT_FALSE(CallPlace<bool>(p, 46));
    TKRTileHandle* tile = nullptr;
    EXPECT_EQ(
        (CallPlace<KRErr, IKRImageChannel, uint32_t, uint32_t, TKRTileHandle*&, const TKRRect*>(
            p, 52, 1u, uint32_t(KRTileLockRead), tile, nullptr)),
        KRNoErr);
    plain->ReleaseTile(tile, false);

    // The partial classes' own layout follows the plain table.
    CountingProvider provider;
    TKRCountedPtr<TKRProviderChannel> provided;
    TKRProviderChannel::Create(provided, nullptr, &provider);
    IKRImageChannel* q = provided->AsChannel();
    EXPECT_TRUE(CallPlace<bool>(q, 46));
    // Place 53 comes straight after the last place used on the plain channel, so a virtual
    // function added to the plain class would move it.
    CallPlace<void, IKRImageChannel, const TKRRect&, const TKRChannelID&, TKRTileStoreClient*,
              TKRScratchFile*, const TKRTileFormat&, bool>(
        q, 53, kBounds, TKRChannelID(1, 1), s.client.Get(), nullptr, Format16(), true);
    EXPECT_TRUE(provided->IsLaidOut());
    // The plain channel is still alive and holds its four tiles on the same client; the other four
    // come from this layout.
    EXPECT_EQ(s.client->CountTiles(), 4u + 4u) << "created as the channel's own";
}

} // namespace channeltest
