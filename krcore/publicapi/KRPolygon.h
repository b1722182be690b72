// A polygon built point by point for the graphic contexts to frame or fill. The points
// live in one fixed-size record whose point array the Windows drawing calls take as is.
#pragma once

#include <cstdint>

#include "KRRect.h"

// Laid out in the processor's byte order: 20 bytes of header, then the points.
struct KRPolygonRecord {
    int32_t size; // 10 + 4 per point, as counted for 16-bit coordinates
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
    TKRPoint points[8000];
};

constexpr uint32_t KRPolygonRecordBytes = 64020;
constexpr uint32_t KRPolygonHeaderBytes = 20;
constexpr uint16_t KRPolygonMaxPoints = 8000;
static_assert(sizeof(KRPolygonRecord) == KRPolygonRecordBytes, "polygon record layout");

class TKRPolygon {
public:
    TKRPolygon();
    // A maximum above what the record holds is refused with KRErrBadParameter.
    explicit TKRPolygon(uint16_t maximumPoints);
    ~TKRPolygon();
    TKRPolygon(const TKRPolygon&) = delete;
    TKRPolygon& operator=(const TKRPolygon&) = delete;

    void MoveTo(int32_t x, int32_t y);
    // Dropped silently once the polygon is full.
    void LineTo(int32_t x, int32_t y);
    int32_t GetPointCount() const;
    const TKRPoint* GetPoints() const;
    void GetBounds(TKRRect& out) const;
    // A new polygon with the same points; the caller owns it.
    TKRPolygon* Clone() const;

private:
    KRPolygonRecord* fRecord;
    TKRPoint* fWrite;
    TKRPoint* fEnd;
};
