// The tile, channel and colour-set walkers.
#include "sharedimplementation/ImageIterators.h"

#include "KRUnknownInterface.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/TileStore.h"

namespace {

// Shared QueryInterface of the walkers: it answers the walker's own id as interface I, and
// IID_IUnknown. The slot must be the address of a TKRCountedPtr of the interface asked for, since
// the cast cannot check it.
template <class I, class T>
KRErr Answer(T* self, const KRInterfaceId& id, const KRInterfaceId& own, void* slot)
{
    // Tested before the id, so a null slot gives this error even for an id that is not supported.
    if (!slot)
        return KRErrNullPointer;
    if (id == own) {
        TKRCountedPtrOut<I>(static_cast<TKRCountedPtr<I>*>(slot)).Assign(self);
        return KRNoErr;
    }
    if (id == IID_IUnknown) {
        // The cast picks one fixed route to the base interface, so repeated requests give the same
        // pointer and callers can compare it to tell objects apart.
        TKRCountedPtrOut<IKRUnknown>(static_cast<TKRCountedPtr<IKRUnknown>*>(slot))
            .Assign(static_cast<TKRSMPCountedObject*>(self));
        return KRNoErr;
    }
    return KRErrNoInterface;
}

// Walkers answer their own interfaces by these (private to the library).
constexpr KRInterfaceId kTileIteratorId =
    KRMakeInterfaceId(0x3f1c7a20, 0x0d4e, 0x4b91, 0x8a, 0x25, 0x61, 0x0b, 0xc4, 0x93, 0x7e, 0x02);
constexpr KRInterfaceId kChannelIteratorId =
    KRMakeInterfaceId(0x3f1c7a21, 0x0d4e, 0x4b91, 0x8a, 0x25, 0x61, 0x0b, 0xc4, 0x93, 0x7e, 0x02);
constexpr KRInterfaceId kColourSetAccessId =
    KRMakeInterfaceId(0x3f1c7a22, 0x0d4e, 0x4b91, 0x8a, 0x25, 0x61, 0x0b, 0xc4, 0x93, 0x7e, 0x02);

// Rounds up to the next power of two: 256 gives 8, 200 also gives 8, and 1 or less gives 0. The
// limit of 30 keeps 1 << shift within a signed 32-bit integer.
int16_t Log2(int32_t size)
{
    int16_t shift = 0;
    while (shift < 30 && (1 << shift) < size)
        ++shift;
    return shift;
}

} // namespace

// ---- tiles

TKRTileIterator::TKRTileIterator(const TKRRect& bounds, const TKRTileFormat& format,
                                 const TKRRect& rect)
    : fBounds(bounds), fFormat(format), fRect(rect), fPerRow(0), fFirstColumn(0), fLastColumn(-1),
      fFirstRow(0), fLastRow(-1), fColumn(0), fRow(0)
{
    fRect.Intersect(bounds, true);
    // Counts the tile columns the bounds touch, including partly covered ones. For bounds from 100
    // to 600 and tiles of 256, 599 >> 8 is 2 and 100 >> 8 is 0, which makes 3.
    if (!bounds.IsEmpty())
        fPerRow = ((bounds.right - 1) >> format.log2Width) - (bounds.left >> format.log2Width) + 1;
    // The initial last row and column of -1 remain, so HasCurrent is false from the start.
    if (fRect.IsEmpty())
        return;
    const int32_t left = bounds.left >> format.log2Width;
    const int32_t top = bounds.top >> format.log2Height;
    // Columns and rows count from the tile that holds the bounds' corner. The right edge lies
    // outside the rectangle, hence the -1: a right edge of 512 ends in column 511 >> 8 = 1, not in
    // 2.
    fFirstColumn = (fRect.left >> format.log2Width) - left;
    fLastColumn = ((fRect.right - 1) >> format.log2Width) - left;
    fFirstRow = (fRect.top >> format.log2Height) - top;
    fLastRow = ((fRect.bottom - 1) >> format.log2Height) - top;
    Begin();
}

