// Image channels: one component of a raster image as a grid of equally sized tiles of
// samples kept by the tile store. Tiles lie on the absolute grid of the tile size: a
// pixel (x, y) is in column (x >> log2 width) - (left >> log2 width) and at
// (x AND (width - 1), y AND (height - 1)) inside its tile.
//
// The plain channel's table of operations is IKRImageChannel's alone (slots 0 to 52);
// the partial channel adds one (53), so the classes keep every other virtual out: the
// storage and notification sides and the identity are sub-objects, and destruction goes
// through a function the most derived class sets.
//
// The code is split by concern: Channel.cpp (identity, attributes, layout, fills and
// duplicates), ChannelAccess.cpp (tiles, rectangles, samples and depth conversion) and
// PartialChannel.cpp (the partial and provider channels).
#pragma once

#include <cstdint>
#include <vector>

#include "KRChangeNotification.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "sharedimplementation/ImageInterfaces.h"
#include "sharedimplementation/TileStore.h"

class TKRPartialChannel;

// What a channel answers with itself (the library's own classes only).
constexpr KRInterfaceId IID_KRImageChannelObject =
    KRMakeInterfaceId(0x6a0d3c41, 0x5b2e, 0x4f18, 0x9c, 0x47, 0x1e, 0x83, 0x2a, 0x60, 0xd5, 0x19);

class TKRImageChannel : public IKRImageChannel {
public:
    KR_CLASS_ALLOCATION

    // A channel of the owner image (which must have its change channels), or of none.
    static void Create(TKRCountedPtr<TKRImageChannel>& out, IKRImage* owner = nullptr);
    // The library's channel behind an interface, or null.
    static TKRImageChannel* From(IKRUnknown* object);

    // IKRUnknown: the count lives in the identity sub-object.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // IKRImageChannel
    int32_t GetKind() override { return fID.kind; }
    int16_t GetBitsPerSample() override { return fFormat.bitsPerSample; }
    int16_t GetBytesPerSample() override { return static_cast<int16_t>(fFormat.bytesPerSample); }
    uint32_t ByteCount(int32_t width, int32_t height) override;
    KRErr GetContentChannel(TKRCountedPtr<IChangeChannel>* out) override;
    KRErr GetAttributeChannel(TKRCountedPtr<IChangeChannel>* out) override;
    KRErr Duplicate(TKRCountedPtr<IKRImageChannel>* out) override;
    KRErr ToImage(TKRCountedPtr<IKRImage>* out) override;
    KRErr GetBounds(TKRRect& out) override;
    KRErr GetMaximumBounds(TKRRect& out) override;
    KRErr GetTileSize(TKRRect& out) override;
    KRErr TileRect(uint32_t index, TKRRect& out, const TKRRect* local) override;
    KRErr TileIndexOfPoint(const TKRPoint& point, uint32_t& index, TKRPoint* origin) override;
    KRErr NewTileIterator(const TKRRect& rect, TKRCountedPtr<IKRTileIterator>* out) override;
    KRErr LockRect(const TKRRect& rect, uint32_t flags, TKRChannelData& out) override;
    KRErr CommitRect(TKRChannelData& data, bool changed) override;
    KRErr WriteRect(const TKRChannelData& data, const void* source) override;
    KRErr InvalidateRect(const TKRRect& rect) override;
    KRErr LockTile(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                   const TKRRect* rect) override;
    KRErr LockRectInTile(const TKRRect& rect, uint32_t flags, TKRTileHandle*& out) override;
    KRErr ReleaseTile(TKRTileHandle* handle, bool changed) override;
    KRErr WriteTile(uint32_t index, const TKRChannelData& source, const TKRRect& rect) override;
    KRErr WriteRectInTile(const TKRRect& rect, const TKRChannelData& source) override;
    void* SampleAddress(int32_t x, int32_t y, TKRTileHandle*& out) override;
    void ReleaseTileHandle(TKRTileHandle* handle) override;
    KRErr TileState(const TKRPoint& point, bool& constant, uint32_t& value) override;
    int32_t SampleAt(float x, float y) override;
    void GetName(TKRString& out) override;
    void SetName(const TKRString& name) override;
    bool IsVisible() override { return fVisible != 0; }
    void SetVisible(bool visible) override;
    bool IsActive() override { return fActive != 0; }
    void SetActive(bool active) override;
    bool GetSecondFlag() override { return fSecondFlag != 0; }
    void SetSecondFlag(bool value) override { fSecondFlag = value ? 1 : 0; }
    void GetDisplayColour(int16_t samples[3], int16_t& opacity) override;
    void SetDisplayColour(const int16_t samples[3], int16_t opacity) override;
    void GetIdentifier(TKRChannelID& out) override { out = fID; }
    void SetIdentifier(const TKRChannelID& id) override { fID = id; }
    bool AcceptsChange(uint32_t kind) override;
    KRErr Fill(uint32_t sample) override;
    KRErr FillZero() override { return Fill(0); }
    KRErr Clear() override;
    bool IsProvider() override { return false; }
    void Reserved47() override {}
    void Layout(const TKRRect& bounds, const TKRChannelID& id, TKRTileStoreClient* client,
                TKRScratchFile* scratch, const TKRTileFormat& format) override;
    void LayoutFromSize(int32_t width, int32_t height, const TKRChannelID& id,
                        TKRTileStoreClient* client, TKRScratchFile* scratch,
                        const TKRTileFormat& format) override;
    void Reset() override;
    KRErr DuplicateWithStorage(TKRCountedPtr<IKRImageChannel>* out,
                               TKRTileStoreClient* client) override;
    KRErr LockTileOfClass(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                          const TKRRect* rect) override;

