/*
 * Carries out application-wide and document actions in two stages: a constructor fixes the
 * command, the owner and the menu or queue settings, and DoIt later does the work. The owner is
 * read when the action is built, so the application must already exist by then. Most DoIt methods
 * fetch the application through PerformingApplication, which checks it against that owner; closing
 * a document and the window update go without this check.
 */
#include "core/KFStandardActions.h"

#include "KRException.h"
#include "KRFile.h"
#include "core/KFApplication.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindow.h"

namespace {

TKFActionResponder* ApplicationOwner() { return KFGetApplication(); }

// The application that performs the action; its owner, which is the application.
TKFApplication* PerformingApplication(TKFAction* action)
{
    TKFApplication* application = KFGetApplication();
    // An action built before the application existed has a null owner, so it throws here even if
    // an application exists by now.
    if (!application || action->GetOwner() != application)
        KR_THROW(KRErrBadParameter);
    return application;
}

} // namespace

TKFNewDocumentAction::TKFNewDocumentAction(int32_t command)
    : TKFAction(command, ApplicationOwner(), false, false, nullptr)
{
    changesMenus = 1;
}

void TKFNewDocumentAction::DoIt()
{
    TKRCountedPtr<TKFDocument> document;
    PerformingApplication(this)->NewDocument(document, GetCommand());
    // Reset after NewDocument returns, so changes counted while the document was being set up do
    // not remain.
    if (document)
        document->SetChangeCount(0);
}

TKFDocAction::TKFDocAction(int32_t command, IKRFile* file)
    : TKFAction(command, ApplicationOwner(), false, false, nullptr), fFile(file)
{
}

TKFDocAction::~TKFDocAction() {}

TKFOpenDocAction::TKFOpenDocAction(int32_t command, IKRFile* file, uint32_t fileType,
                                   bool rememberFolder, bool openFlag, bool saveAsOnly)
    : TKFDocAction(command, file), fFileType(fileType), fRememberFolder(rememberFolder),
      fOpenFlag(openFlag), fSaveAsOnly(saveAsOnly)
{
    changesMenus = 1;
}

void TKFOpenDocAction::DoIt()
{
    TKFApplication* application = PerformingApplication(this);
    TKRCountedPtr<TKFDocument> document;
    application->OpenDocument(document, GetCommand(), GetFile(), fFileType, true, fOpenFlag != 0);
    // Reached even when OpenDocument left document empty, but not when it threw. If the path
    // cannot be read, the open folder stays as it was.
    if (fRememberFolder && GetFile()) {
        TKRDynamicString folder;
        if (GetFile()->GetFolderPath(folder) == KRNoErr)
            application->SetOpenFolder(folder);
    }
    // A false flag leaves the document's own setting alone instead of clearing it.
    if (fSaveAsOnly && document)
        document->SetSaveAsOnly(true);
}

TKFPrintDocAction::TKFPrintDocAction(int32_t command, IKRFile* file) : TKFDocAction(command, file)
{
}

void TKFPrintDocAction::DoIt() { PerformingApplication(this)->PrintDocument(GetFile()); }

TKFCloseDocAction::TKFCloseDocAction(int32_t command, TKFDocument* document)
    : TKFAction(command, ApplicationOwner(), false, false, nullptr), fDocument(document)
{
    changesMenus = 1;
}

TKFCloseDocAction::~TKFCloseDocAction() {}

void TKFCloseDocAction::DoIt()
{
    if (fDocument)
        fDocument->CloseNow();
}

TKFQuitAction::TKFQuitAction(int32_t command)
    : TKFAction(command, ApplicationOwner(), false, false, nullptr)
{
}

void TKFQuitAction::DoIt()
{
    TKFApplication* application = PerformingApplication(this);
    // Set before CloseAll so that code running during the closing can already see the quit
    // request.
    application->SetQuitRequested(true);
    bool closed = false;
    try {
        closed = application->CloseAll();
    } catch (const TKRException&) {
        application->SetQuitRequested(false);
        // Rethrown so that the caller still learns of the failure once the flag is cleared.
        throw;
    }
    if (!closed)
        application->SetQuitRequested(false);
}

TKFAboutBoxAction::TKFAboutBoxAction(int32_t command)
    : TKFAction(command, ApplicationOwner(), false, false, nullptr)
{
}

void TKFAboutBoxAction::DoIt() { PerformingApplication(this)->ShowAboutBox(); }

TKFRebuildMenusAction::TKFRebuildMenusAction()
    : TKFAction(KFRebuildMenusCommand, ApplicationOwner(), false, false, nullptr)
{
    changesMenus = 1;
    coalescing = KRCoalesceReplaceQueued;
}

void TKFRebuildMenusAction::DoIt()
{
    PerformingApplication(this)->RebuildMainMenuBar();
    // The new bar's part sits in its pane; the panes follow its size.
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow())
        KFRelayoutDesktop(desktop->GetLayoutHolder(), *desktop);
}

TKFUpdateAction::TKFUpdateAction()
    : TKFAction(KFUpdateCommand, ApplicationOwner(), false, false, nullptr)
{
    changesMenus = 0;
    family = KREventFamilyAction;
    // The action carries no data, so one waiting instance does the work of all: three posted
    // before the first runs cause one invalidation.
    coalescing = KRCoalesceDropNew;
}

void TKFUpdateAction::DoIt() { KFInvalidateAllWindows(); }
