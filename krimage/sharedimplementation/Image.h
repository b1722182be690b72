// Images: an ordered list of channels with a colour mode, bounds, a tile format, a name
// and display attributes, announcing every change on two change channels (content and
// attributes). Four classes: the plain image, the partial image (channels valid by
// rectangle), the provider image (channels made on demand by its tile provider) and the
// converted image (a source image converted through a colour transform).
//
// The code is split by concern: Image.cpp (the object, attributes, channels and modes),
// ImageAccess.cpp (tiles and rectangles of channel lists and the colour sets),
// ImagePixels.cpp (pixels, samples and the bitmap channel), ImageClasses.cpp (the
// partial, provider and converted images) and ConversionProviders.cpp (the channels a
// colour set is computed into on demand).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRChangeNotification.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "sharedimplementation/ImageInterfaces.h"
#include "sharedimplementation/ImageLink.h"
#include "sharedimplementation/TileStore.h"

class TKRColorTransform;

// Colour modes; 16 marks the modes with an alpha channel.
enum : int32_t {
    KRModeRGB = 1,
    KRModeGrey = 2,
    KRModeCMYK = 3,
    KRModeAlphaBit = 16,
    KRModeRGBA = 17,
    KRModeGreyAlpha = 18,
    KRModeCMYKA = 19,
};

// Where a list of channel indices has no channel.
constexpr uint16_t KRMissingChannel = 0xFFFF;

