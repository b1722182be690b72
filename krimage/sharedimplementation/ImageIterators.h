// The small walkers of images and channels: over the tiles a rectangle covers, over an
// image's channels, and over the tiles of a colour set with each step's tiles locked.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "sharedimplementation/ImageInterfaces.h"

class TKRTileIterator : public TKRSMPCountedObject, public IKRTileIterator {
public:
    // The tiles of the grid of the bounds and format that the rectangle's part inside the
    // bounds covers.
    static void Create(TKRCountedPtr<IKRTileIterator>* out, const TKRRect& bounds,
                       const TKRTileFormat& format, const TKRRect& rect);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    void Begin() override;
    void Next() override;
    bool HasCurrent() override;
    uint32_t GetIndex() override;
    void GetRect(TKRRect& out) override;

private:
    TKRTileIterator(const TKRRect& bounds, const TKRTileFormat& format, const TKRRect& rect);

    TKRRect fBounds;
    TKRTileFormat fFormat;
    TKRRect fRect; // inside the bounds
    int32_t fPerRow;
    int32_t fFirstColumn, fLastColumn, fFirstRow, fLastRow;
    int32_t fColumn, fRow;
};

class TKRChannelIterator : public TKRSMPCountedObject, public IKRChannelIterator {
public:
    static void Create(TKRCountedPtr<IKRChannelIterator>* out, IKRImage* image);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    bool HasCurrent() override { return fPosition < fCount; }
    void Next() override { ++fPosition; }
    KRErr GetCurrent(TKRCountedPtr<IKRImageChannel>* out) override;

private:
    explicit TKRChannelIterator(IKRImage* image);

    TKRCountedPtr<IKRImage> fImage;
    uint16_t fPosition;
    uint16_t fCount;
};

class TKRColourSetAccess : public TKRSMPCountedObject, public IKRColourSetAccess {
public:
    // Modes 1, 17, 3 and 19; option is the lock's flags (0 reads).
    static void Create(TKRCountedPtr<IKRColourSetAccess>* out, IKRImage* image, const TKRRect& rect,
                       int32_t mode, uint32_t option);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    // KRErrInterfaceNotImplemented for another mode.
    KRErr Begin() override;
    KRErr Next() override;
    bool HasCurrent() override { return fHas; }
    void GetRect(TKRRect& out) override { out = fStep; }
    uint32_t CountChannels() override { return fCount; }
    void* GetData(uint32_t channel) override;
    int32_t GetRowBytes(uint32_t channel) override;
    TKRTileHandle* GetTile(uint32_t channel) override;
    void End() override;

protected:
    ~TKRColourSetAccess() override;

private:
    TKRColourSetAccess(IKRImage* image, const TKRRect& rect, int32_t mode, uint32_t option);
    KRErr LockStep();

    TKRCountedPtr<IKRImage> fImage;
    TKRRect fRect;
    int32_t fMode;
    uint32_t fFlags;
    uint32_t fCount;
    TKRCountedPtr<IKRTileIterator> fTiles;
    TKRTileHandle* fLocked[5];
    TKRRect fStep;
    TKRRect fInTile;
    bool fHas;
};
