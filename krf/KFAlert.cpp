/*
 * Builds alert texts and hands them to one replaceable presenter, whose answer goes back to the
 * caller. The KFShow functions each compose a text, from a string list or from the caller's
 * message, and pass it to Present, which packs it into a request. The request only points at the
 * text, the titles and the button ids, which are sure to live just until PresentAlert returns.
 * With no presenter set, a built-in one writes to standard error and answers 0.
 * KFBuildErrorMessage composes a text without showing it.
 */
#include "KFAlert.h"

#include <cstdio>

#include "KRDynamicString.h"
#include "KRErrorText.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRResourceFile.h"
#include "KRString.h"
#include "KRStringUtils.h"

namespace {

// Writes the text to standard error, each return character as a line end.
void WriteLine(const char* label, const TKRString& text)
{
    std::fputs(label, stderr);
    const char* bytes = text.GetCString();
    // The loop goes by the byte length, so a zero byte inside the text does not cut it short.
    for (uint32_t i = 0; i < text.GetByteLength(); ++i)
        std::fputc(bytes[i] == '\r' ? '\n' : bytes[i], stderr);
    std::fputc('\n', stderr);
}

// Answers the first, default button at once.
class TKFImmediateAlertPresenter : public IKFAlertPresenter {
public:
    int32_t PresentAlert(const TKFAlertRequest& request) override
    {
        if (request.message)
            WriteLine("Alert: ", *request.message);
        else
            WriteLine("Alert: ", TKRDynamicString());
        const TKRArray<TKRString*>* titles = request.buttonTitles;
        // A request without titles, or with a null first title, is still answered with 0; only
        // this line of output is left out.
        if (titles && titles->GetCount() > 0 && (*titles)[0])
            WriteLine("Answered: ", *(*titles)[0]);
        std::fflush(stderr);
        return 0;
    }
};

TKFImmediateAlertPresenter gImmediatePresenter;
// Null selects the built-in presenter. Only the pointer is kept, so a presenter must live until
// another one is set.
IKFAlertPresenter* gPresenter = nullptr;

int32_t Present(const TKRString& message, int32_t layoutKind, bool hasSeverity, int32_t severity,
                const TKRArray<TKRString*>* titles, uint8_t* suppress = nullptr)
{
    TKRArray<uint32_t> ids;
    // The ids run parallel to the titles, one for each. Without titles both pointers in the
    // request are null.
    if (titles)
        KFMakeAlertButtonIds(titles->GetCount(), ids);
    TKFAlertRequest request;
    request.message = &message;
    request.layoutKind = layoutKind;
    request.hasSeverity = hasSeverity;
    request.severity = severity;
    request.buttonTitles = titles;
    request.buttonIds = titles ? &ids : nullptr;
    request.suppress = suppress;
    return KFGetAlertPresenter()->PresentAlert(request);
}

// The list's string, or false when it cannot be read.
bool ReadListString(int16_t listId, int16_t index, TKRString& text)
{
    return KRGetIndexedStringCurrent(text, listId, index) == KRNoErr;
}

constexpr int16_t kErrorFrameList = 10005;
constexpr int16_t kErrorFrameIndex = 11;

// The first character lands in the highest byte: O, k, B, t give 0x4F6B4274. The casts to uint8_t
// keep a negative char from spilling ones into the bytes above it.
constexpr uint32_t Code(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
           (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

} // namespace

// Returns what was set before, null for the built-in presenter, so a caller can pass it back here
// to restore it.
IKFAlertPresenter* KFSetAlertPresenter(IKFAlertPresenter* presenter)
{
    IKFAlertPresenter* before = gPresenter;
    gPresenter = presenter;
    return before;
}

IKFAlertPresenter* KFGetAlertPresenter() { return gPresenter ? gPresenter : &gImmediatePresenter; }

bool KFAlertsAnswerAtOnce() { return KFGetAlertPresenter() == &gImmediatePresenter; }

int32_t KFShowAlert(const TKRString& message)
{
    TKRDynamicString text(message);
    return Present(text, KFStandardAlertLayout, false, 0, nullptr);
}

int32_t KFShowAlertUnlessSuppressed(int32_t layoutKind, const TKRString& message,
                                    uint8_t* suppress)
{
    // A set flag gives the same answer as the built-in presenter, without asking any presenter. A
    // null pointer means the alert is shown; otherwise the pointer travels in the request, and
    // nothing here writes to the flag.
    if (suppress && *suppress)
        return 0;
    TKRDynamicString text(message);
    return Present(text, layoutKind, false, 0, nullptr, suppress);
}

int32_t KFShowAlertFromStringList(int16_t listId, int16_t index, const TKRString& parameter)
{
    TKRDynamicString text;
    if (ReadListString(listId, index, text)) {
        // Only the first mark is replaced, and a mark inside the parameter stays. In "Cannot open
        // ^0." the mark is at 12, so the parameter goes in there, before the full stop.
        const int32_t at = text.Find(TKRDynamicString("^0"), 0);
        if (at >= 0) {
            text.Delete(at, 2);
            text.Insert(parameter, at);
        }
    } else {
        // Without the list's string the parameter alone is shown, so the user still learns what
        // the alert is about.
        text = parameter;
    }
    return Present(text, KFStandardAlertLayout, false, 0, nullptr);
}

int32_t KFShowAlertWithParams(int16_t listId, int16_t index, const TKRString& p0,
                              const TKRString& p1, const TKRString& p2, const TKRString* appended)
{
    TKRDynamicString text;
    if (ReadListString(listId, index, text)) {
        TKRArray<TKRString*> params;
        // The array takes pointers to non-const strings, hence the casts. It holds the caller's
        // own strings, not copies.
        params.Append(const_cast<TKRString*>(&p0));
        params.Append(const_cast<TKRString*>(&p1));
        params.Append(const_cast<TKRString*>(&p2));
        KRSubstituteParams(text, params);
    } else {
        text = p0;
        text.AppendChar(' ');
        text.Append(p1);
        text.AppendChar(' ');
        text.Append(p2);
    }
    if (appended) {
        // Two returns leave an empty line between the message and the appended text.
        text.AppendChar(13);
        text.AppendChar(13);
        text.Append(*appended);
    }
    return Present(text, KFStandardAlertLayout, false, 0, nullptr);
}

int32_t KFShowAlertFromStringListWithButtons(int32_t layoutKind, int32_t severity,
                                             const TKRArray<TKRString*>& buttonTitles,
                                             int16_t listId, int16_t index,
                                             const TKRArray<TKRString*>& parameters)
{
    TKRDynamicString text;
    if (ReadListString(listId, index, text))
        KRSubstituteParams(text, parameters);
    else
        text.SetLength(0);
    return Present(text, layoutKind, true, severity, &buttonTitles);
}

int32_t KFShowAlertWithButtons(int32_t layoutKind, int32_t severity,
                               const TKRArray<TKRString*>& buttonTitles,
                               const TKRArray<TKRString*>& parameters, const TKRString& message)
{
    // The marks are replaced in a copy, as the caller's message is const.
    TKRDynamicString text(message);
    KRSubstituteParams(text, parameters);
    return Present(text, layoutKind, true, severity, &buttonTitles);
}

void KFBuildErrorMessage(int32_t code, const TKRString& detail, TKRString& out)
{
    TKRString255 errorText;
    KRGetErrorText(code, errorText);
    TKRDynamicString text;
    if (ReadListString(kErrorFrameList, kErrorFrameIndex, text)) {
        TKRArray<TKRString*> params;
        params.Append(&errorText);
        params.Append(const_cast<TKRString*>(&detail));
        KRSubstituteParams(text, params);
    } else {
        text = errorText;
        text.AppendChar(' ');
        text.Append(detail);
    }
    // The result is assigned last, so detail and out may be the same string.
    out = text;
}

// Whatever ids held is replaced. Index 0 gives OkBt, 1 gives CaBt, 2 gives ExB0 and 11 gives ExB9.
void KFMakeAlertButtonIds(uint32_t count, TKRArray<uint32_t>& ids)
{
    ids.SetCount(0);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (i == 0)
            id = Code('O', 'k', 'B', 't');
        else if (i == 1)
            id = Code('C', 'a', 'B', 't');
        else
            id = Code('E', 'x', 'B', static_cast<char>('0' + (i - 2)));
        if (!ids.Append(id))
            KR_THROW(KRErrOutOfMemory);
    }
}
