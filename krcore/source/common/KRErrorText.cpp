/*
 * Turns an error code into its list index and fetches that string; unlisted codes use entry 31.
 */
#include "KRErrorText.h"

#include "KRResourceFile.h"

KRErr KRGetErrorText(KRErr code, TKRString& text)
{
    return KRGetIndexedStringCurrent(text, KRErrorStringListId, KRGetErrorTextIndex(code));
}
