#include "controls/KFWebLink.h"

#include <cstring>

#include "KRString.h"
#include "core/KFShellLaunch.h"

namespace {

// The scheme's letters compared without regard to case, then the colon.
bool HasScheme(const char* text, uint32_t length, const char* scheme)
{
    const uint32_t n = static_cast<uint32_t>(std::strlen(scheme));
    if (length <= n || text[n] != ':')
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i])
            return false;
    }
    return true;
}

} // namespace

bool KFIsOpenableWebLink(const TKRString& link)
{
    const char* text = link.GetCString();
    const uint32_t length = link.GetByteLength();
    if (!text)
        return false;
    // A zero byte inside would hide the rest of the text from this check.
    if (std::strlen(text) != length)
        return false;
    return HasScheme(text, length, "http") || HasScheme(text, length, "https") ||
           HasScheme(text, length, "mailto");
}

KRErr KFOpenWebLink(const TKRString& link)
{
    if (!KFIsOpenableWebLink(link))
        return KRErrBadParameter;
    return KFShellOpen(link.GetCString());
}
