// Program entry, start-up, run and shutdown.
#include <cstdio>

#include "KRCommandBindingsDB.h"
#include "KRCursor.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRFont.h"
#include "KRIdleTimer.h"
#include "KRMemMgr.h"
#include "KRMenuBar.h"
#include "KRMessageStrings.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "KRProgramEntry.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "KRSocket.h"
#include "KRString.h"
#include "KRSystemUtilities.h"
#include "KRThreadLocal.h"
#include "KRThreads.h"
#include "TKRAAGraphicContext.h"
#include "core/KFApplication.h"
#include "core/KFComponentStartup.h"
#include "core/KFEditorBuild.h"
#include "core/KFPreferenceServices.h"
#include "core/KFPrefsManagerLink.h"
#include "core/KFStandardActions.h"
#include "kflayout/KFLayoutElement.h"
#include "menus/KRWindowsMenuBehavior.h"
#include "toolbars/KFDockableManager.h"
#include "toolbars/KFToolbarKeyBehavior.h"
#include "windows/KFAlert.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFToolTipBehavior.h"
#include "windows/KFWindow.h"

namespace {

KFApplicationFactory gFactory = nullptr;
bool gForceMultiprocessor = false;
bool gDisableMultiprocessor = false;
bool gLivePreferences = false;
TKRCountedPtrArray<IKRFile>* gStartUpFiles = nullptr;

// The lines the start-up errors name.
enum : int32_t {
    kLineMemoryCheck = 4190,
    kLineMainFrame = 4215,
};

bool gGraphicalStartUp = false;
TKFWindoidAlertPresenter gWindoidAlerts;
bool gWindoidAlertsInstalled = false;

// The start-up error of a memory check result; 0 for none.
KRErr StartUpErrorOf(int32_t result)
{
    switch (result) {
    case 8:
        return KFErrLowMemoryStrict;
    case 9:
        return KFErrLowMemoryLenient;
    case 10:
    case 11:
    case 12:
        return KFErrLowMemoryCritical;
    default:
        return KRNoErr;
    }
}

// Nobody sees an alert here, and a failed start-up shows none: its code goes to
// standard error so that a console run does not end without a word.
void NoteStartUpFailure(KRErr code)
{
    if (!KFAlertsAnswerAtOnce())
        return;
    std::fprintf(stderr, "Start-up failed: error %ld (0x%08lX)\n", static_cast<long>(code),
                 static_cast<unsigned long>(static_cast<uint32_t>(code)));
    std::fflush(stderr);
}

// The behaviour of the kind is taken off the chain and deleted.
void DropBehavior(TKFResponder* responder, uint32_t kind)
{
    if (TKFBehavior* behavior = responder->FindBehavior(kind)) {
        responder->RemoveBehavior(behavior);
        delete behavior;
    }
}

bool FlagFileExists(const TKRString& folder, const char* name)
{
    TKRDynamicString path(folder);
    path.Append(TKRDynamicString(name));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetPathName(path.GetCString(), false) != KRNoErr)
        return false;
    return file->Exists();
}

} // namespace

// ---- the entry

void KFSetApplicationFactory(KFApplicationFactory factory) { gFactory = factory; }

void KFSetGraphicalStartUp(bool on) { gGraphicalStartUp = on; }

bool KFGetGraphicalStartUp() { return gGraphicalStartUp; }

void KFApplicationMain()
{
    TKRCountedPtr<TKFApplication> application;
    if (gFactory)
        gFactory(application);
    if (!application)
        return;
    KFSetRootResponder(application);
    KFSetCurrentOwner(application);
    KRSetCoreNotificationCallback(KFApplicationNotificationCallback);
    KFReadDebugFlags();
    KRSetForceMultiprocessor(gForceMultiprocessor);
    KRInitMultiprocessing(application->UsesMultiprocessing() && !gDisableMultiprocessor);
    KREnableThreadSafeMemory();
    KRStartWinsock();
    application->RunMain();
    KRFreeMessageStrings();
    KFSetRootResponder(nullptr);
    KFSetCurrentOwner(nullptr);
    application->Close();
    application = nullptr;
    KRShutdownMultiprocessing();
}

void KFReadDebugFlags()
{
    TKRDynamicString folder;
    KRGetApplicationFolderPath(folder);
    gForceMultiprocessor = FlagFileExists(folder, "forcesmp.dbg");
    gDisableMultiprocessor = FlagFileExists(folder, "nukesmp.dbg");
    gLivePreferences = FlagFileExists(folder, "liveprefs.dbg");
}

