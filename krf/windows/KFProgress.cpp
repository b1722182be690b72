/*
 * Reports an operation's progress in a window that Begin loads when one is wanted and none is
 * there yet. Begin finds the bar and the text line by ID and gives them the range and title,
 * ShowProgress shows the window and moves the bar, and Finish hides it and makes later
 * ShowProgress calls return at once. Without a window, the calls to the base class still run.
 */
#include "windows/KFProgress.h"

#include <cstdint>

#include "KREventLoop.h"
#include "KRRect.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFBaseWindow.h"

namespace {

// The marker for the whole part.
const TKRRect kWholePart(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

} // namespace

TKFProgress::TKFProgress(bool noWindow) : fFinished(0), fNoWindow(noWindow) {}

TKFProgress::TKFProgress(const TKRString& title, uint32_t total, bool noWindow)
    : TKRProgress(title, total), fFinished(0), fNoWindow(noWindow)
{
}

TKFProgress::~TKFProgress()
{
    // Finishing first hides a window that is still shown before it is closed.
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
    // A second Begin reuses the loaded window and only sets the range and title again.
    if (!fNoWindow && !fWindow) {
        KFLoadPartFromResource(KFCode("Wind"), KFProgressWindowID, &fWindow, false);
        if (fWindow) {
            fProgressPart = dynamic_cast<TKFProgressPart*>(
                fWindow->FindPartByIDPtr(KFProgressBarPartID, nullptr));
            fTextPart = dynamic_cast<TKFStaticTextPart*>(
                fWindow->FindPartByIDPtr(KFProgressTextPartID, nullptr));
        }
    }
    // The bar's own range operation: its range record holds the bounds after a word of
    // the caller's, which a two-float record would leave out.
    if (fProgressPart)
        fProgressPart->SetRange(0.0f, static_cast<float>(fTotal), static_cast<float>(fCurrent));
    if (fTextPart)
        fTextPart->SetTitle(fTitle);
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
    // A value equal to fCurrent is not sent to the bar, but the window is still invalidated below.
    if (fProgressPart && value != fCurrent)
        fProgressPart->SetCurrent(static_cast<float>(value));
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

// It does not test fWindow, so a caller must: Begin and ShowProgress both do.
void TKFProgress::InvalidateWindow() { fWindow->AddUpdateRect(kWholePart); }