class TKRImage : public TKRSMPCountedObject,
                 public IKRImage,
                 public IKRImageStorage,
                 public IChangeListener {
public:
    static void Create(TKRCountedPtr<TKRImage>& out);
    // The library's image behind an interface, or null.
    static TKRImage* From(IKRUnknown* object);

    // ---- the image object's own operations, after the destructor
    // Stores the mode and builds the channels it names (the old ones go).
    virtual KRErr SetColourMode(int32_t mode);
    // A channel laid out like the image, every tile missing.
    virtual KRErr NewChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                             uint8_t bitsPerSample);
    // The samples move with the bounds; 'Cont' for what changed.
    virtual KRErr ShiftBounds(int32_t dx, int32_t dy);

    // IKRUnknown, for all sides.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    // IKRImage
    KRErr GetBounds(TKRRect& out) override;
    KRErr SetBounds(const TKRRect& bounds) override;
    KRErr GetMaximumBounds(TKRRect& out) override;
    KRErr SetBoundsFromEdges(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    uint32_t ByteCount(int32_t width, int32_t height) override;
    int16_t GetBitsPerSample() override { return fFormat.bitsPerSample; }
    KRErr Clone(TKRCountedPtr<IKRImage>* out) override;
    KRErr NewRGBAccess(const TKRRect& rect, uint32_t option,
                       TKRCountedPtr<IKRColourSetAccess>* out) override;
    KRErr NewRGBAAccess(const TKRRect& rect, uint32_t option,
                        TKRCountedPtr<IKRColourSetAccess>* out) override;
    KRErr NewCMYKAccess(const TKRRect& rect, uint32_t option,
                        TKRCountedPtr<IKRColourSetAccess>* out) override;
    KRErr NewCMYKAAccess(const TKRRect& rect, uint32_t option,
                         TKRCountedPtr<IKRColourSetAccess>* out) override;
    KRErr GetTileSize(TKRRect& out) override;
    KRErr TileIndexOfPoint(const TKRPoint& point, uint32_t& index, TKRPoint* origin) override;
    KRErr TileRect(uint32_t index, TKRRect& out, const TKRRect* local) override;
    KRErr TileToGridRect(uint32_t index, const TKRRect& local, TKRRect& out) override;
    KRErr PositionInTile(const TKRPoint& point, TKRPoint& out) override;
    KRErr RectInTile(const TKRRect& rect, TKRRect& out) override;
    KRErr LockRectsRGB(const TKRRect& rect, TKRChannelData* out, uint32_t flags) override;
    KRErr LockRectsRGBA(const TKRRect& rect, TKRChannelData* out, uint32_t flags) override;
    KRErr LockRectsCMYK(const TKRRect& rect, TKRChannelData* out, uint32_t flags) override;
    KRErr LockRectsCMYKA(const TKRRect& rect, TKRChannelData* out, uint32_t flags) override;
    KRErr CommitRectsRGB(TKRChannelData* data, bool changed) override;
    KRErr CommitRectsRGBA(TKRChannelData* data, bool changed) override;
    KRErr CommitRectsCMYK(TKRChannelData* data, bool changed) override;
    KRErr CommitRectsCMYKA(TKRChannelData* data, bool changed) override;
    KRErr WriteRectsRGB(TKRChannelData* data) override;
    KRErr WriteRectsRGBA(TKRChannelData* data) override;
    KRErr WriteRectsCMYK(TKRChannelData* data) override;
    KRErr WriteRectsCMYKA(TKRChannelData* data) override;
    KRErr LockTileSetRGB(uint32_t index, TKRTileHandle** out, uint32_t flags,
                         TKRRect* rect) override;
    KRErr LockTileSetAtRGB(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,
                           TKRRect* inTile) override;
    KRErr LockTileSetRGBA(uint32_t index, TKRTileHandle** out, uint32_t flags,
                          TKRRect* rect) override;
    KRErr LockTileSetAtRGBA(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,
                            TKRRect* inTile) override;
    KRErr LockTileSetCMYK(uint32_t index, TKRTileHandle** out, uint32_t flags,
                          TKRRect* rect) override;
    KRErr LockTileSetAtCMYK(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,
                            TKRRect* inTile) override;
    KRErr LockTileSetCMYKA(uint32_t index, TKRTileHandle** out, uint32_t flags,
                           TKRRect* rect) override;
    KRErr LockTileSetAtCMYKA(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,
                             TKRRect* inTile) override;
    KRErr ReleaseTileSet3(TKRTileHandle** tiles, bool changed) override;
    KRErr ReleaseTileSet4(TKRTileHandle** tiles, bool changed) override;
    KRErr ReleaseTileSet4CMYK(TKRTileHandle** tiles, bool changed) override;
    KRErr ReleaseTileSet5(TKRTileHandle** tiles, bool changed) override;
    KRErr WriteTilesRGB(uint32_t index, const TKRChannelData* sources,
                        const TKRRect& rect) override;
    KRErr WriteRectsInTileRGB(const TKRRect& rect, const TKRChannelData* sources) override;
    KRErr WriteTilesRGBA(uint32_t index, const TKRChannelData* sources,
                         const TKRRect& rect) override;
    KRErr WriteRectsInTileRGBA(const TKRRect& rect, const TKRChannelData* sources) override;
    KRErr WriteTilesCMYK(uint32_t index, const TKRChannelData* sources,
                         const TKRRect& rect) override;
    KRErr WriteRectsInTileCMYK(const TKRRect& rect, const TKRChannelData* sources) override;
    KRErr WriteTilesCMYKA(uint32_t index, const TKRChannelData* sources,
                          const TKRRect& rect) override;
    KRErr WriteRectsInTileCMYKA(const TKRRect& rect, const TKRChannelData* sources) override;
    KRErr ReadPixelsRGB(int32_t x, int32_t y, uint32_t count, void* pixels,
                        uint32_t format) override;
    KRErr WritePixelsRGB(int32_t x, int32_t y, uint32_t count, const void* pixels,
                         uint32_t format) override;
    KRErr AlphaTileState(const TKRPoint& point, bool& constant, uint32_t& value) override;
    KRErr GetPixel(int32_t x, int32_t y, int16_t out[3]) override;
    KRErr GetPixelWithAlpha(int32_t x, int32_t y, int16_t out[4]) override;
    KRErr GetPixels(const TKRPoint* points, uint32_t count, int16_t* out) override;
    KRErr GetPixelsWithAlpha(const TKRPoint* points, uint32_t count, int16_t* out) override;
    KRErr GetAveragePixel(int32_t x, int32_t y, int32_t distance, int16_t out[3]) override;
    KRErr SampleRGB(float x, float y, int16_t out[3]) override;
    KRErr SampleRGBA(float x, float y, int16_t out[4]) override;
    KRErr SampleRGBPoints(const TKRFloatPoint* points, uint32_t count, int16_t* out) override;
    KRErr SampleRGBAPoints(const TKRFloatPoint* points, uint32_t count, int16_t* out) override;
    KRErr GetContentChannel(TKRCountedPtr<IChangeChannel>* out) override;
    KRErr GetAttributeChannel(TKRCountedPtr<IChangeChannel>* out) override;
    KRErr Reserved66() override { return KRNoErr; }
    KRErr Reserved67() override { return KRNoErr; }
    KRErr PostContentChange(const TKRRect& rect, uint32_t mask) override;
    void GetName(TKRString& out) override;
    void SetName(const TKRString& name) override;
    bool IsVisible() override { return fVisible != 0; }
    void SetVisible(bool visible) override;
    bool GetFlagA() override { return fFlagA != 0; }
    void SetFlagA(bool value) override { fFlagA = value ? 1 : 0; }
    bool GetFlagB() override { return fFlagB != 0; }
    void SetFlagB(bool value) override { fFlagB = value ? 1 : 0; }
    int16_t GetSampleValue() override { return fSampleValue; }
    void SetSampleValue(int16_t value) override { fSampleValue = value; }
    float GetResolution() override { return fResolution; }
    void SetResolution(float pixelsPerInch) override { fResolution = pixelsPerInch; }
    uint16_t GetChannelCount() override { return static_cast<uint16_t>(fChannels.GetCount()); }
    KRErr GetChannel(uint32_t index, TKRCountedPtr<IKRImageChannel>* out) override;
    KRErr NewChannelOfKind(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                           uint8_t bitsPerSample) override;
    KRErr AddChannel(IKRImageChannel* channel) override;
    KRErr RemoveChannel(IKRImageChannel* channel) override;
    KRErr NewChannelIterator(TKRCountedPtr<IKRChannelIterator>* out) override;
    uint16_t CountChannels(const TKRChannelID& id) override;
    KRErr FindChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out) override;
    KRErr FindChannelIndices(const TKRChannelID* ids, uint16_t* out, uint32_t count) override;
    KRErr LockRects(const TKRRect& rect, TKRChannelData* out, const uint16_t* indices,
                    uint32_t count, uint32_t flags) override;
    KRErr CommitRects(TKRChannelData* data, const uint16_t* indices, uint32_t count,
                      bool changed) override;
    KRErr WriteRects(TKRChannelData* data, const uint16_t* indices, uint32_t count) override;
    KRErr NewTileSetIterator(const TKRRect& rect, const uint16_t* indices, uint32_t count,
                             TKRCountedPtr<IKRTileIterator>* out) override;
    KRErr LockTileSet(uint32_t index, TKRTileHandle** out, const uint16_t* indices, uint32_t count,
                      uint32_t flags, TKRRect* rect) override;
    KRErr LockTileSetAt(const TKRRect& rect, TKRTileHandle** out, const uint16_t* indices,
                        uint32_t count, uint32_t flags, TKRRect* tileRect) override;
    KRErr ReleaseTiles(TKRTileHandle** tiles, uint32_t count, bool changed) override;
    KRErr WriteTiles(uint32_t index, const TKRChannelData* sources, const uint16_t* indices,
                     uint32_t count, const TKRRect& rect) override;
    KRErr WriteRectsInTile(const TKRRect& rect, const TKRChannelData* sources,
                           const uint16_t* indices, uint32_t count) override;
    KRErr TileRectOfPoint(int32_t x, int32_t y, TKRRect& out) override;
    bool IsRGB() override { return fMode == KRModeRGB || fMode == KRModeRGBA; }
    bool IsCMYK() override { return fMode == KRModeCMYK || fMode == KRModeCMYKA; }
    KRErr AddMissingRGBChannels() override;
    KRErr AddMissingCMYKChannels() override;
    uint32_t GetRGBMask() override;
    uint32_t GetCMYKMask() override;
    uint32_t GetAlphaMask() override;
    KRErr GetRGBIndices(int16_t out[3]) override;
    KRErr GetRGBAIndices(int16_t out[4]) override;
    KRErr GetCMYKIndices(int16_t out[4]) override;
    KRErr GetCMYKAIndices(int16_t out[5]) override;
    int32_t GetMode() override { return fMode; }
    KRErr MakeBitmapChannel(TKRCountedPtr<IKRImageChannel>* out,
                            const TKRTileFormat* format) override;
    IKRImage* SetLocked(uint32_t value) override;
    uint8_t IsLocked() override { return static_cast<uint8_t>(fLocked & 0xFF); }

    // IKRImageStorage: the tile store client's versions.
    uint32_t BeginChange() override;
    void EndChange() override;
    void DiscardBefore(uint32_t version) override;
    void RevertTo(uint32_t version) override;
    uint32_t GetCurrentVersion() override;
    void SetCurrentVersion(uint32_t version) override;

    // IChangeListener: nothing for the plain image.
    void ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) override;

    // ---- the library's side
    IKRImage* AsImage() { return this; }
    IKRImageStorage* AsStorage() { return this; }
    IChangeListener* AsListener() { return this; }
    // Geometry and tile format, the store's client and scratch file taken (the ones held
    // before go), the channel list emptied, then the mode's channels.
    void Layout(int32_t left, int32_t top, int32_t right, int32_t bottom,
                const TKRTileFormat& format, int32_t mode, TKRScratchFile* scratch,
                TKRTileStoreClient* client);
    bool IsLaidOut() const { return fLaidOut != 0; }
    const TKRTileFormat& GetFormat() const { return fFormat; }
    const TKRRect& Bounds() const { return fBounds; }
    TKRTileStoreClient* GetClient() const { return fClient.Get(); }
    TKRScratchFile* GetScratchFile() const { return fScratch.Get(); }
    uint16_t GetColourChannelCount() const { return fColourChannels; }
    IKRImageChannel* ChannelAt(uint32_t index) const
    {
        return index < fChannels.GetCount() ? fChannels[index] : nullptr;
    }
    const TKRCountedPtr<IKRUnknown>& GetExtra() const { return fExtra; }
    void SetExtra(IKRUnknown* extra) { fExtra = extra; }