void TKRTileIterator::Create(TKRCountedPtr<IKRTileIterator>* out, const TKRRect& bounds,
                             const TKRTileFormat& format, const TKRRect& rect)
{
    TKRCountedPtrOut<IKRTileIterator>(out).AdoptNew(new TKRTileIterator(bounds, format, rect));
}

KRErr TKRTileIterator::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return Answer<IKRTileIterator>(this, id, kTileIteratorId, slot);
}

void TKRTileIterator::Begin()
{
    fColumn = fFirstColumn;
    fRow = fFirstRow;
}

void TKRTileIterator::Next()
{
    // After the last column of the last row, fRow passes fLastRow, which is what ends the walk.
    if (++fColumn > fLastColumn) {
        fColumn = fFirstColumn;
        ++fRow;
    }
}

bool TKRTileIterator::HasCurrent() { return fRow <= fLastRow && fColumn <= fLastColumn; }

// Uses the width of the whole grid, not of the rectangle: with 3 tiles to a row, row 1 and column
// 2 give 5.
uint32_t TKRTileIterator::GetIndex() { return static_cast<uint32_t>(fRow * fPerRow + fColumn); }

void TKRTileIterator::GetRect(TKRRect& out)
{
    // Tiles are aligned to multiples of their size, not to the bounds. With bounds starting at 100
    // and tiles of 256, column 0 begins at 0, and the clipping below brings the edge back to 100
    // or further in.
    const int32_t left = ((fBounds.left >> fFormat.log2Width) + fColumn) << fFormat.log2Width;
    const int32_t top = ((fBounds.top >> fFormat.log2Height) + fRow) << fFormat.log2Height;
    out = TKRRect(left, top, left + fFormat.width, top + fFormat.height);
    out.Intersect(fRect, true);
}

// ---- channels

TKRChannelIterator::TKRChannelIterator(IKRImage* image)
    : fImage(image), fPosition(0), fCount(image->GetChannelCount())
{
}

void TKRChannelIterator::Create(TKRCountedPtr<IKRChannelIterator>* out, IKRImage* image)
{
    TKRCountedPtrOut<IKRChannelIterator>(out).AdoptNew(new TKRChannelIterator(image));
}

KRErr TKRChannelIterator::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return Answer<IKRChannelIterator>(this, id, kChannelIteratorId, slot);
}

KRErr TKRChannelIterator::GetCurrent(TKRCountedPtr<IKRImageChannel>* out)
{
    if (!out)
        return KRErrNullPointer;
    // The count was taken when the iterator was built, so channels added later are not visited.
    if (!HasCurrent())
        return KRErrWrongState;
    return fImage->GetChannel(fPosition, out);
}

// ---- colour sets

TKRColourSetAccess::TKRColourSetAccess(IKRImage* image, const TKRRect& rect, int32_t mode,
                                       uint32_t option)
    : fImage(image), fRect(rect), fMode(mode), fFlags(option ? option : KRTileLockRead),
      fCount(mode == KRModeRGB ? 3 : (mode == KRModeCMYKA ? 5 : 4)), fLocked{}, fStep(0, 0, 0, 0),
      fInTile(0, 0, 0, 0), fHas(false)
{
}

// Gives back the tiles of a walk that was left before its end.
TKRColourSetAccess::~TKRColourSetAccess() { End(); }

// Locks nothing and does not check the mode; both are left to Begin.
void TKRColourSetAccess::Create(TKRCountedPtr<IKRColourSetAccess>* out, IKRImage* image,
                                const TKRRect& rect, int32_t mode, uint32_t option)
{
    TKRCountedPtrOut<IKRColourSetAccess>(out).AdoptNew(
        new TKRColourSetAccess(image, rect, mode, option));
}

KRErr TKRColourSetAccess::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return Answer<IKRColourSetAccess>(this, id, kColourSetAccessId, slot);
}