    // The storage side: the client's versions; SetCurrentVersion also invalidates the
    // whole channel.
    IKRImageStorage* AsStorage() { return &fStorage; }
    // The notification side, the owner of the channel's tiles.
    IKRTileOwner* AsTileOwner() { return &fNotifications; }

    // ---- the library's side
    IKRImageChannel* AsChannel() { return this; }
    bool IsLaidOut() const { return fLaidOut != 0; }
    int32_t GetDataType() const { return fDataType; }
    // Data types other than those Layout sets have only their clear value here.
    void SetDataType(int32_t type) { fDataType = type; }
    const TKRTileFormat& GetFormat() const { return fFormat; }
    const TKRRect& Bounds() const { return fBounds; }
    uint32_t CountTiles() const { return fTileCount; }
    uint32_t GetTilesPerRow() const { return fTilesPerRow; }
    TKRTile* GetTile(uint32_t index) const { return index < fTileCount ? fTiles[index] : nullptr; }
    TKRTileStoreClient* GetClient() const { return fClient.Get(); }
    TKRTileStore* GetStore() const { return fClient ? fClient->GetStore() : nullptr; }
    TKRScratchFile* GetScratchFile() const { return fScratch.Get(); }
    IKRImage* GetOwner() const { return fOwner; }
    uint32_t GetRequestedVersion() const { return fRequestedVersion; }
    void SetRequestedVersion(uint32_t version) { fRequestedVersion = version; }
    TKRPartialChannel* AsPartial() const { return fPartial; }
    // The samples move with the bounds by the offset.
    KRErr Shift(int32_t dx, int32_t dy);
    // The tile's rectangle on the absolute grid, unclipped.
    TKRRect GridRect(uint32_t index) const;

protected:
    explicit TKRImageChannel(IKRImage* owner);
    // Not virtual: fDestroy destroys the most derived class.
    ~TKRImageChannel();

    // The part of Layout every class shares: geometry, identifier, format, data type and
    // the empty tile table. True the first time; the same values again do nothing, other
    // values throw 1.
    bool LayoutCommon(const TKRRect& bounds, const TKRChannelID& id, TKRTileStoreClient* client,
                      TKRScratchFile* scratch, const TKRTileFormat& format);
    void NameFromKind();
    TKRTile* MakeTile(uint32_t index, bool notValid);
    void FreeTiles(bool ownOnly);
    void PostChange(IChangeChannel* channel, uint32_t kind, const TKRRect* rect);
    KRErr CopyOut(const TKRRect& rect, uint32_t flags, TKRChannelData& data);
    KRErr CopyBack(const TKRChannelData& data, const void* source);

    template <class T> static void DestroyAs(TKRImageChannel* channel)
    {
        T* object = static_cast<T*>(channel);
        object->~T();
        T::operator delete(object);
    }

    // The identity: holds the count, answers IKRUnknown.
    class TIdentity : public TKRSMPCountedObject {
    public:
        explicit TIdentity(TKRImageChannel* owner) : fOwner(owner) {}
        KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
        uint32_t Release() override;

    private:
        TKRImageChannel* fOwner;
    };

    class TStorageSide : public IKRImageStorage {
    public:
        explicit TStorageSide(TKRImageChannel* owner) : fOwner(owner) {}
        KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
        uint32_t AddRef() override;
        uint32_t Release() override;
        uint32_t BeginChange() override;
        void EndChange() override;
        void DiscardBefore(uint32_t version) override;
        void RevertTo(uint32_t version) override;
        uint32_t GetCurrentVersion() override;
        void SetCurrentVersion(uint32_t version) override;