protected:
    TKRImage();
    ~TKRImage() override;

    // A channel laid out like the image, the format's bits replaced when bits is not 0.
    TKRTileFormat FormatFor(uint8_t bitsPerSample) const;
    void RebuildIndexCaches();
    void RemoveAllChannels(bool announce);
    // The colour-set forms: the set's indices, the checks of the writing forms.
    KRErr CheckSet(bool cmyk, bool alpha);
    KRErr LockTileSetAtForm(const TKRRect& rect, TKRTileHandle** out, const int16_t* indices,
                            uint32_t count, uint32_t flags, TKRRect* inTile);
    void PostAttribute(uint32_t kind, IKRUnknown* data);
    // The TKRImage form of NewChannel, which the colour sets added on demand take.
    KRErr NewConvertedChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                              uint8_t bitsPerSample);
    KRErr AddMissingSet(bool cmyk);
    KRErr ReadColours(int32_t x, int32_t y, const int16_t* indices, uint32_t count, int16_t* out);

    TKRArray<IKRImageChannel*> fChannels; // each counted
    int32_t fWidth;
    int32_t fHeight;
    TKRRect fBounds;
    uint16_t fColourChannels;
    uint8_t fRGBAdded;
    uint8_t fCMYKAdded;
    int32_t fMode;
    TKRTileFormat fFormat;
    TKRCountedPtr<TKRScratchFile> fScratch;
    TKRCountedPtr<TKRTileStoreClient> fClient;
    int16_t fRGBA[4];
    int16_t fCMYKA[5];
    TKRCountedPtr<IChangeChannel> fContent;
    TKRCountedPtr<IChangeChannel> fAttributes;
    TKRString31 fName;
    uint8_t fVisible;
    uint8_t fFlagA;
    uint8_t fFlagB;
    uint8_t fLaidOut;
    uint32_t fLocked;
    int16_t fSampleValue;
    float fResolution;
    TKRCountedPtr<IKRUnknown> fExtra;
    // The plain image fills the channels a mode makes; the partial classes do not.
    bool fFillsNewChannels;
};