bool KFGetForceMultiprocessor() { return gForceMultiprocessor; }
bool KFGetDisableMultiprocessor() { return gDisableMultiprocessor; }
bool KFGetLivePreferences() { return gLivePreferences; }
void KFSetLivePreferences(bool on) { gLivePreferences = on; }

void KFSetStartUpFiles(TKRCountedPtrArray<IKRFile>* files)
{
    if (gStartUpFiles != files)
        delete gStartUpFiles;
    gStartUpFiles = files;
}

TKRCountedPtrArray<IKRFile>* KFGetStartUpFiles() { return gStartUpFiles; }

// ---- start-up

namespace {

// The editor's components read their preferences once the application's preferences
// file is known, which is after their registration.
void ReadComponentPreferences(TKFApplication& application)
{
    if (TKFComponentStartup* startup = KFIsEditorBuild() ? KFGetComponentStartup() : nullptr)
        startup->ReadPreferences(application);
}

} // namespace

bool TKFApplication::StartUp()
{
    fStarted = 0;
    fStartUpError = KRNoErr;
    try {
        KRStartResourceFiles();
        // The editor's components: the server and its families first, then the classes
        // of the application's own resource file, which is opened for them; the
        // messages below come from that file.
        if (TKFComponentStartup* startup = ComponentStartup()) {
            fComponentsStarted = 1;
            startup->BeginStartUp(*this);
            OpenApplicationResources();
            startup->RegisterApplicationFile(*this, fResourceFiles);
        }
        // One scheduler serves the whole run; a second start-up keeps it.
        if (!g_KRMasterThread)
            KRInitThreads();
        KRLoadMessageStrings();
    } catch (const TKRException& e) {
        fStartUpError = e.GetCode();
        EndFailedStartUp();
        return false;
    }
    // Listed once for the run: the desktop, the main window's bounds and the placement
    // of windows ask for the main monitor.
    KREnumerateMonitors();
    if (!CanStartUp()) {
        EndFailedStartUp();
        return false;
    }
    try {
        try {
            StartUpChecked();
            if (fStarted && KFIsEditorBuild() && gGraphicalStartUp) {
                fStarted = 0;
                StartUpWindows();
                fStarted = 1;
            } else if (fStarted) {
                // No preferences step of its own: the file the program set, if any.
                ReadComponentPreferences(*this);
            }
        } catch (const TKRException& e) {
            fStartUpError = e.GetCode();
            CloseProgressWindow();
            throw;
        }
    } catch (const TKRException&) {
        // Absorbed: the caller learns of it from the answer and GetStartUpError.
    } catch (...) {
        fStartUpError = KRErrFailed;
    }
    if (!fStarted)
        EndFailedStartUp();
    return fStarted != 0;
}

void TKFApplication::EndFailedStartUp()
{
    // What the components' start-up made goes again: no run follows to shut it down.
    try {
        ShutDownComponents(false);
    } catch (...) {
    }
    NoteStartUpFailure(fStartUpError);
}

void TKFApplication::StartUpWindows()
{
    // The categories first, with the application's resource file current: the
    // preferences' 'prmg' block reads into them.
    RegisterPreferencePages();
    OpenPreferences();
    // The components' preferences lie beside the file just opened.
    ReadComponentPreferences(*this);
    LoadInterfaceFonts();
    TKRDynamicString title;
    GetApplicationString(1, title);
    TKRPlatformWindow* client = KRCreateMainFrameWindow(title, fWindowSettings.fullScreen != 0,
                                                        &fWindowSettings.mainWindowBounds, true);
    if (!client)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineMainFrame);
    fDesktopMode = 1;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(client, desktop, false);
    TKRCountedPtr<TKFLayoutElement> layout;
    BuildDesktopLayout(layout);
    desktop->SetLayout(layout);
    SetColorScheme();
    InstallMainMenuBar();
    // A presenter put in place before (a test's) stays.
    if (IKFAlertPresenter* before = KFSetAlertPresenter(&gWindoidAlerts))
        KFSetAlertPresenter(before);
    else
        gWindoidAlertsInstalled = true;
}

TKFComponentStartup* TKFApplication::ComponentStartup() const
{
    return KFIsEditorBuild() ? KFGetComponentStartup() : nullptr;
}

