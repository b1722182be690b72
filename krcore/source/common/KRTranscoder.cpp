#include "KRTranscoder.h"

namespace {

// High halves (0x80-0xFF) of the single-byte code pages.
const uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// 0x80-0x9F; the five unassigned bytes map to themselves, as the system does.
const uint16_t kWindows1252C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

class TSingleByteTranscoder : public ITranscoder {
public:
    TSingleByteTranscoder(int32_t kind) : fKind(kind) {}

    uint16_t DecodeByte(uint8_t byte) override
    {
        if (byte < 0x80)
            return byte;
        if (fKind == KRTranscoderMacRoman)
            return kMacRomanHigh[byte - 0x80];
        if (byte < 0xA0)
            return kWindows1252C1[byte - 0x80];
        return byte;
    }

    const TKREncodedChar& EncodeChar(uint16_t unit) override
    {
        fOut.count = 1;
        fOut.bytes[0] = Encode(unit);
        return fOut;
    }

    int32_t GetKind() const override { return fKind; }

private:
    uint8_t Encode(uint16_t unit) const
    {
        if (unit < 0x80)
            return static_cast<uint8_t>(unit);
        if (fKind == KRTranscoderMacRoman) {
            for (int i = 0; i < 128; ++i)
                if (kMacRomanHigh[i] == unit)
                    return static_cast<uint8_t>(0x80 + i);
            return '?';
        }
        if (unit >= 0xA0 && unit <= 0xFF)
            return static_cast<uint8_t>(unit);
        for (int i = 0; i < 32; ++i)
            if (kWindows1252C1[i] == unit)
                return static_cast<uint8_t>(0x80 + i);
        return '?';
    }

    int32_t fKind;
    TKREncodedChar fOut{};
};

class TUTF8Transcoder : public ITranscoder {
public:
    uint16_t DecodeByte(uint8_t byte) override
    {
        if (fPending > 0) {
            if ((byte & 0xC0) == 0x80) {
                fValue = (fValue << 6) | (byte & 0x3F);
                if (--fPending > 0)
                    return KRIncompleteSequence;
                return static_cast<uint16_t>(fValue);
            }
            // A broken sequence gives up on the old bytes and starts again here.
            fPending = 0;
        }
        if (byte < 0x80)
            return byte;
        if (byte >= 0xC2 && byte <= 0xDF) {
            fValue = byte & 0x1F;
            fPending = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            fValue = byte & 0x0F;
            fPending = 2;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            fValue = byte & 0x07;
            fPending = 3;
        } else {
            return 0xFFFD;
        }
        return KRIncompleteSequence;
    }

    const TKREncodedChar& EncodeChar(uint16_t unit) override
    {
        if (unit < 0x80) {
            fOut.count = 1;
            fOut.bytes[0] = static_cast<uint8_t>(unit);
        } else if (unit < 0x800) {
            fOut.count = 2;
            fOut.bytes[0] = static_cast<uint8_t>(0xC0 | (unit >> 6));
            fOut.bytes[1] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
        } else {
            fOut.count = 3;
            fOut.bytes[0] = static_cast<uint8_t>(0xE0 | (unit >> 12));
            fOut.bytes[1] = static_cast<uint8_t>(0x80 | ((unit >> 6) & 0x3F));
            fOut.bytes[2] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
        }
        return fOut;
    }

    const char* GetSignature() const override { return "\xEF\xBB\xBF"; }
    int32_t GetKind() const override { return KRTranscoderUTF8; }

private:
    uint32_t fValue = 0;
    int32_t fPending = 0;
    TKREncodedChar fOut{};
};

} // namespace

ITranscoder::~ITranscoder() = default;

const char* ITranscoder::GetSignature() const { return nullptr; }

bool KRNewTranscoder(ITranscoder** transcoder, int32_t kind)
{
    ITranscoder* made = nullptr;
    switch (kind) {
    case KRTranscoderWindows1252:
    case KRTranscoderWindows1252Too:
    case KRTranscoderMacRoman:
        made = new TSingleByteTranscoder(kind == KRTranscoderMacRoman ? kind : 0);
        break;
    case KRTranscoderUTF8:
        made = new TUTF8Transcoder;
        break;
    default:
        // Code page 932 needs the platform's converter, which is not built yet.
        return false;
    }
    delete *transcoder;
    *transcoder = made;
    return true;
}