class TKRPartialImage : public TKRImage {
public:
    static void Create(TKRCountedPtr<TKRPartialImage>& out);

    KRErr NewChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                     uint8_t bitsPerSample) override;
    KRErr NewChannelOfKind(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                           uint8_t bitsPerSample) override;

    // Handed to the channels this class makes as their flag for new tiles.
    uint8_t GetNewTilesNotValid() const { return fNewTilesNotValid; }
    void SetNewTilesNotValid(uint8_t value) { fNewTilesNotValid = value; }

protected:
    TKRPartialImage();
    ~TKRPartialImage() override;

    uint8_t fNewTilesNotValid;
};

class TKRProviderImage : public TKRPartialImage, public IKRTileProvider {
public:
    static void Create(TKRCountedPtr<TKRProviderImage>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRImage::AddRef(); }
    uint32_t Release() override { return TKRImage::Release(); }

    KRErr NewChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                     uint8_t bitsPerSample) override;
    KRErr NewChannelOfKind(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                           uint8_t bitsPerSample) override;
    // Nothing of its own to make.
    KRErr ProvideTile(IKRImage* owner, uint32_t index, const TKRRect& rebuild,
                      IKRImageChannel* channel, uint32_t flags, TKRTileHandle*& out) override;

    IKRTileProvider* AsProvider() { return this; }

