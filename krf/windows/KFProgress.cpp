#include "windows/KFProgress.h"

#include <cstdint>

#include "KREventLoop.h"
#include "KRRect.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFBaseWindow.h"

namespace {

// The marker for the whole part.
const TKRRect kWholePart(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

void SetReal(TKFLeafPart* part, float value)
{
    part->SetValue(&value, KFValueTypeReal32, true, false);
}

} // namespace

TKFProgress::TKFProgress(bool noWindow) : fFinished(0), fNoWindow(noWindow) {}

TKFProgress::TKFProgress(const TKRString& title, uint32_t total, bool noWindow)
    : TKRProgress(title, total), fFinished(0), fNoWindow(noWindow)
{
}

TKFProgress::~TKFProgress()
{
    Finish();
    if (fWindow)
        fWindow->Close();
    fTextPart = nullptr;
    fProgressPart = nullptr;
    fWindow = nullptr;
}

KRErr TKFProgress::Begin(const TKRString& text, uint32_t total)
{
    const KRErr result = TKRProgress::Begin(text, total);
    if (!fNoWindow && !fWindow) {
        KFLoadPartFromResource(KFCode("Wind"), KFProgressWindowID, &fWindow, false);
        if (fWindow) {
            fProgressPart = fWindow->FindPartByIDPtr(KFProgressBarPartID, nullptr);
            fTextPart = fWindow->FindPartByIDPtr(KFProgressTextPartID, nullptr);
        }
    }
    if (fProgressPart) {
        const KFProgressRange range = {0.0f, static_cast<float>(fTotal)};
        fProgressPart->SetValue(&range, KFValueTypeMultiReal32, true, false);
        SetReal(fProgressPart, static_cast<float>(fCurrent));
    }
    if (fTextPart)
        fTextPart->SetValue(&fTitle, KFValueTypeString, true, false);
    if (fWindow)
        InvalidateWindow();
    return result;
}

KRErr TKFProgress::ShowProgress(uint32_t value)
{
    if (fFinished || !fWindow)
        return KRNoErr;
    if (!fWindow->IsShown())
        if (IKFWindow* window = fWindow->GetWindowInterface())
            window->Show(true, true);
    if (fProgressPart && value != fCurrent)
        SetReal(fProgressPart, static_cast<float>(value));
    InvalidateWindow();
    return KRNoErr;
}

KRErr TKFProgress::Finish()
{
    // The final value is never drawn.
    fFinished = 1;
    const KRErr result = TKRProgress::Finish();
    if (fWindow && fWindow->IsShown())
        if (IKFWindow* window = fWindow->GetWindowInterface())
            window->Show(false, true);
    return result;
}

KRErr TKFProgress::HandlePendingInput()
{
    KRHandleOneInputEvent();
    return KRNoErr;
}

void TKFProgress::InvalidateWindow() { fWindow->AddUpdateRect(kWholePart); }
