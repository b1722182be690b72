/*
 * Turns dotted version text into four numbers and a version back into text. Parsing eats a copy of
 * the text from the front, one part per call, so the four calls must stay in order.
 */
#include "KRVersion.h"

#include "KRString.h"

int32_t KRParseVersionPart(TKRString& text)
{
    if (text.IsEmpty())
        return 0;
    // "10.2" returns 10 and leaves "2"; the next call returns 2 and empties the text, after which
    // further parts are 0.
    const int32_t dot = text.FindChar('.', 0);
    if (dot < 0) {
        const int32_t value = text.ToInteger();
        text.SetText("", 0);
        return value;
    }
    TKRDynamicString before(text, 0, static_cast<uint32_t>(dot));
    if (dot == 0)
        before.SetText("", 0); // a count of 0 would take the whole text
    const int32_t value = before.ToInteger();
    text.Delete(0, dot + 1);
    return value;
}

void KRParseVersion(TKRVersion& version, const TKRString& text)
{
    TKRDynamicString rest(text);
    version.major = KRParseVersionPart(rest);
    version.minor = KRParseVersionPart(rest);
    version.third = KRParseVersionPart(rest);
    version.fourth = KRParseVersionPart(rest);
}

void KRFormatVersion(const TKRVersion& version, TKRString& text)
{
    TKRDynamicString result, part;
    result.SetInteger(version.major);
    part.SetText(".", 1);
    result.Append(part);
    part.SetInteger(version.minor);
    result.Append(part);
    // A zero third part is left out, and the fourth is not written at all.
    if (version.third != 0) {
        part.SetText(".", 1);
        result.Append(part);
        part.SetInteger(version.third);
        result.Append(part);
    }
    text = result;
}
