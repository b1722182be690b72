// The interfaces of images and channels, in the order of their operations: modules
// compiled elsewhere call them by place, so the order is the interface.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRRect.h"
#include "sharedimplementation/ImageTypes.h"

// Declares the contracts by which images, channels, tile walkers and tile providers work together.
// An image hands out channels, iterators and colour-set accessors in counted pointers; samples are
// then reached by locking a tile or rectangle, using its data and giving it back. A provider
// channel turns to IKRTileProvider for a tile that is missing or not valid. Content changes travel
// through an image's or channel's content channel, with an IKRChangeRecord as their data.
// Removing, inserting or reordering a virtual operation would send callers that were built earlier
// to the wrong function.
class IChangeChannel;
class IKRImage;
class IKRImageChannel;
class TKRScratchFile;
class TKRString;
class TKRTileStoreClient;
struct TKRTileHandle;

// Ids are compared by value in QueryInterface, whose result goes through an untyped slot. The id
// therefore also fixes the type of holder the caller must pass: this one goes with a
// TKRCountedPtr<IKRImageChannel>.
constexpr KRInterfaceId IID_IKRImageChannel =
    KRMakeInterfaceId(0x04c23a50, 0x361e, 0x11d2, 0xb8, 0x7f, 0x00, 0x10, 0x4b, 0x2c, 0x90, 0x11);
constexpr KRInterfaceId IID_IKRImageStorage =
    KRMakeInterfaceId(0xb311f590, 0x9e8d, 0x11d2, 0x8e, 0xbe, 0x00, 0x10, 0x4b, 0x2d, 0x8e, 0x67);
constexpr KRInterfaceId IID_KRImageObject =
    KRMakeInterfaceId(0x465bbed0, 0xf856, 0x11d2, 0xb9, 0x25, 0x00, 0x10, 0x4b, 0x2c, 0x90, 0x11);
constexpr KRInterfaceId IID_IKRImage =
    KRMakeInterfaceId(0x5fcfcd92, 0x67b7, 0x11d2, 0xb8, 0xa2, 0x00, 0x10, 0x4b, 0x2c, 0x90, 0x11);
// TKRProviderImage answers this id itself, before its base class is asked, which is how a plain
// image pointer can lead to the object that makes the tiles.
constexpr KRInterfaceId IID_IKRTileProvider =
    KRMakeInterfaceId(0x8a8b1150, 0xde67, 0x11d2, 0xa4, 0xd2, 0x00, 0x60, 0x97, 0x3d, 0x52, 0x67);
// What a change record answers with its rectangle.
constexpr KRInterfaceId IID_IKRChangeRecord =
    KRMakeInterfaceId(0x57f13d40, 0x790d, 0x11d2, 0xbc, 0x03, 0x00, 0x10, 0x4b, 0x2d, 0x8e, 0x5d);

// The versions of the tiles behind an image or a channel (the tile store's).
class IKRImageStorage : public IKRUnknown {
public:
    virtual uint32_t BeginChange() = 0;
    virtual void EndChange() = 0;
    virtual void DiscardBefore(uint32_t version) = 0;
    virtual void RevertTo(uint32_t version) = 0;
    virtual uint32_t GetCurrentVersion() = 0;
    virtual void SetCurrentVersion(uint32_t version) = 0;

protected:
    // Protected, so an interface pointer cannot be deleted and the object's life is left to
    // reference counting. It is also not virtual, so it takes no place in the table of operations;
    // making it virtual would disturb the order callers depend on. The other interfaces here
    // follow the same rule.
    ~IKRImageStorage() = default;
};

// Fills a tile of a provider channel that is missing or not valid.
class IKRTileProvider : public IKRUnknown {
public:
    // The tile locked with the flags into out, its record marked changed once it is made
    // (TKRTileStore::MarkChanged); rebuild is the part to make, tile-local.
    virtual KRErr ProvideTile(IKRImage* owner, uint32_t index, const TKRRect& rebuild,
                              IKRImageChannel* channel, uint32_t flags, TKRTileHandle*& out) = 0;

protected:
    ~IKRTileProvider() = default;
};

