// A fill colour of a part: three 16-bit channels, or a role of the colour scheme that
// the part looks up when it draws. Parts read and write it as a token group under a
// key of their own ('Fill', 'ColB' and others).
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRStreamBased.h"

struct KFFillAttributes {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    // 0: none, the channels give the colour.
    int32_t role;

    constexpr KFFillAttributes() : red(0), green(0), blue(0), role(0) {}
    constexpr KFFillAttributes(uint16_t r, uint16_t g, uint16_t b, int32_t colorRole = 0)
        : red(r), green(g), blue(b), role(colorRole)
    {
    }

    TKRColorRGB16 GetColor() const { return TKRColorRGB16(red, green, blue); }
    void SetColor(const TKRColorRGB16& color)
    {
        red = color.red;
        green = color.green;
        blue = color.blue;
    }

    // Equal roles; with no role, equal channels too (a role's channels are not used).
    bool operator==(const KFFillAttributes& other) const
    {
        if (role != other.role)
            return false;
        return role != 0 || (red == other.red && green == other.green && blue == other.blue);
    }
    bool operator!=(const KFFillAttributes& other) const { return !(*this == other); }
};

// Black, no role: the framework's default fill.
extern const KFFillAttributes g_KFDefaultFillAttributes;

// Reads and writes one record it does not own.
class TKFFillAttributesTokenHandler : public TKRStreamBased {
public:
    explicit TKFFillAttributesTokenHandler(KFFillAttributes* record) : fRecord(record) {}
    virtual ~TKFFillAttributesTokenHandler() = default;

    // 'RedT', 'GrnT', 'BluT'; the role as 'CInd' (an index) or 'CLID' (its code),
    // whichever comes last.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // 'CLID' alone for a role of the scheme, 'CInd' alone for any other role, else the
    // three channels.
    void WriteTokens(TKRiostream& stream) override;

private:
    KFFillAttributes* fRecord;
};

// One block "{" ... "}" into the record.
void KFReadFillAttributes(TKRiostream& stream, KFFillAttributes& record);
// The record as a block under the key.
void KFWriteFillAttributes(TKRiostream& stream, uint32_t key, const KFFillAttributes& record);
