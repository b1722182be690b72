/*
 * Shows error alerts and message boxes through replaceable presenters, writing to standard error
 * when none is set. The indexed variants first fetch a template from a string list and fill in
 * their parameters, then pass the finished text to KRShowErrorAlert or KRShowMessageBox. The two
 * presenter pointers are the shared state and are read at each call, so a change takes effect with
 * the next alert.
 */
#include "KRErrorAlert.h"

#include <cstdio>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "KRResourceFile.h"
#include "KRStringUtils.h"

namespace {

// Carriage returns serve as line breaks in these texts and are written as newlines for the
// console.
void WriteLine(const char* lead, const TKRString& text)
{
    std::fputs(lead, stderr);
    const char* bytes = text.GetCString();
    for (uint32_t i = 0; i < text.GetByteLength(); ++i)
        std::fputc(bytes[i] == '\r' ? '\n' : bytes[i], stderr);
    std::fputc('\n', stderr);
}

int32_t WriteToStandardError(const TKRString& text)
{
    WriteLine("Error alert: ", text);
    std::fflush(stderr);
    return 0;
}

// Nobody answers a console run: the box is written down and taken as agreed.
int32_t AnswerAtOnce(int32_t buttonsKind, int32_t, const TKRString& text)
{
    WriteLine("Message box: ", text);
    // Kind 2 is logged as Yes and other kinds as OK, but the value returned is 0 in both cases.
    std::fputs(buttonsKind == 2 ? "Answered: Yes\n" : "Answered: OK\n", stderr);
    std::fflush(stderr);
    return 0;
}

KRErrorAlertPresenter g_presenter = nullptr;
KRMessageBoxPresenter g_boxPresenter = nullptr;

} // namespace

// Null brings back the standard error writer. The old presenter is returned so that a caller can
// put it back.
KRErrorAlertPresenter KRSetErrorAlertPresenter(KRErrorAlertPresenter presenter)
{
    const KRErrorAlertPresenter before = g_presenter;
    g_presenter = presenter;
    return before;
}

// The presenter's own answer is dropped; callers get 0 whatever it returned.
int32_t KRShowErrorAlert(const TKRString& text)
{
    (g_presenter ? g_presenter : WriteToStandardError)(text);
    return 0;
}

int32_t KRAlertIndexedString(int16_t listId, int16_t index, const TKRString& text)
{
    TKRDynamicString shown;
    // Without the template the alert still appears, showing the bare parameter text.
    if (KRGetIndexedStringCurrent(shown, listId, index) == KRNoErr)
        KRReplaceParam0(shown, text);
    else
        shown = text;
    return KRShowErrorAlert(shown);
}

int32_t KRAlertIndexedString3(int16_t listId, int16_t index, const TKRString& first,
                              const TKRString& second, const TKRString& third)
{
    TKRDynamicString text;
    if (KRGetIndexedStringCurrent(text, listId, index) == KRNoErr) {
        TKRArray<TKRString*> params;
        // The array takes non-const pointers, hence the casts. They point at the caller's strings,
        // so the array must not outlive this call.
        params.Append(const_cast<TKRString*>(&first));
        params.Append(const_cast<TKRString*>(&second));
        params.Append(const_cast<TKRString*>(&third));
        KRSubstituteParams(text, params);
    } else {
        // With no template the three texts are joined by spaces: "a", "b" and "c" show as "a b c".
        text = first;
        text.AppendChar(' ');
        text.Append(second);
        text.AppendChar(' ');
        text.Append(third);
    }
    return KRShowErrorAlert(text);
}

KRMessageBoxPresenter KRSetMessageBoxPresenter(KRMessageBoxPresenter presenter)
{
    const KRMessageBoxPresenter before = g_boxPresenter;
    g_boxPresenter = presenter;
    return before;
}

int32_t KRShowMessageBox(int32_t buttonsKind, int32_t iconKind, int32_t, const TKRString& text,
                         const TKRArray<TKRString*>& params)
{
    // Substitution works on a copy, so the caller's text keeps its placeholders. The unnamed third
    // number is ignored.
    TKRDynamicString shown(text);
    KRSubstituteParams(shown, params);
    return (g_boxPresenter ? g_boxPresenter : AnswerAtOnce)(buttonsKind, iconKind, shown);
}

int32_t KRAskIndexedString(int32_t buttonsKind, int32_t iconKind, int32_t unused, int16_t listId,
                           int16_t index, const TKRArray<TKRString*>& params)
{
    TKRDynamicString text;
    if (KRGetIndexedStringCurrent(text, listId, index) != KRNoErr)
        text.SetLength(0);
    return KRShowMessageBox(buttonsKind, iconKind, unused, text, params);
}