// The tiles a rectangle covers, row by row.
class IKRTileIterator : public IKRUnknown {
public:
    // Goes back to the first tile, so one iterator can serve several walks. TKRTileIterator also
    // does this when it is built, so a new one already stands on its first tile.
    virtual void Begin() = 0;
    virtual void Next() = 0;
    // To be asked before GetIndex and GetRect, which in TKRTileIterator do not check for the end
    // and would describe a tile outside the rectangle.
    virtual bool HasCurrent() = 0;
    // The tile's number in the whole image, not the count of steps so far. In a grid four tiles
    // wide, a rectangle over columns 1 and 2 of rows 0 and 1 gives 1, 2, 5 and 6.
    virtual uint32_t GetIndex() = 0;
    // The part of the rectangle in the current tile.
    virtual void GetRect(TKRRect& out) = 0;

protected:
    ~IKRTileIterator() = default;
};

// An image's channels from the first.
class IKRChannelIterator : public IKRUnknown {
public:
    // There is no Begin here: the walk goes through the channels once, and a second walk needs a
    // new iterator.
    virtual bool HasCurrent() = 0;
    virtual void Next() = 0;
    // TKRChannelIterator answers KRErrNullPointer for a null out and KRErrWrongState once the walk
    // is over.
    virtual KRErr GetCurrent(TKRCountedPtr<IKRImageChannel>* out) = 0;

protected:
    ~IKRChannelIterator() = default;
};

// The tiles of a colour set over a rectangle, each step's tiles locked.
class IKRColourSetAccess : public IKRUnknown {
public:
    // The first step's tiles locked; the last step's released when none is left.
    virtual KRErr Begin() = 0;
    // Releases the present step's tiles before locking the next ones, so pointers from GetData and
    // GetTile must not be kept across the call. Without a current step TKRColourSetAccess answers
    // KRErrWrongState.
    virtual KRErr Next() = 0;
    // This ends the loop, not the status: Begin and Next return KRNoErr when no tile is left. A
    // failed lock also leaves no current step, so the status must be looked at as well.
    virtual bool HasCurrent() = 0;
    // The step's part of the rectangle, in the image.
    virtual void GetRect(TKRRect& out) = 0;
    // Three for RGB, four for RGBA and CMYK, five for CMYKA. The channel arguments below count
    // from 0 within the set, not within the image's channel list.
    virtual uint32_t CountChannels() = 0;
    // The step's first sample in the set's channel, and its row stride.
    virtual void* GetData(uint32_t channel) = 0;
    // Zero when there is no current step or no tile for the channel, the cases in which GetData
    // gives null.
    virtual int32_t GetRowBytes(uint32_t channel) = 0;
    // The handle still belongs to the accessor, which releases it in Next or End; a caller that
    // released it too would give back the same lock twice.
    virtual TKRTileHandle* GetTile(uint32_t channel) = 0;
    // The step's tiles back, the walk over.
    virtual void End() = 0;

protected:
    ~IKRColourSetAccess() = default;
};

// The data of 'Cont', 'IChn' and 'VChn' changes.
class IKRChangeRecord : public IKRUnknown {
public:
    // A listener may also get data that yields no rectangle: TKRConvertedImage tests the result of
    // KRChangeRect and then takes the source's whole bounds.
    virtual void GetRect(TKRRect& out) = 0;
    virtual uint32_t GetChannelMask() = 0;
    // The image or channel that changed (not counted).
    virtual IKRUnknown* GetSubject() = 0;
    // False for a 'Cont' change whose channels meet the mask.
    virtual bool Accepts(uint32_t kind, uint32_t mask) = 0;

protected:
    ~IKRChangeRecord() = default;
};