void TKFApplication::ShutDownComponents(bool beforeServices)
{
    TKFComponentStartup* startup = KFGetComponentStartup();
    if (!fComponentsStarted || !startup)
        return;
    if (beforeServices) {
        startup->BeginShutDown(*this);
        return;
    }
    fComponentsStarted = 0;
    startup->EndShutDown(*this);
}

void TKFApplication::CreateComponentServer()
{
    if (TKFComponentStartup* startup = KFGetComponentStartup())
        startup->CreateComponentServer();
}

void TKFApplication::CreateBuiltInImplementation(const KRInterfaceId&,
                                                 TKRCountedPtr<IKRBuiltInImplementation>& out)
{
    out = nullptr;
}

void TKFApplication::StartUpChecked()
{
    if (const KRErr error = StartUpErrorOf(CheckMemory(true)))
        KRThrow(error, KFApplicationSourcePath, kLineMemoryCheck);
    InstallBehaviors();
    try {
        LoadFileTypeRegistry();
    } catch (const TKRException&) {
        // A program without file types starts all the same.
    }
    KFSetUIImageColorsFromScheme();
    fStarted = 1;
}

int32_t TKFApplication::CheckMemory(bool strict)
{
    KRMemoryStatus status;
    KRGetMemoryStatus(status);
    const uint32_t available = status.availableVirtual;
    if (strict)
        return available < 20000000u ? 8 : 0;
    if (available < 3000000u)
        return 10;
    if (available < 5000000u)
        return 9;
    return 0;
}

void TKFApplication::InstallBehaviors()
{
    KRInitCursors();
    AddBehavior(new TKFToolTipBehavior);
    AddBehavior(new TKFToolbarKeyBehavior);
}

void TKFApplication::Initialize(int32_t, int32_t)
{
    try {
        SetNextResponder(nullptr);
        LoadFileTypeRegistry();
        TKRWindowsMenuBehavior* behavior = new TKRWindowsMenuBehavior(this);
        fWindowsMenuBehavior = behavior;
        AddBehavior(behavior);
        HookSlot100();
    } catch (...) {
        // A half set-up application is no longer the application.
        if (KFGetApplication() == this)
            KFSetApplication(nullptr);
        if (KFGetApplicationLink() == this)
            KFSetApplicationLink(nullptr);
        throw;
    }
}

// ---- run

void TKFApplication::RunMain()
{
    if (!StartUp())
        return;
    try {
        try {
            Run();
            FinishRun();
        } catch (const TKRException& e) {
            ReportException(&e);
        } catch (...) {
            ReportException(nullptr);
        }
        delete fTimedTask;
        fTimedTask = nullptr;
        CloseProgressWindow();
        ShutDownMenus();
        CloseResponder();
        ShutDownComponents(true);
        ShutDownServices();
        ShutDownComponents(false);
    } catch (...) {
        // Shutdown goes on in the caller; the server goes all the same.
        try {
            ShutDownComponents(false);
        } catch (...) {
        }
    }
}

uint32_t TKFApplication::TypeToOpen(const TKRFileTypeList& types, IKRFile* file)
{
    TKRFileTypeList candidates;
    KRGetFileTypeInfo(types, file, KRAnyFileType, &candidates);
    uint32_t type = KRAnyFileType;
    DetermineFileType(KFOpenDocumentCommand, &candidates, type);
    return type;
}

void TKFApplication::Run()
{
    fDeferredDepth = 0;
    TKRCountedPtrArray<IKRFile>* files = gStartUpFiles;
    if (!files) {
        if (OpensUntitledDocumentAtStart()) {
            CloseProgressWindow();
            PostAction(new TKFNewDocumentAction(KFNewDocumentCommand));
        }
    } else {
        gStartUpFiles = nullptr;
        try {
            TKRFileTypeList types;
            LoadFileTypes(KFOpenDocumentCommand, &types);
            for (uint32_t i = 0; i < files->GetCount(); ++i) {
                IKRFile* file = (*files)[i];
                const uint32_t type = TypeToOpen(types, file);
                if (type != KRAnyFileType)
                    PostAction(new TKFOpenDocAction(KFOpenDocumentCommand, file, type, false, false,
                                                    false));
            }
        } catch (...) {
            delete files;
            throw;
        }
        delete files;
    }
    SetApplicationActive(true, true);
    RunEventLoop();
    SetApplicationActive(false, true);
    if (fClockWindow) {
        fClockWindow->WritePrefs();
        fClockWindow = nullptr;
    }
}

