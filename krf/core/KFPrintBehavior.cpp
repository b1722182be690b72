/*
 * Runs the print job and the page-setup dialog for the behaviour's owner, through one print
 * manager that is made on demand and then kept. The drawing is left to the owner's print target,
 * found by interface query and called between the document's begin and end. The paper and page
 * queries do not make a manager; they report zeros until one exists and has a default printer.
 */
#include "core/KFPrintBehavior.h"

#include "KRException.h"
#include "KRMenuBar.h"
#include "KRPrintManager.h"
#include "core/KFApplication.h"
#include "core/KFResponder.h"
#include "parts/KFPartGlobals.h"

namespace {

constexpr int32_t kPageSetupCommand = 1176;
constexpr int32_t kPrintOneCommand = 1175;

// The owner's print target, or null.
TKRCountedPtr<IKFPrintTarget> PrintTargetOf(TKFResponder* owner)
{
    TKRCountedPtr<IKFPrintTarget> target;
    if (owner)
        owner->QueryInterface(g_KFPrintTargetInterfaceID, &target);
    return target;
}

} // namespace

TKFPrintBehavior::TKFPrintBehavior() {}

TKFPrintBehavior::~TKFPrintBehavior() {}

TKRPrintManager* TKFPrintBehavior::GetPrintManager()
{
    if (!fPrintManager)
        KRNewPrintManager(&fPrintManager);
    return fPrintManager.Get();
}

bool TKFPrintBehavior::DoCommand(int32_t command)
{
    if (command != kPrintCommand)
        return TKFBehavior::DoCommand(command);
    Print();
    // True even when the dialog was cancelled: the command counts as handled and does not travel
    // on.
    return true;
}

void TKFPrintBehavior::Print()
{
    TKRPrintManager* manager = GetPrintManager();
    if (!manager || !manager->ShowPrintDialog())
        return;
    uint32_t control = 0;
    bool begun = false;
    try {
        manager->BeginDocument();
        begun = true;
        control = manager->SaveFloatingPointControl();
        // Without a print target the document is still begun and ended, with nothing drawn by the
        // owner.
        if (TKRCountedPtr<IKFPrintTarget> target = PrintTargetOf(GetOwner()))
            target->PrintWith(this);
        // Cleared before EndDocument, so that if that call raises, the handler below does not end
        // the document a second time.
        begun = false;
        manager->EndDocument();
        manager->RestoreFloatingPointControl(control);
    } catch (const TKRException& e) {
        // The job, its page context and the printer's window go with the document.
        if (begun) {
            try {
                manager->EndDocument();
            } catch (...) {
                // The first failure is the one reported.
            }
        }
        manager->RestoreFloatingPointControl(control);
        if (TKFApplication* application = KFGetApplication())
            application->ReportException(&e);
        // The application has reported the error, but the caller still learns that printing
        // failed.
        throw;
    }
}

void TKFPrintBehavior::UpdateCommands()
{
    // The rest of the chain goes first, so the three calls below have the last word on their
    // commands.
    TKFBehavior::UpdateCommands();
    KREnableCommand(kPrintCommand, true);
    KREnableCommand(kPageSetupCommand, true);
    KREnableCommand(kPrintOneCommand, true);
}

void TKFPrintBehavior::GetPaperSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (fPrintManager && fPrintManager->HasDefaultPrinter())
        fPrintManager->GetPaperSize(width, height);
}

TKRRect& TKFPrintBehavior::GetPageRect(TKRRect& rect)
{
    rect = TKRRect(0, 0, 0, 0);
    if (fPrintManager && fPrintManager->HasDefaultPrinter())
        fPrintManager->GetPageRect(rect);
    return rect;
}

void TKFPrintBehavior::PageSetup()
{
    TKRPrintManager* manager = GetPrintManager();
    if (!manager || !manager->ShowPageSetupDialog())
        return;
    if (TKRCountedPtr<IKFPrintTarget> target = PrintTargetOf(GetOwner()))
        target->PageSetupChanged(this);
}

void TKFPrintBehavior::SpareHookA(intptr_t) {}

void TKFPrintBehavior::SpareHookB(intptr_t) {}