// One channel of an image; slots 0 to 52 (the partial channels add 53).
class IKRImageChannel : public IKRUnknown {
public:
    // 3-6
    virtual int32_t GetKind() = 0;
    virtual int16_t GetBitsPerSample() = 0;
    virtual int16_t GetBytesPerSample() = 0;
    virtual uint32_t ByteCount(int32_t width, int32_t height) = 0;
    // 7-8
    virtual KRErr GetContentChannel(TKRCountedPtr<IChangeChannel>* out) = 0;
    virtual KRErr GetAttributeChannel(TKRCountedPtr<IChangeChannel>* out) = 0;
    // 9-10
    virtual KRErr Duplicate(TKRCountedPtr<IKRImageChannel>* out) = 0;
    virtual KRErr ToImage(TKRCountedPtr<IKRImage>* out) = 0;
    // 11-15
    virtual KRErr GetBounds(TKRRect& out) = 0;
    virtual KRErr GetMaximumBounds(TKRRect& out) = 0;
    virtual KRErr GetTileSize(TKRRect& out) = 0;
    virtual KRErr TileRect(uint32_t index, TKRRect& out, const TKRRect* local) = 0;
    virtual KRErr TileIndexOfPoint(const TKRPoint& point, uint32_t& index, TKRPoint* origin) = 0;
    // 16
    virtual KRErr NewTileIterator(const TKRRect& rect, TKRCountedPtr<IKRTileIterator>* out) = 0;
    // 17-19
    virtual KRErr LockRect(const TKRRect& rect, uint32_t flags, TKRChannelData& out) = 0;
    // Second half of LockRect: it takes the description that LockRect filled in, so that one must
    // be kept until the rectangle is committed.
    virtual KRErr CommitRect(TKRChannelData& data, bool changed) = 0;
    // The samples at source, laid out as the description says, into its rectangle.
    virtual KRErr WriteRect(const TKRChannelData& data, const void* source) = 0;
    // 20
    virtual KRErr InvalidateRect(const TKRRect& rect) = 0;
    // 21-23; rect is the tile-local part wanted (null: all of it).
    virtual KRErr LockTile(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                           const TKRRect* rect) = 0;
    virtual KRErr LockRectInTile(const TKRRect& rect, uint32_t flags, TKRTileHandle*& out) = 0;
    // Ends a lock, after which the handle's data must no longer be used. The flag says whether
    // samples were altered; TKRConvertedImage passes false when its conversion fails, so that the
    // unfinished tile is not recorded as changed.
    virtual KRErr ReleaseTile(TKRTileHandle* handle, bool changed) = 0;
    // 24-25; the source's first sample is the rectangle's.
    virtual KRErr WriteTile(uint32_t index, const TKRChannelData& source, const TKRRect& rect) = 0;
    virtual KRErr WriteRectInTile(const TKRRect& rect, const TKRChannelData& source) = 0;
    // 26-27
    virtual void* SampleAddress(int32_t x, int32_t y, TKRTileHandle*& out) = 0;
    // Gives back the handle that SampleAddress put in out; the address it returned points into
    // that tile and goes with it.
    virtual void ReleaseTileHandle(TKRTileHandle* handle) = 0;
    // 28-29
    virtual KRErr TileState(const TKRPoint& point, bool& constant, uint32_t& value) = 0;
    virtual int32_t SampleAt(float x, float y) = 0;
    // 30-31
    virtual void GetName(TKRString& out) = 0;
    virtual void SetName(const TKRString& name) = 0;
    // 32-37
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsActive() = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool GetSecondFlag() = 0;
    virtual void SetSecondFlag(bool value) = 0;
    // 38-39
    virtual void GetDisplayColour(int16_t samples[3], int16_t& opacity) = 0;
    // The 3 in the array is not checked by the compiler, because an array parameter is a plain
    // pointer. The caller must really have three values there.
    virtual void SetDisplayColour(const int16_t samples[3], int16_t opacity) = 0;
    // 40-42
    virtual void GetIdentifier(TKRChannelID& out) = 0;
    virtual void SetIdentifier(const TKRChannelID& id) = 0;
    virtual bool AcceptsChange(uint32_t kind) = 0;
    // 43-45
    virtual KRErr Fill(uint32_t sample) = 0;
    virtual KRErr FillZero() = 0;
    virtual KRErr Clear() = 0;
    // 46-47
    virtual bool IsProvider() = 0;
    // Holds place 47. Without it Layout would move from 48 to 47, and so would the operations
    // after it.
    virtual void Reserved47() = 0;
    // 48-49
    virtual void Layout(const TKRRect& bounds, const TKRChannelID& id, TKRTileStoreClient* client,
                        TKRScratchFile* scratch, const TKRTileFormat& format) = 0;
    virtual void LayoutFromSize(int32_t width, int32_t height, const TKRChannelID& id,
                                TKRTileStoreClient* client, TKRScratchFile* scratch,
                                const TKRTileFormat& format) = 0;
    // 50-52
    virtual void Reset() = 0;
    virtual KRErr DuplicateWithStorage(TKRCountedPtr<IKRImageChannel>* out,
                                       TKRTileStoreClient* client) = 0;
    // This is place 52, and the partial channels continue at 53. Even an operation added after
    // this one would therefore push theirs out of place.
    virtual KRErr LockTileOfClass(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                                  const TKRRect* rect) = 0;

protected:
    ~IKRImageChannel() = default;
};

