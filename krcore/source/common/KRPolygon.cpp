/*
 * Collects points into one fixed-size record that also keeps their bounding box. MoveTo starts the
 * outline and LineTo extends it, with fWrite marking the next free point and fEnd the limit.
 * MoveTo has to come first, because it sets the box that LineTo then widens.
 */
#include "KRPolygon.h"

#include <cstring>

#include "KRException.h"

namespace {

KRPolygonRecord* NewRecord()
{
    auto* record = reinterpret_cast<KRPolygonRecord*>(new uint8_t[KRPolygonRecordBytes]);
    // The size field counts 10 bytes plus 4 for each point, although a point takes 8 bytes in
    // memory. Three points give 22, and GetPointCount turns (22 - 10) >> 2 back into 3.
    record->size = 10;
    record->top = record->left = record->bottom = record->right = 0;
    return record;
}

uint32_t OffsetOf(const KRPolygonRecord* record, const TKRPoint* p)
{
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(p) -
                                 reinterpret_cast<const uint8_t*>(record));
}

TKRPoint* AtOffset(KRPolygonRecord* record, uint32_t offset)
{
    return reinterpret_cast<TKRPoint*>(reinterpret_cast<uint8_t*>(record) + offset);
}

} // namespace

TKRPolygon::TKRPolygon()
    : fRecord(NewRecord()), fWrite(fRecord->points), fEnd(fRecord->points + KRPolygonMaxPoints)
{
}

TKRPolygon::TKRPolygon(uint16_t maximumPoints) : fRecord(nullptr), fWrite(nullptr), fEnd(nullptr)
{
    // The record has room for 8000 points whatever the maximum; an end past it would let
    // LineTo write beyond the record.
    if (maximumPoints > KRPolygonMaxPoints)
        KR_THROW(KRErrBadParameter);
    fRecord = NewRecord();
    fWrite = fRecord->points;
    fEnd = fRecord->points + maximumPoints;
}

TKRPolygon::~TKRPolygon()
{
    delete[] reinterpret_cast<uint8_t*>(fRecord);
    fRecord = nullptr;
}

// Discards any earlier points and shrinks the box to this one.
void TKRPolygon::MoveTo(int32_t x, int32_t y)
{
    fRecord->size = 14;
    fRecord->top = fRecord->bottom = y;
    fRecord->left = fRecord->right = x;
    fRecord->points[0] = TKRPoint(x, y);
    fWrite = fRecord->points + 1;
}

void TKRPolygon::LineTo(int32_t x, int32_t y)
{
    // Once the maximum is reached, further points are dropped silently and the box no longer
    // grows.
    if (fWrite >= fEnd)
        return;
    *fWrite++ = TKRPoint(x, y);
    if (x < fRecord->left)
        fRecord->left = x;
    if (y < fRecord->top)
        fRecord->top = y;
    if (x > fRecord->right)
        fRecord->right = x;
    if (y > fRecord->bottom)
        fRecord->bottom = y;
    fRecord->size += 4;
}

int32_t TKRPolygon::GetPointCount() const { return (fRecord->size - 10) >> 2; }

const TKRPoint* TKRPolygon::GetPoints() const { return fRecord->points; }

void TKRPolygon::GetBounds(TKRRect& out) const
{
    out = TKRRect(fRecord->left, fRecord->top, fRecord->right, fRecord->bottom);
}

TKRPolygon* TKRPolygon::Clone() const
{
    const uint16_t count = static_cast<uint16_t>(GetPointCount());
    auto* copy = new TKRPolygon(count);
    std::memcpy(copy->fRecord, fRecord, KRPolygonHeaderBytes + 8u * count);
    // The pointers lead into the old record, so they are carried over as offsets. fEnd regains the
    // original's limit, not count, so the copy can grow as far as the original.
    copy->fWrite = AtOffset(copy->fRecord, OffsetOf(fRecord, fWrite) & ~3u);
    copy->fEnd = AtOffset(copy->fRecord, OffsetOf(fRecord, fEnd) & ~3u);
    return copy;
}
