// Code page 932 conversions for the Japanese transcoder. The system's code page
// converts directly: no locale is made or changed, so other users of the C
// library's character functions see nothing of it.
#include <windows.h>

#include "KRPlatform.h"

namespace {

constexpr UINT kJapaneseCodePage = 932;

} // namespace

uint32_t KRPlatformDecodeJapanese(const uint8_t* bytes, uint32_t available, uint16_t* unit)
{
    if (!bytes || !unit || available == 0)
        return 0;
    if (bytes[0] == 0) {
        *unit = 0;
        return 1;
    }
    const uint32_t length = IsDBCSLeadByteEx(kJapaneseCodePage, bytes[0]) ? 2 : 1;
    if (length > available || (length == 2 && bytes[1] == 0))
        return 0;
    wchar_t wide = 0;
    if (MultiByteToWideChar(kJapaneseCodePage, MB_ERR_INVALID_CHARS,
                            reinterpret_cast<const char*>(bytes), static_cast<int>(length), &wide,
                            1) != 1)
        return 0;
    *unit = static_cast<uint16_t>(wide);
    return length;
}

uint32_t KRPlatformEncodeJapanese(uint16_t unit, uint8_t out[2])
{
    if (!out)
        return 0;
    const wchar_t wide = static_cast<wchar_t>(unit);
    char bytes[2] = {0, 0};
    BOOL usedDefault = FALSE;
    // No look-alikes: a unit the page lacks is not written as a similar character.
    const int n = WideCharToMultiByte(kJapaneseCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 2,
                                      nullptr, &usedDefault);
    if (n < 1 || n > 2 || usedDefault)
        return 0;
    const uint8_t encoded[2] = {static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1])};
    // Only bytes that read back as the same unit count.
    uint16_t back = 0;
    if (KRPlatformDecodeJapanese(encoded, static_cast<uint32_t>(n), &back) !=
            static_cast<uint32_t>(n) ||
        back != unit)
        return 0;
    out[0] = encoded[0];
    out[1] = encoded[1];
    return static_cast<uint32_t>(n);
}