protected:
    TKRProviderImage();
    ~TKRProviderImage() override;

    KRErr MakeProviderChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                              uint8_t bitsPerSample, bool create);
};

class TKRConvertedImage final : public TKRProviderImage {
public:
    // The source's pixels through the transform, as 32-bit pixels of one channel.
    static void Create(TKRCountedPtr<TKRConvertedImage>& out, TKRColorTransform* transform,
                       IKRImage* source);

    KRErr ProvideTile(IKRImage* owner, uint32_t index, const TKRRect& rebuild,
                      IKRImageChannel* channel, uint32_t flags, TKRTileHandle*& out) override;
    void ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) override;

    IKRImage* GetSource() const { return fSource.Get(); }
    TKRColorTransform* GetTransform() const { return fTransform.Get(); }

private:
    TKRConvertedImage(TKRColorTransform* transform, IKRImage* source);
    ~TKRConvertedImage() override;

    TKRCountedPtr<TKRColorTransform> fTransform;
    TKRImageLink fSource;
};

// ---- the conversion providers: a colour set computed from an image's other channels.
// The one for CMYK images makes red, green and blue; the other cyan, magenta, yellow and
// black; both answer any kind from what the image has (grey among it).
IKRTileProvider* KRGetConversionProvider(bool forCMYKImages);
IChangeListener* KRGetConversionListener(bool forCMYKImages);

// ---- the shared constant tiles: 16 x 16 samples of zeros, of full intensity, and of the
// checkerboard, whose 128 x 128 table alternates 16 x 16 squares of full and half
// intensity by bit 4 of (row XOR column).
struct TKRSharedConstantTiles {
    TKRTileHandle zero;
    TKRTileHandle full;
    TKRTileHandle checkerboard;
};
const TKRSharedConstantTiles& KRGetSharedConstantTiles();
const int16_t* KRGetCheckerboardTable();
