// Images: the colour modes and their channels, instance numbers, the index caches and
// masks, tile positions, the changes they post, shifting the bounds, the channels each
// class makes, colour sets added on demand, clones, converted images and their source,
// and the operations that sit in their places.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KRUnknownInterface.h"
#include "krimage/sharedimplementation/ImageTestSupport.h"
#include "sharedimplementation/ColorTransform.h"

namespace imageclasstest {

using namespace imagetest;

// With tiles of 64 by 64 this makes a grid of two by two. The right column has only 36 columns
// inside the bounds and the bottom row only 6 rows, so tests that use it meet partly filled edge
// tiles.
const TKRRect kBounds(0, 0, 100, 70);

// Each test gets its own fixture and so its own store. Images are held in counted pointers local
// to the test body, which are released before the fixture and its store go away.
class ImageTest : public testing::Test {
protected:
    // Create only makes the object; Layout then gives it bounds, 16-bit format, mode and the
    // store's client. The class is a parameter so that the same steps serve plain, partial and
    // provider images. Neither result is checked here, so a failed layout shows up only in the
    // test's own expectations.
    template <class T = TKRImage> TKRCountedPtr<T> Make(int32_t mode, const TKRRect& b = kBounds)
    {
        TKRCountedPtr<T> image;
        T::Create(image);
        image->Layout(b.left, b.top, b.right, b.bottom, Format16(), mode, nullptr, s.client);
        return image;
    }
    std::vector<TKRChannelID> Ids(IKRImage* image)
    {
        std::vector<TKRChannelID> ids;
        for (uint32_t i = 0; i < image->GetChannelCount(); ++i) {
            TKRCountedPtr<IKRImageChannel> channel;
            image->GetChannel(i, &channel);
            TKRChannelID id;
            channel->GetIdentifier(id);
            ids.push_back(id);
        }
        return ids;
    }
    // The local counted pointer gives up its reference on return, so the caller gets a borrowed
    // pointer. It stays good only while something else, normally the image, holds the channel.
    // Tests that need a channel after its removal keep their own counted pointer.
    IKRImageChannel* Channel(IKRImage* image, uint32_t index)
    {
        TKRCountedPtr<IKRImageChannel> channel;
        image->GetChannel(index, &channel);
        return channel.Get();
    }
    // Looks only at the tile holding (0, 0), not at the whole channel. The marker 0xDEADBEEF is
    // returned when that tile is not constant, so a comparison with any real fill value fails
    // visibly.
    uint32_t Constant(IKRImageChannel* channel)
    {
        bool constant = false;
        uint32_t value = 0xDEADBEEF;
        channel->TileState(TKRPoint(0, 0), constant, value);
        return constant ? value : 0xDEADBEEF;
    }