bool TKFApplication::CloseAll()
{
    // The documents first, last first; the first that is kept stops the quit.
    for (uint32_t count = KFCountDocuments(); count > 0;) {
        TKRCountedPtr<TKFDocument> document(KFGetDocument(count - 1));
        if (!document->CanCloseWindows())
            return false;
        document->CloseNow();
        // A document that stays listed after its close would be asked for ever.
        const uint32_t now = KFCountDocuments();
        count = now < count ? now : count - 1;
    }
    for (uint32_t count = CountWindows(); count > 0; count = CountWindows()) {
        TKRCountedPtr<TKFBaseWindow> window(GetWindow(count - 1));
        if (!window->CanClose())
            return false;
        window->Close();
        // A window that stays listed after its close would be asked for ever.
        if (CountWindows() >= count && GetWindow(count - 1) == window.Get())
            TKFOwner::RemoveWindow(window);
    }
    return true;
}

void TKFApplication::WarnLowMemory(int16_t messageIndex)
{
    if (fLowMemoryInterval < 1 || !IsApplicationActive() || fLowMemoryAlertShown)
        return;
    const uint32_t now = KRCurrentTick();
    if (static_cast<int32_t>(now - (fNextLowMemoryWarning + fLowMemoryDelay)) <= 0)
        return;
    fLowMemoryAlertShown = 1;
    int32_t answer = 0;
    try {
        answer = KFShowAlertFromStringList(KFAlertStringList, messageIndex, TKRDynamicString());
    } catch (...) {
        fLowMemoryAlertShown = 0;
        throw;
    }
    fLowMemoryDelay = answer == 1 ? 7200 : 0;
    fLowMemoryAlertShown = 0;
    fNextLowMemoryWarning = KRCurrentTick() + static_cast<uint32_t>(fLowMemoryInterval);
}

// ---- the callbacks

void KFApplicationEventCallback(TKREvent* event, void* userData)
{
    TKFApplication* application = static_cast<TKFApplication*>(userData);
    if (!application)
        return;
    try {
        try {
            application->HandleLoopEvent(event);
        } catch (const TKRException& e) {
            application->ReportException(&e);
            application->SetMenusDirty();
        } catch (...) {
            application->ReportException(nullptr);
        }
    } catch (const TKRException&) {
        KRBeep(10);
    } catch (...) {
        // Nothing leaves the callback.
    }
}

int32_t KFApplicationNotificationCallback(int32_t value1, int32_t value2)
{
    TKFApplication* application = KFGetApplication();
    if (!application)
        return 0;
    application->HandleCoreNotification(value1, value2);
    return 1;
}

// ---- shutdown

void TKFApplication::Disconnect()
{
    fMenuBarLayout = nullptr;
    DropBehavior(this, KFToolTipBehaviorKind);
    DropBehavior(this, KFToolbarKeyBehaviorKind);
    TKFActionResponder::Disconnect();
    if (KFGetRootResponderPtr() == this)
        KFSetRootResponder(nullptr);
    KFSetFirstResponder(nullptr);
    fFrontWindow = nullptr;
    fClockWindow = nullptr;
}

void TKFApplication::ShutDownServices()
{
    // The menu parts and the print manager join this list with their subsystems; spin
    // controls keep no state of their own to shut down.
    if (fDesktopMode)
        KFCloseDesktopWindow();
    if (gWindoidAlertsInstalled && KFGetAlertPresenter() == &gWindoidAlerts)
        KFSetAlertPresenter(nullptr);
    gWindoidAlertsInstalled = false;
    KRDisposeCursors();
    if (IKFPrefsManager* manager = KFGetPrefsManager())
        manager->DeleteCategories();
    KRReleaseAllSharedResources();
    KFClearWindowList();
    KFClearFrameworkWindowList();
    KRShutDownMenuBars();
    KRDeleteCommandBindingsDB();
    KRShutDownAARenderer();
    KFClearDocumentList();
    KRShutdownWindows();
    KRReleaseSpecialFolderCache();
    KRDeleteFontList();
    KFReleaseApplicationFile();
    // Last: nothing draws a random number after it.
    KRReleaseRandomKey();
}

void TKFApplication::Close()
{
    if (fClipboard)
        fClipboard->Clear();
    fClipboard = nullptr;
}

void TKFApplication::SkipNewOptions(bool) {}