// The image's main interface, 115 operations.
class IKRImage : public IKRUnknown {
public:
    // 3-6
    virtual KRErr GetBounds(TKRRect& out) = 0;
    virtual KRErr SetBounds(const TKRRect& bounds) = 0;
    virtual KRErr GetMaximumBounds(TKRRect& out) = 0;
    // The same bounds as four numbers, in the order left, top, right, bottom. Right and bottom lie
    // just outside the image: with 0, 0, 300, 200 the last column is 299 and the last row 199.
    virtual KRErr SetBoundsFromEdges(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // 7-8
    virtual uint32_t ByteCount(int32_t width, int32_t height) = 0;
    virtual int16_t GetBitsPerSample() = 0;
    // 9
    virtual KRErr Clone(TKRCountedPtr<IKRImage>* out) = 0;
    // 10-13: the colour-set accessors of modes 1, 17, 3 and 19.
    virtual KRErr NewRGBAccess(const TKRRect& rect, uint32_t option,
                               TKRCountedPtr<IKRColourSetAccess>* out) = 0;
    // An option of 0 stands for a read lock in TKRColourSetAccess; other values are used as the
    // lock flags. The accessor comes back with no tile locked, so the caller starts with Begin.
    virtual KRErr NewRGBAAccess(const TKRRect& rect, uint32_t option,
                                TKRCountedPtr<IKRColourSetAccess>* out) = 0;
    virtual KRErr NewCMYKAccess(const TKRRect& rect, uint32_t option,
                                TKRCountedPtr<IKRColourSetAccess>* out) = 0;
    // The alpha variant's mode is the plain one plus 16: 1 becomes 17 for RGB, and 3 becomes 19
    // for CMYK.
    virtual KRErr NewCMYKAAccess(const TKRRect& rect, uint32_t option,
                                 TKRCountedPtr<IKRColourSetAccess>* out) = 0;
    // 14-19
    virtual KRErr GetTileSize(TKRRect& out) = 0;
    virtual KRErr TileIndexOfPoint(const TKRPoint& point, uint32_t& index, TKRPoint* origin) = 0;
    virtual KRErr TileRect(uint32_t index, TKRRect& out, const TKRRect* local) = 0;
    virtual KRErr TileToGridRect(uint32_t index, const TKRRect& local, TKRRect& out) = 0;
    virtual KRErr PositionInTile(const TKRPoint& point, TKRPoint& out) = 0;
    virtual KRErr RectInTile(const TKRRect& rect, TKRRect& out) = 0;
    // 20-23
    virtual KRErr LockRectsRGB(const TKRRect& rect, TKRChannelData* out, uint32_t flags) = 0;
    virtual KRErr LockRectsRGBA(const TKRRect& rect, TKRChannelData* out, uint32_t flags) = 0;
    virtual KRErr LockRectsCMYK(const TKRRect& rect, TKRChannelData* out, uint32_t flags) = 0;
    // The out array needs one entry per channel of the set, here five. The calls above need three
    // for RGB and four for RGBA and CMYK; a shorter array would be written past its end.
    virtual KRErr LockRectsCMYKA(const TKRRect& rect, TKRChannelData* out, uint32_t flags) = 0;
    // 24-27
    virtual KRErr CommitRectsRGB(TKRChannelData* data, bool changed) = 0;
    virtual KRErr CommitRectsRGBA(TKRChannelData* data, bool changed) = 0;
    virtual KRErr CommitRectsCMYK(TKRChannelData* data, bool changed) = 0;
    // Takes the array that the matching lock call filled, so lock and commit must name the same
    // colour set.
    virtual KRErr CommitRectsCMYKA(TKRChannelData* data, bool changed) = 0;
    // 28-31
    virtual KRErr WriteRectsRGB(TKRChannelData* data) = 0;
    virtual KRErr WriteRectsRGBA(TKRChannelData* data) = 0;
    virtual KRErr WriteRectsCMYK(TKRChannelData* data) = 0;
    virtual KRErr WriteRectsCMYKA(TKRChannelData* data) = 0;
    // 32-39
    virtual KRErr LockTileSetRGB(uint32_t index, TKRTileHandle** out, uint32_t flags,
                                 TKRRect* rect) = 0;
    // TKRColourSetAccess passes a rectangle already cut to one tile and gets its tile-local place
    // back in inTile. From that place GetData works out the address of the first sample.
    virtual KRErr LockTileSetAtRGB(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,
                                   TKRRect* inTile) = 0;
    // Needs room for four handles, one more than the RGB form.
    virtual KRErr LockTileSetRGBA(uint32_t index, TKRTileHandle** out, uint32_t flags,
                                  TKRRect* rect) = 0;
    virtual KRErr LockTileSetAtRGBA(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,
                                    TKRRect* inTile) = 0;
    virtual KRErr LockTileSetCMYK(uint32_t index, TKRTileHandle** out, uint32_t flags,
                                  TKRRect* rect) = 0;
    virtual KRErr LockTileSetAtCMYK(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,
                                    TKRRect* inTile) = 0;
    // Needs room for five handles, the largest of the fixed sets.
    virtual KRErr LockTileSetCMYKA(uint32_t index, TKRTileHandle** out, uint32_t flags,
                                   TKRRect* rect) = 0;
    virtual KRErr LockTileSetAtCMYKA(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,
                                     TKRRect* inTile) = 0;
    // 40-43
    virtual KRErr ReleaseTileSet3(TKRTileHandle** tiles, bool changed) = 0;
    // The number in the name is how many handles are read from the array, so the release must fit
    // the lock: an RGB lock goes back through ReleaseTileSet3, as in
    // TKRConvertedImage::ProvideTile.
    virtual KRErr ReleaseTileSet4(TKRTileHandle** tiles, bool changed) = 0;
    virtual KRErr ReleaseTileSet4CMYK(TKRTileHandle** tiles, bool changed) = 0;
    virtual KRErr ReleaseTileSet5(TKRTileHandle** tiles, bool changed) = 0;
    // 44-51
    virtual KRErr WriteTilesRGB(uint32_t index, const TKRChannelData* sources,
                                const TKRRect& rect) = 0;
    // Names no tile, unlike the form with an index: the tile has to follow from the rectangle,
    // which must therefore lie within a single one.
    virtual KRErr WriteRectsInTileRGB(const TKRRect& rect, const TKRChannelData* sources) = 0;
    virtual KRErr WriteTilesRGBA(uint32_t index, const TKRChannelData* sources,
                                 const TKRRect& rect) = 0;
    virtual KRErr WriteRectsInTileRGBA(const TKRRect& rect, const TKRChannelData* sources) = 0;
    virtual KRErr WriteTilesCMYK(uint32_t index, const TKRChannelData* sources,
                                 const TKRRect& rect) = 0;
    virtual KRErr WriteRectsInTileCMYK(const TKRRect& rect, const TKRChannelData* sources) = 0;
    virtual KRErr WriteTilesCMYKA(uint32_t index, const TKRChannelData* sources,
                                  const TKRRect& rect) = 0;
    virtual KRErr WriteRectsInTileCMYKA(const TKRRect& rect, const TKRChannelData* sources) = 0;
    // 52-53: a row of 32-bit pixels; format 8 is four 8-bit components.
    virtual KRErr ReadPixelsRGB(int32_t x, int32_t y, uint32_t count, void* pixels,
                                uint32_t format) = 0;
    // Pixels take 4 bytes, so a count of 100 reads 400 bytes from the buffer.
    virtual KRErr WritePixelsRGB(int32_t x, int32_t y, uint32_t count, const void* pixels,
                                 uint32_t format) = 0;
    // 54
    virtual KRErr AlphaTileState(const TKRPoint& point, bool& constant, uint32_t& value) = 0;
    // 55-63
    virtual KRErr GetPixel(int32_t x, int32_t y, int16_t out[3]) = 0;
    virtual KRErr GetPixelWithAlpha(int32_t x, int32_t y, int16_t out[4]) = 0;
    // The results follow one another without gaps, three values to a point: 10 points need room
    // for 30.
    virtual KRErr GetPixels(const TKRPoint* points, uint32_t count, int16_t* out) = 0;
    // Four values to a point, so 10 points need room for 40.
    virtual KRErr GetPixelsWithAlpha(const TKRPoint* points, uint32_t count, int16_t* out) = 0;
    virtual KRErr GetAveragePixel(int32_t x, int32_t y, int32_t distance, int16_t out[3]) = 0;
    virtual KRErr SampleRGB(float x, float y, int16_t out[3]) = 0;
    virtual KRErr SampleRGBA(float x, float y, int16_t out[4]) = 0;
    virtual KRErr SampleRGBPoints(const TKRFloatPoint* points, uint32_t count, int16_t* out) = 0;
    virtual KRErr SampleRGBAPoints(const TKRFloatPoint* points, uint32_t count, int16_t* out) = 0;
    // 64-65
    virtual KRErr GetContentChannel(TKRCountedPtr<IChangeChannel>* out) = 0;
    virtual KRErr GetAttributeChannel(TKRCountedPtr<IChangeChannel>* out) = 0;
    // 66-68
    virtual KRErr Reserved66() = 0;
    // Kept, like the one before it, so that PostContentChange stays at place 68.
    virtual KRErr Reserved67() = 0;
    // The rectangle is in image coordinates. Whoever posts should have its own state up to date
    // first, because a listener may read the image in answer; TKRConvertedImage marks its tiles
    // for rebuilding before it posts.
    virtual KRErr PostContentChange(const TKRRect& rect, uint32_t mask) = 0;
    // 69-80
    virtual void GetName(TKRString& out) = 0;
    virtual void SetName(const TKRString& name) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool GetFlagA() = 0;
    virtual void SetFlagA(bool value) = 0;
    virtual bool GetFlagB() = 0;
    virtual void SetFlagB(bool value) = 0;
    virtual int16_t GetSampleValue() = 0;
    virtual void SetSampleValue(int16_t value) = 0;
    virtual float GetResolution() = 0;
    virtual void SetResolution(float pixelsPerInch) = 0;
    // 81-89
    virtual uint16_t GetChannelCount() = 0;
    // Indices run from 0 to GetChannelCount() - 1, the range TKRChannelIterator walks.
    virtual KRErr GetChannel(uint32_t index, TKRCountedPtr<IKRImageChannel>* out) = 0;
    // In the partial and provider images the new channel takes the image's bounds but is not yet
    // one of its channels; AddChannel makes it so.
    virtual KRErr NewChannelOfKind(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                                   uint8_t bitsPerSample) = 0;
    virtual KRErr AddChannel(IKRImageChannel* channel) = 0;
    virtual KRErr RemoveChannel(IKRImageChannel* channel) = 0;
    virtual KRErr NewChannelIterator(TKRCountedPtr<IKRChannelIterator>* out) = 0;
    virtual uint16_t CountChannels(const TKRChannelID& id) = 0;
    virtual KRErr FindChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out) = 0;
    // Both arrays hold count entries, the answer for ids[i] going to out[i]. The result can serve
    // as the index list of the operations below.
    virtual KRErr FindChannelIndices(const TKRChannelID* ids, uint16_t* out, uint32_t count) = 0;
    // 90-99: a list of channel indices (0xFFFF for a missing channel).
    virtual KRErr LockRects(const TKRRect& rect, TKRChannelData* out, const uint16_t* indices,
                            uint32_t count, uint32_t flags) = 0;
    // Indices and count must be those given to LockRects, since data[i] belongs to the channel at
    // indices[i].
    virtual KRErr CommitRects(TKRChannelData* data, const uint16_t* indices, uint32_t count,
                              bool changed) = 0;
    virtual KRErr WriteRects(TKRChannelData* data, const uint16_t* indices, uint32_t count) = 0;
    virtual KRErr NewTileSetIterator(const TKRRect& rect, const uint16_t* indices, uint32_t count,
                                     TKRCountedPtr<IKRTileIterator>* out) = 0;
    // Writes count handles to out, in the order of the indices and not in the order of the image's
    // channels.
    virtual KRErr LockTileSet(uint32_t index, TKRTileHandle** out, const uint16_t* indices,
                              uint32_t count, uint32_t flags, TKRRect* rect) = 0;
    virtual KRErr LockTileSetAt(const TKRRect& rect, TKRTileHandle** out, const uint16_t* indices,
                                uint32_t count, uint32_t flags, TKRRect* tileRect) = 0;
    // Takes the number of handles instead of a colour set, so one call serves sets of different
    // sizes; TKRColourSetAccess uses it for its sets of three, four and five.
    virtual KRErr ReleaseTiles(TKRTileHandle** tiles, uint32_t count, bool changed) = 0;
    virtual KRErr WriteTiles(uint32_t index, const TKRChannelData* sources, const uint16_t* indices,
                             uint32_t count, const TKRRect& rect) = 0;
    virtual KRErr WriteRectsInTile(const TKRRect& rect, const TKRChannelData* sources,
                                   const uint16_t* indices, uint32_t count) = 0;
    virtual KRErr TileRectOfPoint(int32_t x, int32_t y, TKRRect& out) = 0;
    // 100-101
    virtual bool IsRGB() = 0;
    virtual bool IsCMYK() = 0;
    // 102-106
    virtual KRErr AddMissingRGBChannels() = 0;
    virtual KRErr AddMissingCMYKChannels() = 0;
    virtual uint32_t GetRGBMask() = 0;
    virtual uint32_t GetCMYKMask() = 0;
    virtual uint32_t GetAlphaMask() = 0;
    // 107-110
    virtual KRErr GetRGBIndices(int16_t out[3]) = 0;
    // These results are signed, while the index lists above are uint16_t. The value 0xFFFF reads
    // as -1 in an int16_t, so a comparison with 0xFFFF has to convert first.
    virtual KRErr GetRGBAIndices(int16_t out[4]) = 0;
    virtual KRErr GetCMYKIndices(int16_t out[4]) = 0;
    virtual KRErr GetCMYKAIndices(int16_t out[5]) = 0;
    // 111-114
    virtual int32_t GetMode() = 0;
    virtual KRErr MakeBitmapChannel(TKRCountedPtr<IKRImageChannel>* out,
                                    const TKRTileFormat* format) = 0;
    virtual IKRImage* SetLocked(uint32_t value) = 0;
    // Place 114, the last: the three operations of IKRUnknown and the 112 declared here make up
    // the 115.
    virtual uint8_t IsLocked() = 0;

protected:
    ~IKRImage() = default;
};