    TestStore s;
};

TEST_F(ImageTest, EachModeMakesItsChannelsAndTheRestRemoveAll)
{
    using ID = TKRChannelID;
    // The ids are in index order, which other tests depend on: alpha comes last in RGBA but first
    // in grey with alpha and in CMYKA. The colour count leaves alpha out, so RGBA has four
    // channels and three colours.
    const struct {
        int32_t mode;
        std::vector<ID> ids;
        uint16_t colours;
    } rows[] = {
        {KRModeRGB, {ID(1, 1), ID(2, 1), ID(3, 1)}, 3},
        {KRModeRGBA, {ID(1, 1), ID(2, 1), ID(3, 1), ID(9, 1)}, 3},
        {KRModeGrey, {ID(8, 1)}, 1},
        {KRModeGreyAlpha, {ID(9, 1), ID(8, 1)}, 1},
        {KRModeCMYK, {ID(4, 1), ID(5, 1), ID(6, 1), ID(7, 1)}, 4},
        {KRModeCMYKA, {ID(9, 1), ID(4, 1), ID(5, 1), ID(6, 1), ID(7, 1)}, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        TKRCountedPtr<TKRImage> image = Make(row.mode);
        EXPECT_EQ(Ids(image), row.ids);
        EXPECT_EQ(image->GetColourChannelCount(), row.colours);
        EXPECT_EQ(image->GetMode(), row.mode);
        // The plain image fills what it makes: colours 60, inks 0, grey and alpha cleared.
        for (uint32_t i = 0; i < row.ids.size(); ++i) {
            const int32_t kind = row.ids[i].kind;
            // A constant comes back as two 16-bit samples in one 32-bit word. The fill of 60 is
            // 0x3C, giving 0x003C003C, and 16384 is 0x4000, giving 0x40004000. Kinds 1 to 3 take
            // the first value, 4 to 7 take zero, and 8 and 9 take the last.
            const uint32_t expected = kind <= 3 ? 0x003C003Cu : (kind <= 7 ? 0u : 0x40004000u);
            EXPECT_EQ(Constant(Channel(image, i)), expected) << "kind " << kind;
            EXPECT_TRUE(Channel(image, i)->IsVisible());
        }
        // Mode 5 has no row in the table: the old channels go and none replace them. The colour
        // count keeps its former value, so it must not be used as a bound for channel indices
        // after such a change.
        image->SetColourMode(5);
        EXPECT_EQ(image->GetChannelCount(), 0) << "mode 5 removes all";
        EXPECT_EQ(image->GetColourChannelCount(), row.colours) << "the count stays";
        EXPECT_EQ(image->GetMode(), 5);
    }
}

TEST_F(ImageTest, AChannelWithoutAnInstanceTakesTheFirstFreeOne)
{
    TKRCountedPtr<TKRImage> image = Make(KRModeGreyAlpha);
    TKRCountedPtr<IKRImageChannel> extra;
    // Instance 0 asks the image to choose a number. The mode has already made (9, 1), so the first
    // free one is 2. The identifier is read only after AddChannel, when the channel belongs to the
    // image.
    ASSERT_EQ(image->NewChannelOfKind(TKRChannelID(9, 0), &extra, 0), KRNoErr);
    ASSERT_EQ(image->AddChannel(extra), KRNoErr);
    TKRChannelID id;
    extra->GetIdentifier(id);
    EXPECT_EQ(id, TKRChannelID(9, 2));
    EXPECT_EQ(image->CountChannels(TKRChannelID(9, 1)), 1);
    EXPECT_EQ(image->CountChannels(TKRChannelID(9, 2)), 1);
}

TEST_F(ImageTest, TheIndexCachesFollowTheChannels)
{
    TKRCountedPtr<TKRImage> image = Make(KRModeRGB);
    int16_t rgb[3] = {}, rgba[4] = {9, 9, 9, 9}, cmyk[4] = {};
    EXPECT_EQ(image->GetRGBIndices(rgb), KRNoErr);
    EXPECT_EQ(std::vector<int16_t>(rgb, rgb + 3), (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(image->GetRGBAIndices(rgba), KRErrNoImplementation) << "no alpha";
    EXPECT_EQ(image->GetCMYKIndices(cmyk), KRErrNoImplementation);
    // A mask has one bit for each channel index: indices 0, 1 and 2 give 1 + 2 + 4 = 7.
    EXPECT_EQ(image->GetRGBMask(), 7u);
    EXPECT_EQ(image->GetAlphaMask(), 0u);
    EXPECT_TRUE(image->IsRGB());

    image->SetColourMode(KRModeCMYKA);
    int16_t cmyka[5] = {};
    EXPECT_EQ(image->GetCMYKAIndices(cmyka), KRNoErr);
    // The answer is ordered by colour with alpha last, whatever the order in the image. Here alpha
    // sits at index 0 and the inks at 1 to 4, hence 1, 2, 3, 4, 0 and an ink mask of bits 1 to 4,
    // which is 0x1E.
    EXPECT_EQ(std::vector<int16_t>(cmyka, cmyka + 5), (std::vector<int16_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(image->GetCMYKMask(), 0x1Eu);
    EXPECT_EQ(image->GetAlphaMask(), 1u);
    EXPECT_EQ(image->GetRGBIndices(rgb), KRErrNoImplementation);
    EXPECT_EQ(image->GetRGBMask(), 0u);

    // Taking one ink away leaves the set without all its colours.
    image->RemoveChannel(Channel(image, 2));
    EXPECT_EQ(image->GetCMYKIndices(cmyk), KRErrNoImplementation);
    EXPECT_EQ(image->GetCMYKMask(), 0u);
    // The alpha channel itself is still in the image at index 0. A zero alpha mask therefore does
    // not prove that the image has no alpha channel, only that no complete colour set carries one.
    EXPECT_EQ(image->GetAlphaMask(), 0u) << "the alpha index goes with the set";
}

TEST_F(ImageTest, LookUpsAnswerTheirCodes)
{
    TKRCountedPtr<TKRImage> image = Make(KRModeRGB);
    TKRCountedPtr<IKRImageChannel> channel;
    // The three channels have indices 0 to 2, so 3 is the first index past the end. A bad index
    // and an identifier that is not found give different codes.
    EXPECT_EQ(image->GetChannel(3, &channel), KRErrWrongState);
    EXPECT_EQ(image->FindChannel(TKRChannelID(9, 1), &channel), KRErrNoImplementation);
    EXPECT_EQ(channel.Get(), nullptr);
    EXPECT_EQ(image->FindChannel(TKRChannelID(2, 1), &channel), KRNoErr);
    EXPECT_EQ(channel.Get(), Channel(image, 1));
    const TKRChannelID ids[2] = {{3, 1}, {7, 1}};
    uint16_t found[2] = {};
    // Kind 3 is present and kind 7 is not. The call fails as a whole but has still written the
    // index it found, so callers must check the code before using the array.
    EXPECT_EQ(image->FindChannelIndices(ids, found, 2), KRErrWrongState);
    EXPECT_EQ(found[0], 2);
    EXPECT_EQ(image->GetContentChannel(nullptr), KRErrNullPointer);
    EXPECT_EQ(image->GetAttributeChannel(nullptr), KRErrNullPointer);
    EXPECT_EQ(image->GetChannel(0, nullptr), KRErrNullPointer);

    TKRCountedPtr<IKRChannelIterator> walk;
    ASSERT_EQ(image->NewChannelIterator(&walk), KRNoErr);
    std::vector<IKRImageChannel*> walked;
    // The iterator has to visit the channels in index order, since the two lists are compared
    // element by element. The collected pointers are borrowed; the image keeps the channels alive.
    for (; walk->HasCurrent(); walk->Next()) {
        walk->GetCurrent(&channel);
        walked.push_back(channel.Get());
    }
    EXPECT_EQ(walked, (std::vector<IKRImageChannel*>{Channel(image, 0), Channel(image, 1),
                                                     Channel(image, 2)}));
}

TEST_F(ImageTest, PositionsInTilesAndTheGrid)
{
    TKRCountedPtr<TKRImage> image = Make(KRModeGrey);
    TKRPoint at;
    EXPECT_EQ(image->PositionInTile(TKRPoint(-1, 0), at), KRErrInvalidArgument);
    EXPECT_EQ(image->PositionInTile(TKRPoint(0, -1), at), KRErrInvalidArgument);
    ASSERT_EQ(image->PositionInTile(TKRPoint(70, 3), at), KRNoErr);
    // The position is taken from the origin of the tile holding the point: 70 - 64 = 6 across,
    // while 3 is already in the first row of tiles.
    EXPECT_EQ(at, TKRPoint(6, 3));
    TKRRect r;
    image->RectInTile(TKRRect(70, 66, 80, 69), r);
    // Both corners are moved by the origin of the tile that holds the top left corner, here (64,
    // 64), so the size of 10 by 3 is kept.
    EXPECT_EQ(r, TKRRect(6, 2, 16, 5));
    image->TileToGridRect(3, TKRRect(1, 2, 3, 4), r);
    // The opposite direction: tile 3 is in the second column and second row, so 64 is added to
    // each coordinate.
    EXPECT_EQ(r, TKRRect(65, 66, 67, 68));
    image->TileRectOfPoint(99, 69, r);
    // The full tile would run to (128, 128); the answer is cut to the image's bounds.
    EXPECT_EQ(r, TKRRect(64, 64, 100, 70));
    uint32_t index = 0;
    TKRPoint origin;
    ASSERT_EQ(image->TileIndexOfPoint(TKRPoint(99, 3), index, &origin), KRNoErr);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(origin, TKRPoint(64, 0));
}

TEST_F(ImageTest, AListenerHearsChannelsAddedRemovedBoundsAndVisibility)
{
    TKRCountedPtr<TKRImage> image = Make(KRModeGrey);
    RecordingListener attributes, removed;
    TKRCountedPtr<IChangeChannel> attributeChannel, removedChannel;
    image->GetAttributeChannel(&attributeChannel);
    // Removals are heard on a channel of the change manager, not on the image's own attribute
    // channel. A listener that needs both additions and removals has to attach to both.
    KRGetChangeManager()->GetChannel(&removedChannel, KRRemovedChannelsID);
    // These are declared after the listeners and channels they use, so they are destroyed first.
    Listening a(attributeChannel, &attributes), r(removedChannel, &removed);

    TKRCountedPtr<IKRImageChannel> alpha;
    image->NewChannelOfKind(TKRChannelID(9, 1), &alpha, 0);
    image->AddChannel(alpha);
    image->RemoveChannel(alpha);
    image->SetBounds(TKRRect(0, 0, 50, 50));
    image->SetVisible(false);
    // Setting the value it already has posts nothing, so the three calls produce two visibility
    // changes.
    image->SetVisible(false);
    image->SetVisible(true);
    // The image's channels post on the image's channels: the new one's name came first.
    EXPECT_EQ(attributes.Kinds(),
              (std::vector<uint32_t>{KRChangeChannelAttributes, KRChangeChannelAdded,
                                     KRChangeBounds, KRChangeVisible, KRChangeVisible}));
    EXPECT_EQ(attributes.heard[1].data, static_cast<IKRUnknown*>(alpha.Get()));
    EXPECT_EQ(attributes.heard[3].data, static_cast<IKRUnknown*>(image->AsImage()));
    ASSERT_EQ(removed.Kinds(), (std::vector<uint32_t>{KRChangeChannelRemoved}));
    EXPECT_EQ(removed.heard[0].data, static_cast<IKRUnknown*>(alpha.Get()));
}

TEST_F(ImageTest, ShiftingPostsTheUnionOrBothRectanglesAndMovesTheSamples)
{
    // Small shifts post one rectangle covering the old and new places; large ones post the old
    // place and then the new one. The rows bracket the switch for a width of 100: a shift of 49
    // gives the union, 50 gives two rectangles. A shift of zero posts nothing.
    const struct {
        int32_t dx, dy;
        std::vector<TKRRect> posted;
    } rows[] = {
        {0, 0, {}},
        {3, 2, {TKRRect(0, 0, 103, 72)}},
        {0, 5, {TKRRect(0, 0, 100, 75)}},
        {-49, 0, {TKRRect(-49, 0, 100, 70)}},
        {50, 0, {TKRRect(0, 0, 100, 70), TKRRect(50, 0, 150, 70)}},
        {0, -60, {TKRRect(0, 0, 100, 70), TKRRect(0, -60, 100, 10)}},
        {64, -64, {TKRRect(0, 0, 100, 70), TKRRect(64, -64, 164, 6)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << ", " << row.dy);
        TKRCountedPtr<TKRImage> image = Make(KRModeRGB);
        // Since y stays below 128, x * 128 + y differs for each position, so a sample moved to the
        // wrong place cannot match by chance. The largest value, 99 * 128 + 69 = 12741, fits in 16
        // bits.
        const SampleAt pattern = [](int32_t x, int32_t y) { return int16_t(x * 128 + y); };
        WriteSamples(Channel(image, 1), kBounds, pattern);
        RecordingListener content;
        TKRCountedPtr<IChangeChannel> channel;
        image->GetContentChannel(&channel);
        Listening listening(channel, &content);
        ASSERT_EQ(image->ShiftBounds(row.dx, row.dy), KRNoErr);
        // This has to stop the test on a mismatch, because the loop below indexes the heard
        // changes by the expected count.
        ASSERT_EQ(content.heard.size(), row.posted.size());
        for (size_t i = 0; i < row.posted.size(); ++i) {
            EXPECT_EQ(content.heard[i].kind, KRChangeContent);
            EXPECT_EQ(content.heard[i].rect, row.posted[i]);
            EXPECT_EQ(content.heard[i].mask, 7u) << "all channels";
        }
        TKRRect moved = kBounds;
        moved.Offset(row.dx, row.dy);
        TKRRect bounds;
        image->GetBounds(bounds);
        EXPECT_EQ(bounds, moved);
        Channel(image, 1)->GetBounds(bounds);
        EXPECT_EQ(bounds, moved);
        // A sample now at (x, y) came from (x - dx, y - dy). With a shift of (3, 2), position (3,
        // 2) must hold what was at (0, 0).
        const SampleAt shifted = [&](int32_t x, int32_t y) {
            return pattern(x - row.dx, y - row.dy);
        };
        EXPECT_EQ(ReadSamples(Channel(image, 1), moved), Expected(moved, shifted));
    }
}

TEST_F(ImageTest, EachClassMakesChannelsOfItsOwnKind)
{
    const TKRChannelID id(1, 1);
    TKRCountedPtr<TKRImage> plain = Make(0);
    TKRCountedPtr<IKRImageChannel> a, b;
    plain->NewChannelOfKind(id, &a, 0);
    EXPECT_EQ(TKRImageChannel::From(a)->AsPartial(), nullptr);
    EXPECT_EQ(Constant(a), 0u) << "filled with 0";
    // Unlike NewChannelOfKind, which gave a filled channel of the image's own class, NewChannel
    // gives one whose samples are worked out from the image's colours. That is why it has a
    // provider and no tiles yet.
    plain->NewChannel(id, &b, 8);
    EXPECT_TRUE(b->IsProvider()) << "computed from the image's colours";
    EXPECT_EQ(b->GetBitsPerSample(), 8);
    EXPECT_EQ(TKRImageChannel::From(b)->GetTile(0), nullptr) << "every tile missing";

    TKRCountedPtr<TKRPartialImage> partial = Make<TKRPartialImage>(0);
    partial->NewChannelOfKind(id, &a, 0);
    TKRPartialChannel* p = TKRImageChannel::From(a)->AsPartial();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(a->IsProvider());
    TKRTileHandle* tile = nullptr;
    // The rebuild code is not a failure: the lock is held and the handle must be released, just as
    // after KRNoErr.
    EXPECT_EQ(a->LockTile(0, KRTileLockWrite, tile, nullptr), KRTileNeedsRebuild)
        << "its tiles start not valid";
    a->ReleaseTile(tile, false);
    // The setting is changed before the next channel is made, and that channel's first write lock
    // then answers KRNoErr. The tile still does not exist until it is locked.
    partial->SetNewTilesNotValid(0);
    partial->NewChannel(id, &b, 0);
    EXPECT_EQ(TKRImageChannel::From(b)->GetTile(0), nullptr);
    EXPECT_EQ(b->LockTile(0, KRTileLockWrite, tile, nullptr), KRNoErr) << "the image's byte";
    b->ReleaseTile(tile, false);

    TKRCountedPtr<TKRProviderImage> provider = Make<TKRProviderImage>(0);
    provider->NewChannelOfKind(id, &a, 0);
    // The cast below to the provider channel class is unchecked, so the test must stop here if the
    // channel is of another kind.
    ASSERT_TRUE(a->IsProvider());
    auto* provided = static_cast<TKRProviderChannel*>(TKRImageChannel::From(a)->AsPartial());
    EXPECT_EQ(provided->GetProvider(), provider->AsProvider());
    EXPECT_EQ(a->LockTile(0, KRTileLockWrite, tile, nullptr), KRNoErr)
        << "by default valid in the store";
    a->ReleaseTile(tile, false);
    TKRCountedPtr<IKRTileProvider> answered;
    EXPECT_EQ(provider->AsImage()->QueryInterface(IID_IKRTileProvider, &answered), KRNoErr);
    EXPECT_EQ(answered.Get(), provider->AsProvider());
    EXPECT_EQ(plain->AsImage()->QueryInterface(IID_IKRTileProvider, &answered), KRErrNoInterface);
}

TEST_F(ImageTest, PartialImagesLeaveTheModesChannelsUnfilled)
{
    TKRCountedPtr<TKRPartialImage> image = Make<TKRPartialImage>(KRModeRGB);
    ASSERT_EQ(image->GetChannelCount(), 3);
    EXPECT_FALSE(Channel(image, 0)->IsVisible());
    TKRTileHandle* tile = nullptr;
    // The channels exist but hold no samples, so a read lock is refused. A write lock on an
    // unfilled tile of a partial channel succeeds with the rebuild code instead, as the test above
    // shows.
    EXPECT_EQ(Channel(image, 0)->LockTile(0, KRTileLockRead, tile, nullptr), KRErrBadParameter);
}

TEST_F(ImageTest, ColourSetsAddedOnDemandFollowTheImagesColours)
{
    TKRCountedPtr<TKRImage> grey = Make(KRModeGrey);
    const SampleAt ramp = [](int32_t x, int32_t y) { return int16_t(x * 100 + y); };
    WriteSamples(Channel(grey, 0), kBounds, ramp);
    ASSERT_EQ(grey->AddMissingRGBChannels(), KRNoErr);
    ASSERT_EQ(grey->GetChannelCount(), 4);
    EXPECT_EQ(grey->AddMissingRGBChannels(), KRNoErr);
    EXPECT_EQ(grey->GetChannelCount(), 4) << "added once";
    // The 10 by 10 square crosses the tile edge at 64 in both directions, so it reads from all
    // four tiles and yields 100 samples.
    const TKRRect r(60, 60, 70, 70);
    for (uint32_t c = 1; c <= 3; ++c)
        EXPECT_EQ(ReadSamples(Channel(grey, c), r), Expected(r, ramp)) << "channel " << c;
    // The computed channels are rebuilt once the image says its pixels changed.
    WriteSamples(Channel(grey, 0), r, [](int32_t, int32_t) { return int16_t(5); });
    // Writing to the grey channel does not by itself refresh the computed ones. The post tells
    // them which area is stale, and mask 1 names channel 0, the grey one.
    grey->PostContentChange(r, 1);
    EXPECT_EQ(ReadSamples(Channel(grey, 2), r), std::vector<int16_t>(100, 5));

    TKRCountedPtr<TKRImage> cmyk = Make(KRModeCMYK);
    Channel(cmyk, 0)->Fill(4000); // cyan
    Channel(cmyk, 3)->Fill(1000); // black
    ASSERT_EQ(cmyk->AddMissingRGBChannels(), KRNoErr);
    int16_t rgb[3];
    ASSERT_EQ(cmyk->GetRGBIndices(rgb), KRNoErr);
    // Each colour is 16384 less its ink and black: red loses 4000 + 1000, green only the 1000 of
    // black because magenta is 0. The indices are looked up because the new channels sit beside
    // the inks already there.
    EXPECT_EQ(ReadSamples(Channel(cmyk, uint32_t(rgb[0])), TKRRect(0, 0, 1, 1)),
              (std::vector<int16_t>{16384 - 5000}));
    EXPECT_EQ(ReadSamples(Channel(cmyk, uint32_t(rgb[1])), TKRRect(0, 0, 1, 1)),
              (std::vector<int16_t>{16384 - 1000}));
    EXPECT_FALSE(cmyk->IsRGB()) << "the mode stays";
}

TEST_F(ImageTest, AClonesChannelsAreCopies)
{
    TKRCountedPtr<TKRImage> image = Make(KRModeRGBA);
    image->SetName(TKRString31("source"));
    image->SetResolution(300.0f);
    const SampleAt pattern = [](int32_t x, int32_t y) { return int16_t(x - y); };
    WriteSamples(Channel(image, 2), kBounds, pattern);
    TKRCountedPtr<IKRImage> copy;
    ASSERT_EQ(image->Clone(&copy), KRNoErr);
    EXPECT_EQ(Ids(copy), Ids(image));
    EXPECT_EQ(copy->GetMode(), KRModeRGBA);
    EXPECT_EQ(copy->GetResolution(), 300.0f);
    TKRString31 name;
    copy->GetName(name);
    EXPECT_STREQ(name.GetCString(), "source");
    // The source is overwritten only after cloning. If the clone still shared its samples with the
    // source, the read below would find zeros.
    WriteSamples(Channel(image, 2), kBounds, [](int32_t, int32_t) { return int16_t(0); });
    EXPECT_EQ(ReadSamples(Channel(copy, 2), kBounds), Expected(kBounds, pattern));
}

namespace {

// Describes memory it does not own, so the buffer must outlive the description. Rows run downwards
// with a positive step, and fields not set here stay zero.
TKRPixelBufferInfo Plane(void* base, int32_t rowBytes, int32_t width, int32_t height)
{
    TKRPixelBufferInfo info = {};
    info.base = base;
    info.rowBytes = uint32_t(rowBytes);
    info.rowStep = rowBytes;
    info.width = width;
    info.height = height;
    info.topDown = 1;
    info.valid = 1;
    return info;
}

} // namespace

TEST_F(ImageTest, AConvertedTileIsTheTransformsBlockOfItsSource)
{
    TKRCountedPtr<TKRImage> source = Make(KRModeRGB);
    // The factors make the planes differ from one another and across each tile. The remainder goes
    // up to 16990, a little past 16384, so the comparison also covers samples above the level that
    // the ink test treats as full.
    for (uint32_t c = 0; c < 3; ++c)
        WriteSamples(Channel(source, c), kBounds, [c](int32_t x, int32_t y) {
            return int16_t((x * 150 + y * 90 + int32_t(c) * 4000) % 17000);
        });
    TKRCountedPtr<TKRColorTransform> transform;
    TKRColorTransform::Create(transform);
    transform->SetGamma(2.2f);
    TKRCountedPtr<TKRConvertedImage> converted;
    TKRConvertedImage::Create(converted, transform, source->AsImage());
    ASSERT_EQ(converted->GetChannelCount(), 1);
    IKRImageChannel* pixels = Channel(converted, 0);
    EXPECT_EQ(pixels->GetBitsPerSample(), 32);
    TKRRect bounds;
    converted->GetBounds(bounds);
    EXPECT_EQ(bounds, kBounds);

    // The source and the converted image share bounds and grid, so the same index names the same
    // area in both. All four tiles are checked, edge tiles included.
    for (uint32_t index = 0; index < 4; ++index) {
        TKRTileHandle* tile = nullptr;
        ASSERT_EQ(pixels->LockTile(index, KRTileLockRead, tile, nullptr), KRNoErr);
        TKRTileHandle* rgb[3] = {};
        ASSERT_EQ(source->LockTileSetRGB(index, rgb, KRTileLockRead, nullptr), KRNoErr);
        TKRColorBlockSource block;
        block.format = KRBlockFormatPlanes16;
        for (int c = 0; c < 3; ++c)
            block.planes[c] = Plane(rgb[c]->data, rgb[c]->rowBytes, 64, 64);
        std::vector<uint32_t> expected(64 * 64);
        // One converted pixel takes 4 bytes, so a row of 64 takes 256.
        TKRPixelBufferInfo out = Plane(expected.data(), 256, 64, 64);
        ASSERT_EQ(transform->ConvertBlock(block, out, TKRRect(0, 0, 64, 64)), KRNoErr);
        // The whole block of 4096 pixels is compared, including the part of an edge tile that lies
        // outside the bounds, because the transform is given the full 64 by 64 area here too.
        EXPECT_EQ(std::memcmp(tile->data, expected.data(), expected.size() * 4), 0) << index;
        // Guards the comparison above: a block of one single colour could match without showing
        // that positions are right.
        EXPECT_NE(expected[0], expected[64 * 64 - 1]) << "not one colour";
        source->ReleaseTileSet3(rgb, false);
        pixels->ReleaseTile(tile, false);
    }
}

TEST_F(ImageTest, ContentChangesOfTheSourceMarkTheConvertedTilesAndArePostedOn)
{
    TKRCountedPtr<TKRImage> source = Make(KRModeRGB);
    for (uint32_t c = 0; c < 3; ++c)
        Channel(source, c)->Fill(uint32_t(kKRColorOne));
    TKRCountedPtr<TKRColorTransform> transform;
    TKRColorTransform::Create(transform);
    TKRCountedPtr<TKRConvertedImage> converted;
    TKRConvertedImage::Create(converted, transform, source->AsImage());
    TKRPartialChannel* pixels = TKRImageChannel::From(Channel(converted, 0))->AsPartial();
    TKRTileHandle* tile = nullptr;
    // Reading makes the tiles and clears their rebuild flags. Without this the later checks would
    // prove nothing, as a tile never read could be flagged already.
    for (uint32_t index : {1u, 0u}) {
        ASSERT_EQ(pixels->LockTile(index, KRTileLockRead, tile, nullptr), KRNoErr);
        EXPECT_EQ(*static_cast<const uint32_t*>(tile->data), 0xFFFFFFFFu);
        pixels->ReleaseTile(tile, false);
        EXPECT_EQ(pixels->GetTileFlags(index) & KRPartialTileRebuild, 0);
    }

    RecordingListener heard;
    TKRCountedPtr<IChangeChannel> content;
    converted->GetContentChannel(&content);
    Listening listening(content, &heard);
    // Only one pixel is changed, yet 10 by 10 is posted below. The rebuild rectangle must follow
    // the posted area, not the samples that were written.
    for (uint32_t c = 0; c < 3; ++c)
        WriteSamples(Channel(source, c), TKRRect(0, 0, 1, 1),
                     [](int32_t, int32_t) { return int16_t(0); });
    source->PostContentChange(TKRRect(0, 0, 10, 10), 7);
    EXPECT_EQ(pixels->GetTileFlags(0) & KRPartialTileRebuild, KRPartialTileRebuild);
    EXPECT_EQ(pixels->GetRebuildRect(0), TKRRect(0, 0, 10, 10));
    EXPECT_EQ(pixels->GetTileFlags(1) & KRPartialTileRebuild, 0) << "a tile the change misses";
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0].kind, KRChangeContent);
    EXPECT_EQ(heard.heard[0].rect, TKRRect(0, 0, 10, 10));
    // The source posted mask 7 for its three channels. The converted image has a single channel,
    // so it posts the change on as mask 1.
    EXPECT_EQ(heard.heard[0].mask, 1u);

    // The read lock rebuilds the marked area before it returns. The pixel at (0, 0) is now black,
    // with the top byte still 0xFF.
    ASSERT_EQ(pixels->LockTile(0, KRTileLockRead, tile, nullptr), KRNoErr);
    EXPECT_EQ(*static_cast<const uint32_t*>(tile->data), 0xFF000000u) << "made again";
    pixels->ReleaseTile(tile, false);

    // Other kinds and other channels are not the converted image's business.
    heard.heard.clear();
    source->SetBounds(kBounds);
    EXPECT_TRUE(heard.heard.empty());
    // While it lives, the converted image keeps a reference to its source. Releasing it must leave
    // only the test's own, so the count is 1. The borrowed pixels pointer must not be used after
    // this.
    converted = nullptr;
    EXPECT_EQ(source->GetRefCount(), 1u) << "the link let the source go";
}

// Operations are called by their number in the interface rather than by name, which pins the
// order: moving or inserting one would make these calls reach another. The type given must match
// what the operation at that place returns.
TEST_F(ImageTest, TheKindAndOptionOperationsSitInTheirPlaces)
{
    const struct {
        int32_t mode;
        bool rgb, cmyk;
    } rows[] = {
        {KRModeRGB, true, false},   {KRModeRGBA, true, false},  {KRModeCMYK, false, true},
        {KRModeCMYKA, false, true}, {KRModeGrey, false, false}, {0, false, false},
    };
    for (const auto& row : rows) {
        TKRCountedPtr<TKRImage> image = Make(row.mode);
        IKRImage* i = image->AsImage();
        EXPECT_EQ(CallPlace<bool>(i, 100), row.rgb) << row.mode;
        EXPECT_EQ(CallPlace<bool>(i, 101), row.cmyk) << row.mode;
        EXPECT_EQ(CallPlace<int32_t>(i, 111), row.mode);
    }
    TKRCountedPtr<TKRImage> image = Make(KRModeRGB);
    IKRImage* i = image->AsImage();
    EXPECT_EQ(CallPlace<uint8_t>(i, 114), 1) << "starts locked";
    // The option is kept as one byte, so 0x1234 is stored as 0x34, while the call itself answers
    // the image pointer.
    EXPECT_EQ(CallPlace<IKRImage*>(i, 113, 0x1234u), i) << "answers the image";
    EXPECT_EQ(CallPlace<uint8_t>(i, 114), 0x34) << "the low byte";
    EXPECT_EQ(CallPlace<uint16_t>(i, 81), 3);
    EXPECT_EQ(CallPlace<int16_t>(i, 8), 16);
    EXPECT_EQ(CallPlace<uint32_t>(i, 104), 7u);
}

} // namespace imageclasstest
