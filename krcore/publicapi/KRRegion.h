// Regions: areas of the integer plane kept as non-overlapping rectangles in band order
// (sorted by top, then left; the rectangles of a band share top and bottom). Every set
// operation is one walk over the bands of both operands.
#pragma once

#include <cstdint>

#include "KRObject.h"
#include "KRRect.h"

struct KRRegionRecord {
    int32_t capacity; // rectangles the array can hold
    int32_t count;    // rectangles in use
    TKRRect* rects;   // owned, from the memory manager
    TKRRect bounds;   // the zero rectangle for an empty region

    KRRegionRecord() = default;
    // A one-rectangle record for the stack: the rectangle is kept in bounds, so nothing
    // is allocated. Not to be copied (rects points into the record itself).
    explicit KRRegionRecord(const TKRRect& rect)
        : capacity(1), count(1), rects(&bounds), bounds(rect)
    {
    }
    KRRegionRecord(const KRRegionRecord&) = delete;
    KRRegionRecord& operator=(const KRRegionRecord&) = delete;
};

enum KRRegionRectResult : int32_t {
    KRRegionRectOut = 0,
    KRRegionRectIn = 1,
    KRRegionRectPart = 2,
};

typedef void (*KRRegionRectCallback)(const TKRRect* rect, void* userValue);

// The destination of an operation may be one of its operands.
KRRegionRecord* KRCreateRegion();
void KRDestroyRegion(KRRegionRecord* region);
KRRegionRecord* KRRegionFromRect(const TKRRect& rect);
void KRCopyRegion(KRRegionRecord* destination, const KRRegionRecord* source);
void KRUnionRegion(const KRRegionRecord* first, const KRRegionRecord* second,
                   KRRegionRecord* destination);
void KRIntersectRegion(const KRRegionRecord* first, const KRRegionRecord* second,
                       KRRegionRecord* destination);
void KRSubtractRegion(const KRRegionRecord* minuend, const KRRegionRecord* subtrahend,
                      KRRegionRecord* destination);
void KRXorRegion(const KRRegionRecord* first, const KRRegionRecord* second,
                 KRRegionRecord* destination);
void KRUnionRectWithRegion(const TKRRect& rect, const KRRegionRecord* source,
                           KRRegionRecord* destination);
void KROffsetRegion(KRRegionRecord* region, int32_t dx, int32_t dy);
// Positive amounts take that many units off each side, negative ones add them.
void KRShrinkRegion(KRRegionRecord* region, int16_t dx, int16_t dy);
void KRSetRegionExtents(KRRegionRecord* region);
bool KRIsRegionEmpty(const KRRegionRecord* region);
bool KREqualRegion(const KRRegionRecord* first, const KRRegionRecord* second);
// All four edges of a rectangle count as inside here.
bool KRPointInRegion(const KRRegionRecord* region, int32_t x, int32_t y);
KRRegionRectResult KRTestRectInRegion(const KRRegionRecord* region, int32_t x, int32_t y,
                                      int32_t width, int32_t height);
void KRForEachRegionRect(const KRRegionRecord* region, KRRegionRectCallback callback,
                         void* userValue);
bool KRPopRegionRect(KRRegionRecord* region, TKRRect& out);

class TKRRegion : public TKRObject {
public:
    TKRRegion();
    ~TKRRegion();
    TKRRegion(const TKRRegion&) = delete;
    TKRRegion& operator=(const TKRRegion&) = delete;

    void UnionRect(const TKRRect& rect);
    void SetRect(const TKRRect& rect);
    void MakeEmpty();
    bool IsEmpty() const;
    KRRegionRectResult TestRect(const TKRRect& rect) const;
    void Union(const TKRRegion& other);
    void Subtract(const TKRRegion& other);
    void Intersect(const TKRRegion& other);
    void IntersectRect(const TKRRect& rect);
    // The name the graphics code uses.
    void IntersectWithRect(const TKRRect& rect) { IntersectRect(rect); }
    TKRRect PopLastRect();
    void GetBounds(TKRRect& out) const;
    void ForEachRect(KRRegionRectCallback callback, void* userValue) const;
    void Offset(const TKRPoint& delta);
    // A new region holding a copy; the caller owns it.
    TKRRegion* Clone() const;

    KRRegionRecord* GetRecord() const { return fRecord; }

private:
    KRRegionRecord* fRecord;
};

// Hands out the rectangles of a region in stored order, each merged with the rectangles
// below it that continue it exactly, so callers issue fewer drawing steps:
//   for (const TKRRect* r = it.First(); it.More(); r = it.Next()) ...
// Without a region it hands out the fallback rectangle once.
class TKRRegionIterator {
public:
    TKRRegionIterator(const TKRRegion* region, TKRRect* fallbackRect);
    ~TKRRegionIterator();
    TKRRegionIterator(const TKRRegionIterator&) = delete;
    TKRRegionIterator& operator=(const TKRRegionIterator&) = delete;

    void Reset();
    const TKRRect* First();
    const TKRRect* Next();
    bool More();

private:
    void MergeDown();

    const TKRRegion* fRegion;
    int32_t fIndex;
    const TKRRect* fRectPointer;
    TKRRect fCurrent;
    TKRRect* fFallbackRect;
    uint8_t* fConsumed;
    int32_t fConsumedCount;
};
