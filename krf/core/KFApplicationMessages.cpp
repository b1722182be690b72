// The messages of the menu bar's accessory part and the error alert.
#include "KRErrorText.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRString.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"
#include "parts/KFLeafPart.h"
#include "windows/KFAlert.h"
#include "windows/KFMainFrame.h"

namespace {

constexpr uint32_t kAccessoryPartMessage = 9;
constexpr int16_t kErrorReportIndex = 1;

// Clears the re-entrancy flag however the report ends: a report whose alert fails
// to build must not silence every later one.
class TReportGuard {
public:
    explicit TReportGuard(uint8_t& flag) : fFlag(flag) { fFlag = 1; }
    ~TReportGuard() { fFlag = 0; }
    TReportGuard(const TReportGuard&) = delete;
    TReportGuard& operator=(const TReportGuard&) = delete;

private:
    uint8_t& fFlag;
};

// "File: " and the file's name without its folder, a return, "Line: " and the line;
// empty when the exception names no source file.
void LocationText(const TKRException& e, TKRString& out)
{
    // Cleared first, so that the early return below leaves an empty text and not the caller's old
    // one.
    out.SetLength(0);
    const char* source = e.GetSourceFile();
    if (!source || !*source)
        return;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    TKRDynamicString name;
    // If no name can be had from the file object, the source text is used as it stands.
    if (file && file->SetPathName(source, false) == KRNoErr)
        file->GetName(name);
    if (name.IsEmpty())
        name.SetCString(source);
    out.Append(TKRDynamicString("File: "));
    out.Append(name);
    out.AppendChar(13);
    out.Append(TKRDynamicString("Line: "));
    TKRString15 line;
    line.SetInteger(e.GetLine());
    out.Append(line);
}

} // namespace

// Only parts directly below the menu bar part are served. Other senders, codes and tags go on to
// TKFOwner.
uint8_t TKFApplication::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == kAccessoryPartMessage && sender && fMenuBarPart) {
        TKRCountedPtr<IKFPart> part;
        if (sender->QueryInterface(g_KFPartInterfaceID, &part) == KRNoErr && part &&
            part->GetParentPtr() == fMenuBarPart.Get()) {
            const uint32_t tag = sender->AsInterface()->GetTag();
            if (tag == KFCode("FLSW")) {
                // The new state is the opposite of fDesktopMode, not of the stored setting: 0
                // while that mode is on, 1 otherwise.
                fWindowSettings.fullScreen = fDesktopMode ? 0 : 1;
                SetColorScheme();
                return 1;
            }
            if (tag == KFCode("MnzW")) {
                KFMinimizeMainFrame();
                return 1;
            }
            if (tag == KFCode("QitW")) {
                // Queued and not performed here, so quitting starts after the sender has finished
                // handling its message. The queue owns the new action.
                PostAction(new TKFQuitAction(KFQuitCommand));
                return 1;
            }
        }
    }
    return TKFOwner::HandleMessage(code, sender, data);
}

// A null exception stands for a failure that was not a TKRException. It is shown as KRErrFailed
// without a location.
void TKFApplication::ReportException(const TKRException* e)
{
    if (e && (e->GetCode() == KRNoErr || e->GetCode() == KRErrSilent))
        return;
    // A failure that occurs while an alert is still up is dropped, which keeps a failing alert
    // from raising further alerts without end.
    if (fReportingException)
        return;
    TReportGuard guard(fReportingException);
    TKRAllocationHookBlocker blocker;

    const KRErr code = e ? e->GetCode() : KRErrFailed;
    TKRDynamicString location;
    if (e)
        LocationText(*e, location);

    // A message carried by the exception replaces the general text, and the error code is then not
    // shown. The location follows after an empty line.
    const TKRString* detail = e ? e->GetMessage() : nullptr;
    if (detail && detail->GetCharCount() >= 1) {
        TKRDynamicString message(*detail);
        if (!location.IsEmpty()) {
            message.AppendChar(13);
            message.AppendChar(13);
            message.Append(location);
        }
        KFShowAlert(message);
        return;
    }

    TKRString255 errorText;
    KRGetErrorText(code, errorText);
    // The code is shown as two numbers, the upper half without its top bit and the lower half.
    // 0x80070005, for example, gives 7 and 5. Working on unsigned bits keeps the shift free of
    // sign extension.
    const uint32_t bits = static_cast<uint32_t>(code);
    TKRString15 high;
    high.SetInteger(static_cast<int32_t>((bits >> 16) & 0x7FFF));
    TKRString15 low;
    low.SetInteger(static_cast<int32_t>(bits & 0xFFFF));
    KFShowAlertWithParams(KFAlertStringList, kErrorReportIndex, errorText, high, low,
                          location.IsEmpty() ? nullptr : &location);
}
