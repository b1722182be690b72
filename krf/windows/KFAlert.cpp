/*
 * Turns alert calls into one request and hands it to the current presenter, which answers with a
 * button index. The show functions build their text in a local string, from a string list or from
 * the caller's words, and end in Present, which fills the request. With no presenter installed,
 * the request goes to a built-in one that logs the text to standard error and answers 0. The
 * window presenter instead loads a TKFAlert, sets message, icon and buttons, runs it modally and
 * reads its result, and falls back on the built-in one when no such window can be had.
 */
#include "windows/KFAlert.h"

#include <cstdio>

#include "KRDynamicString.h"
#include "KRErrorText.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRString.h"
#include "KRStringUtils.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "parts/KFImagePart.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFDesktopWindow.h"

namespace {

// Writes the text to standard error, each return character as a line end.
void WriteLine(const char* label, const TKRString& text)
{
    std::fputs(label, stderr);
    const char* bytes = text.GetCString();
    // Counted by byte length, not up to a terminating zero, so a zero byte inside the text does
    // not cut the line short.
    for (uint32_t i = 0; i < text.GetByteLength(); ++i)
        std::fputc(bytes[i] == '\r' ? '\n' : bytes[i], stderr);
    std::fputc('\n', stderr);
}

// Answers the first, default button at once.
class TKFImmediateAlertPresenter : public IKFAlertPresenter {
public:
    // The answer is 0 even when the request has no titles; the "Answered" line is written only
    // when a first title exists. The suppress flag is left as it was.
    int32_t PresentAlert(const TKFAlertRequest& request) override
    {
        if (request.message)
            WriteLine("Alert: ", *request.message);
        else
            WriteLine("Alert: ", TKRDynamicString());
        const TKRArray<TKRString*>* titles = request.buttonTitles;
        if (titles && titles->GetCount() > 0 && (*titles)[0])
            WriteLine("Answered: ", *(*titles)[0]);
        std::fflush(stderr);
        return 0;
    }
};

// Kept apart from the installed pointer, since the window presenter also falls back on this object
// directly.
TKFImmediateAlertPresenter gImmediatePresenter;
// Not owned: whoever installs a presenter must keep it alive until another is set. Null stands for
// the immediate presenter.
IKFAlertPresenter* gPresenter = nullptr;

// The request points at the caller's text and at the local ids, so a presenter may use them only
// until PresentAlert returns. Without titles both button pointers stay null, which leaves the
// layout its own buttons.
int32_t Present(const TKRString& message, int32_t layoutKind, bool hasSeverity, int32_t severity,
                const TKRArray<TKRString*>* titles, uint8_t* suppress = nullptr)
{
    TKRArray<uint32_t> ids;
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

constexpr uint32_t Code(char a, char b, char c, char d)
{
    // The first character lands in the highest byte: 'O','k','B','t' gives 0x4F6B4274. Going
    // through uint8_t first keeps a char above 127 from being sign-extended over the other bytes.
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
           (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

} // namespace

// As the former pointer may be null for the default, a caller can install a presenter for a while
// and pass the answer back in to restore exactly what was there.
IKFAlertPresenter* KFSetAlertPresenter(IKFAlertPresenter* presenter)
{
    IKFAlertPresenter* before = gPresenter;
    gPresenter = presenter;
    return before;
}

IKFAlertPresenter* KFGetAlertPresenter() { return gPresenter ? gPresenter : &gImmediatePresenter; }

// Looks only at which presenter is installed. With the window presenter this is false even for an
// alert that it passes on to the immediate one.
bool KFAlertsAnswerAtOnce() { return KFGetAlertPresenter() == &gImmediatePresenter; }

int32_t KFShowAlert(const TKRString& message)
{
    TKRDynamicString text(message);
    return Present(text, KFStandardAlertLayout, false, 0, nullptr);
}

int32_t KFShowAlertUnlessSuppressed(int32_t layoutKind, const TKRString& message, uint8_t* suppress)
{
    // A null flag means the alert cannot be suppressed, so it is shown. The 0 answered for a set
    // flag is the same value as the first button's.
    if (suppress && *suppress)
        return 0;
    TKRDynamicString text(message);
    return Present(text, layoutKind, false, 0, nullptr, suppress);
}

int32_t KFShowAlertFromStringList(int16_t listId, int16_t index, const TKRString& parameter)
{
    TKRDynamicString text;
    if (ReadListString(listId, index, text)) {
        // For "Cannot open ^0." the placeholder is found at 12; its two characters go and the
        // parameter takes their place. The inserted text is not searched again, so a "^0" inside
        // the parameter stays as it is.
        const int32_t at = text.Find(TKRDynamicString("^0"), 0);
        if (at >= 0) {
            text.Delete(at, 2);
            text.Insert(parameter, at);
        }
    } else {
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
        // The casts only fit the array's element type; the array points at the caller's strings,
        // which must outlive the substitution.
        params.Append(const_cast<TKRString*>(&p0));
        params.Append(const_cast<TKRString*>(&p1));
        params.Append(const_cast<TKRString*>(&p2));
        KRSubstituteParams(text, params);
    } else {
        // The blanks are added even around an empty parameter: "A", "" and "C" give two blanks
        // between A and C.
        text = p0;
        text.AppendChar(' ');
        text.Append(p1);
        text.AppendChar(' ');
        text.Append(p2);
    }
    // Added after the substitution, so placeholders in this text are shown literally. The two
    // returns leave an empty line before it.
    if (appended) {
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
    // The substitution works in place, so it is done on a copy and the caller's message stays
    // unchanged.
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
    // Written last, after the detail was read, so the caller may pass the same string as detail
    // and out.
    out = text;
}

// Whatever ids held is dropped first. A count of 4 gives OkBt, CaBt, ExB0 and ExB1: index 3
// becomes the digit '0' + 1. The position of an id is the alert's answer, so the ids must stay in
// the order of the titles.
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

// ---- the alert window

const char TKFAlert::kClassName[] = "TKFAlert";

namespace {

constexpr int32_t kMessageID = KFCode("AMsg");
constexpr int32_t kSeverityID = KFCode("Sevr");
constexpr uint32_t kNoButtonID = KFCode("NoBt");
constexpr int32_t kNoButtonLayout = 2;
constexpr int32_t kNoButtonResult = 2;
constexpr int32_t kCancelResult = 1;
constexpr uint32_t kLeastMessageHeight = 40;
// The measure's modes: wrapped to the width, or one line.
constexpr uint32_t kMeasureWrapped = 0;
constexpr uint32_t kMeasureOneLine = 2;

// Closes the alert when the show function is done with it, also when it throws.
class TAlertCloser {
public:
    explicit TAlertCloser(TKFAlert* alert) : fAlert(alert) {}
    ~TAlertCloser()
    {
        try {
            // A destructor must not let an exception out, least of all while another one unwinds
            // the stack, so a TKRException from closing is dropped here.
            fAlert->CloseDialog();
        } catch (const TKRException&) {
        }
    }
    // A copy would close the same alert a second time.
    TAlertCloser(const TAlertCloser&) = delete;
    TAlertCloser& operator=(const TAlertCloser&) = delete;

private:
    // A reference of its own, so the alert still exists when the destructor closes it.
    TKRCountedPtr<TKFAlert> fAlert;
};

} // namespace

TKFAlert::TKFAlert() : fLayoutKind(0), fResult(0), fMessageFitted(0) {}

void TKFAlert::Create(TKRCountedPtr<TKFAlert>& out)
{
    TKRCountedPtrOut<TKFAlert>(&out).AdoptNew(new TKFAlert);
}

void TKFAlert::CreateFromResource(TKRCountedPtr<TKFAlert>& out, int32_t layoutKind)
{
    out = nullptr;
    // Kind 2 loads 10041. Kind 7 is out of range and loads the standard 10040, yet fLayoutKind
    // stays 7.
    const int16_t id = layoutKind >= 0 && layoutKind < 4 ? KFAlertLayoutIDs[layoutKind]
                                                         : KFAlertLayoutIDs[KFStandardAlertLayout];
    TKRCountedPtr<TKFLeafPart> loaded;
    KFLoadPartFromResource(KFCode("Dlog"), id, &loaded, false);
    // Null both when nothing loaded and when the loaded part is of another class; in the second
    // case the part is closed below instead of being left open.
    out = dynamic_cast<TKFAlert*>(loaded.Get());
    if (out)
        out->fLayoutKind = layoutKind;
    else if (loaded)
        loaded->Close();
}

const char* TKFAlert::GetClassName() { return kClassName; }

void TKFAlert::SetMessage(const TKRString& text)
{
    auto* message = dynamic_cast<TKFStaticTextPart*>(FindPartByIDPtr(kMessageID, nullptr));
    if (!message)
        KRThrow(KRErrBadParameter, KFAlertSourcePath, __LINE__);
    message->SetTitle(text);
    // A new text needs a new measurement, so the flag is cleared before Relayout, which would
    // otherwise return at once. The title is set first because Relayout measures it.
    fMessageFitted = 0;
    Relayout();
}

void TKFAlert::SetSeverity(int32_t severity)
{
    auto* icon = dynamic_cast<TKFImagePart*>(FindPartByIDPtr(kSeverityID, nullptr));
    if (!icon)
        KRThrow(KRErrBadParameter, KFAlertSourcePath, __LINE__);
    // Severity 2 gives image 10832; 5 or -1 falls to the last entry, 10833.
    icon->SetImageID(severity >= 0 && severity < 3 ? KFAlertSeverityImageIDs[severity]
                                                   : KFAlertSeverityImageIDs[3]);
}

void TKFAlert::SetButtons(const TKRArray<TKRString*>& titles, const TKRArray<uint32_t>& ids)
{
    // Kept here because HandleMessage finds a button's index by its id. A list that is not empty
    // also turns off the special case for the layout's "no" button.
    fAlertButtonIDs = ids;
    // The dialogoid keeps its own copies of the titles, each of up to 255 bytes.
    TKFDialogoidPart::SetButtons(titles, ids);
}

void TKFAlert::Relayout()
{
    if (fMessageFitted)
        return;
    auto* message = dynamic_cast<TKFStaticTextPart*>(FindPartByIDPtr(kMessageID, nullptr));
    // The fitted flag stays clear here, so a later call tries again.
    if (!message)
        return;
    TKRPoint size;
    message->GetSize(size);
    // A negative width is taken as 0, since the cast to unsigned would make it huge.
    uint32_t height = KRMeasureTextBounds(message->GetTitle(), message->GetPartInfo().textStyle,
                                          static_cast<uint32_t>(size.x > 0 ? size.x : 0),
                                          message->GetWrap() ? kMeasureWrapped : kMeasureOneLine);
    if (height < kLeastMessageHeight)
        height = kLeastMessageHeight;
    TKRRect window;
    GetClientRect(window);
    // The window grows or shrinks by the difference between text and part height. With a part 50
    // high, a text of 90 moves the bottom down by 40; a text of 16 counts as 40 and moves it up by
    // 10.
    window.bottom += static_cast<int32_t>(height) - size.y;
    SetPlatformBounds(window, true, true);
    fMessageFitted = 1;
}

void TKFAlert::PostCloseAction()
{
    fResult = kCancelResult;
    TKFDialogoidPart::PostCloseAction();
}

void TKFAlert::HandleOK()
{
    fResult = 0;
    TKFDialogoidPart::HandleOK();
}

void TKFAlert::HandleCancel()
{
    fResult = kCancelResult;
    TKFDialogoidPart::HandleCancel();
}

uint8_t TKFAlert::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged && sender) {
        const uint32_t tag = sender->GetTag();
        if (fAlertButtonIDs.GetCount()) {
            for (uint32_t i = 0; i < fAlertButtonIDs.GetCount(); ++i) {
                if (fAlertButtonIDs[i] != tag)
                    continue;
                if (i == 0) {
                    HandleOK();
                } else {
                    // HandleCancel sets the result to 1, so the real index must be stored after
                    // it. The third button, i = 2, first gets 1 and then 2; the second keeps the
                    // 1.
                    HandleCancel();
                    if (i >= 2)
                        fResult = static_cast<int32_t>(i);
                }
                return 1;
            }
        } else if (fLayoutKind == kNoButtonLayout && tag == kNoButtonID) {
            HandleCancel();
            fResult = kNoButtonResult;
            return 1;
        }
    }
    // Reached for other messages and for tags that are not in the list, so the layout's own
    // buttons are left to the dialogoid.
    return TKFDialogoidPart::HandleMessage(code, sender, data);
}

void TKFAlert::PrepareFirstShow()
{
    // Does nothing when SetMessage has already fitted the window; otherwise the text that came
    // with the layout is fitted before the window appears.
    Relayout();
    TKFDialogoidPart::PrepareFirstShow();
}

// ---- the window presenter

int32_t TKFWindoidAlertPresenter::PresentAlert(const TKFAlertRequest& request)
{
    TKRCountedPtr<TKFAlert> alert;
    if (KFGetDesktopWindow())
        TKFAlert::CreateFromResource(alert, request.layoutKind);
    // Nothing has been shown yet, so the whole request can still go to the immediate presenter and
    // the caller gets an answer.
    if (!alert)
        return gImmediatePresenter.PresentAlert(request);
    // From here on the alert is closed on each way out, including a throw from SetMessage or
    // SetSeverity when the layout lacks the part.
    TAlertCloser closer(alert.Get());
    if (request.message)
        alert->SetMessage(*request.message);
    else
        alert->SetMessage(TKRDynamicString());
    // Buttons are set only together with a severity; a request with titles but no severity keeps
    // the layout's buttons.
    if (request.hasSeverity) {
        alert->SetSeverity(request.severity);
        if (request.buttonTitles && request.buttonTitles->GetCount() > 0) {
            TKRArray<uint32_t> ids;
            // A request built elsewhere may carry titles without ids; they are then made by the
            // same rule as in Present.
            if (request.buttonIds)
                ids = *request.buttonIds;
            else
                KFMakeAlertButtonIds(request.buttonTitles->GetCount(), ids);
            alert->SetButtons(*request.buttonTitles, ids);
        }
    }
    if (request.suppress) {
        int32_t resultID = 0;
        alert->RunModalWithSuppressFlag(resultID, *request.suppress);
    } else {
        alert->Run();
    }
    // Read before the closer's destructor runs, so a result changed by the closing does not reach
    // the caller. The resultID filled above is not used.
    return alert->GetResult();
}
