// Which sides of its parent a part sticks to when the parent changes size. A side that
// sticks follows the parent's edge on that side: stuck left and right, the part
// stretches; stuck right only, it moves with the right edge. Kept in a part's
// information as the 'Cnst' block.
#pragma once

#include <cstdint>

#include "KRRect.h"
#include "KRStreamBased.h"

class TKFConstraints : public TKRStreamBased {
public:
    TKFConstraints() = default;
    TKFConstraints(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom)
        : stickLeft(left), stickTop(top), stickRight(right), stickBottom(bottom)
    {
    }
    TKFConstraints(const TKFConstraints&) = default;
    TKFConstraints& operator=(const TKFConstraints&) = default;
    virtual ~TKFConstraints() = default;

    // 'SLft', 'STop', 'SRig' and 'SBot' as booleans; any other key is skipped.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // All four, always, left, right, top and bottom in that order.
    void WriteTokens(TKRiostream& stream) override;

    // Copies into destination every edge of source whose side does not stick.
    virtual void ApplyToRect(TKRRect& destination, const TKRRect& source);
    // Moves or stretches rect (bounds in the parent) for the parent's change of size
    // from oldParent to newParent. A stretched edge that would pass the opposite one
    // is held there, and the negative size it would have had goes to deficit (when
    // given); the deficit is written only then.
    virtual void ResizeInParent(TKRRect& rect, const TKRRect& oldParent, const TKRRect& newParent,
                                TKRPoint* deficit);

    bool HasConstraints() const { return stickLeft || stickTop || stickRight || stickBottom; }
    bool Stretches() const { return (stickLeft && stickRight) || (stickTop && stickBottom); }

    // Copies the four bytes of another record.
    void Assign(const TKFConstraints& other);

    uint8_t stickLeft = 0;
    uint8_t stickTop = 0;
    uint8_t stickRight = 0;
    uint8_t stickBottom = 0;
};