// Locks the tiles under the iterator's current position. fHas turns true only after a successful
// lock, so End and Next do not release handles from a failed one.
KRErr TKRColourSetAccess::LockStep()
{
    fHas = false;
    // The end of the walk is not an error; callers see it by fHas being false.
    if (!fTiles->HasCurrent())
        return KRNoErr;
    fTiles->GetRect(fStep);
    KRErr status;
    switch (fMode) {
    case KRModeRGB:
        status = fImage->LockTileSetAtRGB(fStep, fLocked, fFlags, &fInTile);
        break;
    case KRModeRGBA:
        status = fImage->LockTileSetAtRGBA(fStep, fLocked, fFlags, &fInTile);
        break;
    case KRModeCMYK:
        status = fImage->LockTileSetAtCMYK(fStep, fLocked, fFlags, &fInTile);
        break;
    case KRModeCMYKA:
        status = fImage->LockTileSetAtCMYKA(fStep, fLocked, fFlags, &fInTile);
        break;
    default:
        return KRErrInterfaceNotImplemented;
    }
    if (status < 0)
        return status;
    fHas = true;
    return KRNoErr;
}

KRErr TKRColourSetAccess::Begin()
{
    // A walk still under way is closed first, or its locked tiles would be lost when the new step
    // overwrites fLocked.
    End();
    if (fMode != KRModeRGB && fMode != KRModeRGBA && fMode != KRModeCMYK && fMode != KRModeCMYKA)
        return KRErrInterfaceNotImplemented;
    TKRRect bounds, size;
    fImage->GetBounds(bounds);
    fImage->GetTileSize(size);
    // The iterator needs a tile format, but the image interface gives just a size, so the shifts
    // are worked out from it. Bounds and size are read anew at each Begin.
    const TKRTileFormat format = TKRTileFormat::Make(
        Log2(size.right), Log2(size.bottom), static_cast<uint8_t>(fImage->GetBitsPerSample()));
    TKRTileIterator::Create(&fTiles, bounds, format, fRect);
    fTiles->Begin();
    return LockStep();
}

KRErr TKRColourSetAccess::Next()
{
    if (!fHas)
        return KRErrWrongState;
    fImage->ReleaseTiles(fLocked, fCount, false);
    // Cleared so that handles already released cannot be handed out or released again if the next
    // lock fails.
    for (TKRTileHandle*& tile : fLocked)
        tile = nullptr;
    fHas = false;
    fTiles->Next();
    return LockStep();
}

void* TKRColourSetAccess::GetData(uint32_t channel)
{
    if (!fHas || channel >= fCount || !fLocked[channel])
        return nullptr;
    // Sample size in bytes: 8 bits give 1, 16 give 2, and 32 or more give 4.
    const int32_t bytes = fImage->GetBitsPerSample() >= 32 ? 4 : fImage->GetBitsPerSample() / 8;
    // Moves from the tile's start to the step's first sample. With top 10, left 20, rows of 512
    // bytes and 16-bit samples, that is 10 * 512 + 20 * 2 = 5160 bytes.
    return static_cast<uint8_t*>(fLocked[channel]->data) +
           static_cast<ptrdiff_t>(fInTile.top) * fLocked[channel]->rowBytes + fInTile.left * bytes;
}

int32_t TKRColourSetAccess::GetRowBytes(uint32_t channel)
{
    return fHas && channel < fCount && fLocked[channel] ? fLocked[channel]->rowBytes : 0;
}

TKRTileHandle* TKRColourSetAccess::GetTile(uint32_t channel)
{
    return fHas && channel < fCount ? fLocked[channel] : nullptr;
}

// Can be called repeatedly: fHas guards the release, so a second call, or the destructor after it,
// releases nothing twice.
void TKRColourSetAccess::End()
{
    if (fHas)
        fImage->ReleaseTiles(fLocked, fCount, false);
    for (TKRTileHandle*& tile : fLocked)
        tile = nullptr;
    fHas = false;
}