    private:
        TKRImageChannel* fOwner;
    };

    class TNotificationSide : public IKRTileOwner {
    public:
        explicit TNotificationSide(TKRImageChannel* owner) : fOwner(owner) {}
        void TileChanged(uint32_t index) override;
        void VersionCrossed() override;
        void StoreGoingAway() override;

    private:
        TKRImageChannel* fOwner;
    };

    void (*fDestroy)(TKRImageChannel*);
    TKRPartialChannel* fPartial;
    TIdentity fIdentity;
    TStorageSide fStorage;
    TNotificationSide fNotifications;
    TKRCountedPtr<TKRTileStoreClient> fClient;
    TKRChannelID fID;
    int32_t fDataType;
    std::vector<TKRTile*> fTiles;
    TKRTileFormat fFormat;
    uint32_t fTilesPerRow;
    uint32_t fTileRows;
    uint32_t fTileCount;
    TKRRect fBounds;
    uint8_t fLaidOut;
    uint8_t fVisible;
    uint8_t fSecondFlag;
    uint8_t fActive;
    TKRString31 fName;
    int16_t fDisplay[3];
    int16_t fOpacity;
    TKRCountedPtr<IChangeChannel> fContent;
    TKRCountedPtr<IChangeChannel> fAttributes;
    TKRCountedPtr<TKRScratchFile> fScratch;
    uint32_t fRequestedVersion;
    IKRImage* fOwner;
    bool fToldOfVersion;
};

// Per-tile state of a partial channel.
enum : uint8_t {
    KRPartialTileOwn = 0x10,     // the tile is the channel's own
    KRPartialTileRebuild = 0x20, // part of it is not valid yet
};

// A channel whose tiles are valid by rectangle: a tile marked for rebuilding is not read
// where its rectangle to rebuild lies, and a write lock takes the mark away.
class TKRPartialChannel : public TKRImageChannel {
public:
    static void Create(TKRCountedPtr<TKRPartialChannel>& out, IKRImage* owner);

    void Layout(const TKRRect& bounds, const TKRChannelID& id, TKRTileStoreClient* client,
                TKRScratchFile* scratch, const TKRTileFormat& format) override;
    void Reset() override;
    KRErr LockTileOfClass(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                          const TKRRect* rect) override;
    // 53: the common layout, then, the first time, every tile marked for rebuilding
    // whole, outside the version history, each created as the channel's own with create.
    virtual void LayoutPartial(const TKRRect& bounds, const TKRChannelID& id,
                               TKRTileStoreClient* client, TKRScratchFile* scratch,
                               const TKRTileFormat& format, bool create);

    uint8_t GetTileFlags(uint32_t index) const;
    TKRRect GetRebuildRect(uint32_t index) const;
    // Marks the tile-local part of the tile for rebuilding (joined with what was marked)
    // and its record as not constant.
    void MarkForRebuild(uint32_t index, const TKRRect& local);
    // While set, tiles the channel creates are marked not valid in the store.
    uint8_t GetNewTilesNotValid() const { return fNewTilesNotValid; }
    void SetNewTilesNotValid(uint8_t value) { fNewTilesNotValid = value; }
    // After a shift: the new table's state, every tile the channel's own and valid.
    void ResetTileState(uint32_t count);

protected:
    explicit TKRPartialChannel(IKRImage* owner);
    ~TKRPartialChannel();

    KRErr LockPartial(uint32_t index, uint32_t flags, TKRTileHandle*& out, const TKRRect* rect);
    TKRRect WholeTile() const { return TKRRect(0, 0, fFormat.width, fFormat.height); }

    std::vector<uint8_t> fTileFlags;
    std::vector<TKRRect> fRebuild;
    uint8_t fNewTilesNotValid;

    friend class TKRImageChannel;
};

// A partial channel whose missing or invalid tiles a provider fills on demand.
class TKRProviderChannel final : public TKRPartialChannel {
public:
    // The provider is not counted: it outlives its channels.
    static void Create(TKRCountedPtr<TKRProviderChannel>& out, IKRImage* owner,
                       IKRTileProvider* provider);

    KRErr InvalidateRect(const TKRRect& rect) override;
    bool IsProvider() override { return true; }
    KRErr LockTileOfClass(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                          const TKRRect* rect) override;
    IKRTileProvider* GetProvider() const { return fProvider; }

private:
    TKRProviderChannel(IKRImage* owner, IKRTileProvider* provider);
    ~TKRProviderChannel();

    IKRTileProvider* fProvider;
    // The tile being provided: a lock of it from inside the provider is a partial one.
    uint32_t fProviding;

    friend class TKRImageChannel;
};
