/*
 * Creates and destroys the process-wide application object and supplies default answers for many
 * of its virtual operations. The constructor registers the object globally before it builds the
 * parts that can fail; the destructor withdraws the registration before it releases its remaining
 * members. Between those points the code here finds font and companion files beside the program,
 * applies the window and colour settings to the desktop, and keeps the deferred-event queue free
 * of events for windows that are removed. The title functions work as a pair: one locates a
 * placeholder in a text, the other uses the two numbers it returns to fill that place.
 */
#include "core/KFApplication.h"

#include "KRException.h"
#include "KRFile.h"
#include "KRFilePaths.h"
#include "KRFileTypeList.h"
#include "KRFont.h"
#include "KRIdleTimer.h"
#include "KRMultiprocessing.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "KRString.h"
#include "KRSystemUtilities.h"
#include "KRTextStyle.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "core/KFPreferenceServices.h"
#include "core/KFPrefsManagerLink.h"
#include "parts/KFLeafPart.h"
#include "toolbars/KFDockableManager.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFMainFrame.h"

namespace {

TKFApplication* gApplication = nullptr;

// The lines the application's own errors name.
enum : int32_t {
    kLineInterfaceFontFile = 4430,
    kLineCompanionDataFile = 4441,
};

// The position matters twice: it is the index GetInterfaceFontFile accepts, and LoadInterfaceFonts
// passes it on to select the standard text styles. A third name would also need the range check in
// GetInterfaceFontFile widened.
const char* const kInterfaceFontFiles[] = {"VelaSans.ttf", "VelaSansItalic.ttf"};

// A new file object into out; raises when none can be made.
void NewFileOrRaise(TKRCountedPtr<IKRFile>& out, int32_t line)
{
    KRNewFile(&out);
    if (!out)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, line);
}

} // namespace

// ---- the recent-file record

TKFApplication::LastOpenedFileInfo::LastOpenedFileInfo(IKRFile* file, uint32_t fileType)
    : file(file), fileType(fileType)
{
}

TKFApplication::LastOpenedFileInfo::~LastOpenedFileInfo() {}

// Keys other than the two written by WriteTokens go to the base class.
void TKFApplication::LastOpenedFileInfo::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("LstN"): {
        TKRDynamicString path;
        KRReadTokenStringInto(stream, path);
        TKRCountedPtr<IKRFile> named;
        KRNewFile(&named);
        if (!named)
            KR_THROW(KRErrOutOfMemory);
        // A file that is gone since is kept: opening it later takes it off the list.
        named->SetFullPathName(path.GetCString(), false);
        // Assigned only once the path is set, so an exception before this point leaves the
        // record's earlier file in place.
        file = named;
        break;
    }
    case KFCode("Lstf"):
        fileType = KRReadTokenKey(stream);
        break;
    default:
        TKRStreamBased::ReadToken(key, stream);
    }
}

void TKFApplication::LastOpenedFileInfo::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    TKRDynamicString path;
    if (file)
        file->GetPathName(path);
    // Written even when the record has no file; the path is then empty.
    KRWriteQuotedToken(stream, KFCode("LstN"), path, true);
    KRWriteKeyToken(stream, KFCode("Lstf"), fileType);
}

// ---- construction and destruction

TKFApplication::TKFApplication()
    : fDefaultFileType(KFCode("TEXT")), fCreator(KFCode("KRFA")), fLowMemoryInterval(-1),
      fNextLowMemoryWarning(KRCurrentTick()), fLowMemoryDelay(0), fQuitRequested(0), fIdleState(2),
      fDeferredDepth(1), fResourceFiles(nullptr), fActive(1), fCursorUpdatePending(0),
      fRecentFiles(nullptr), fRecentMenuDirty(1), fMaxRecentFiles(10), fFirstRecentItem(-1),
      fMenusDirty(1), fMenuBarResourceID(128), fExtraMenuBarResourceID(-1), fMenuBarFlag(1),
      fNextUtilityCommand(KFFirstUtilityCommand), fNextWebCommand(KFFirstWebCommand),
      fNextHelpCommand(KFFirstHelpCommand), fPreferencesLoadFailed(0), fSaveStateAtExit(1),
      fTrackingMouse(0), fThreadsReady(0), fTimedTask(nullptr), fHelpEntriesLoaded(0),
      fDesktopMode(1), fNativeMenuBarOnly(0), fWindowsMenuBehavior(nullptr), fOpeningDocument(0),
      fStateOption(0), fReportingException(0), fLowMemoryAlertShown(0), fStarted(0),
      fPreferencesWereReset(0), fRebuildMenusOnActivation(0), fToolKeysStaySelected(0),
      fEventLoopContext(nullptr), fMainThreadQueue(nullptr), fStartUpError(KRNoErr),
      fComponentsStarted(0)
{
    // Both registrations come before anything below can throw, which is why the catch block has to
    // take them back.
    KFSetApplication(this);
    KFSetApplicationLink(this);
    try {
        KRNewFile(&fOpenFolder);
        KRNewFile(&fSaveFolder);
        fRecentFiles = new TKRArray<LastOpenedFileInfo*>;
        KFNewClipboard(fClipboard);
        fMainThreadQueue = new TKRAsyncQueue;
        // Publishing the queue is the last step, so when an earlier step fails nobody has been
        // given the pointer that the catch block deletes.
        KRSetAsyncQueue(fMainThreadQueue);
    } catch (...) {
        // The members built so far go with the members' destructors; the application
        // must not stay registered meanwhile.
        delete fRecentFiles;
        fRecentFiles = nullptr;
        // Plain pointers have to be freed by hand here, because the destructor does not run for an
        // object whose constructor throws.
        delete fMainThreadQueue;
        fMainThreadQueue = nullptr;
        if (KFGetApplicationLink() == this)
            KFSetApplicationLink(nullptr);
        KFSetApplication(nullptr);
        throw;
    }
}

TKFApplication::~TKFApplication()
{
    // The queue is withdrawn before it is deleted, and only if it is still this application's; a
    // queue installed by someone else since then stays in place.
    if (KRGetAsyncQueue() == fMainThreadQueue)
        KRSetAsyncQueue(nullptr);
    delete fMainThreadQueue;
    fMainThreadQueue = nullptr;

    // The list holds plain pointers, so its records are deleted one by one before the list itself.
    if (fRecentFiles) {
        for (uint32_t i = 0; i < fRecentFiles->GetCount(); ++i)
            delete (*fRecentFiles)[i];
        delete fRecentFiles;
        fRecentFiles = nullptr;
    }

    // Newest first; each file leaves the chain as it goes, so its link is read before.
    TKRResourceFile* file = fResourceFiles;
    // Cleared before the loop so that GetResourceFiles cannot hand out a file that is already
    // deleted.
    fResourceFiles = nullptr;
    while (file) {
        TKRResourceFile* older = file->GetNext();
        delete file;
        file = older;
    }

    KRStopResourceFiles();
    KRFreeFileTypeRegistry();

    if (KFGetApplicationLink() == this)
        KFSetApplicationLink(nullptr);
    // From here on KFGetApplication returns null, unless another application has registered, so
    // code that runs while the members below are released must cope with having no application.
    if (gApplication == this)
        KFSetApplication(nullptr);

    fClipboard = nullptr;
    fFrontWindow = nullptr;
    fDefaultFolderCopies.Clear();
    fDefaultFolders.Clear();
    // Nothing of the framework fills the colour schemes.
    fColorSchemes.SetCount(0);
    fLanguageCodes.SetCount(0);
    fLanguageNames.SetCount(0);
    fHelpEntries.SetCount(0);
    fAuxiliaryMenuBar = nullptr;
    fMenuBarLayout = nullptr;
    fMenuBarPart = nullptr;
    fClockWindow = nullptr;
    fSaveFolder = nullptr;
    fOpenFolder = nullptr;
    fMouseOverPart = nullptr;
    fDefaultPreferencesFile = nullptr;
    fPreferencesFile = nullptr;
    // Events still queued were never performed: they go with the queue.
    TKRArray<TKREvent*> queued;
    // After the swap the member queue is empty, so an event whose deletion reaches the queue
    // cannot disturb this loop. An event that answers false to DeleteWhenDone is not deleted here.
    queued.Swap(fDeferredActions);
    for (uint32_t i = 0; i < queued.GetCount(); ++i)
        if (queued[i]->DeleteWhenDone())
            delete queued[i];
    fCommandFileTypes.SetCount(0);
    fProgressWindow = nullptr;

    delete fTimedTask;
    fTimedTask = nullptr;
    // The behaviour chain owns the windows-menu behaviour.
    fWindowsMenuBehavior = nullptr;
}

// ---- the process-wide application

TKFApplication* KFGetApplication() { return gApplication; }

void KFGetApplicationRef(TKRCountedPtr<TKFApplication>& out)
{
    TKRCountedPtrOut<TKFApplication>(&out).Assign(gApplication);
}

// Only stores the pointer: the application registered before is neither released nor told.
void KFSetApplication(TKFApplication* application) { gApplication = application; }

IKFClipboard* TKFApplication::GetClipboard() const
{
    return fClipboard ? fClipboard->AsInterface() : nullptr;
}

// ---- texts of menu items and window titles

bool KFFindTitlePlaceholder(TKRString& text, int32_t& start, int32_t& outsideLength)
{
    // An empty text counts as being all placeholder: with 0 characters outside,
    // KFReplaceTitlePlaceholder then takes the replacement as the whole text.
    if (text.IsEmpty()) {
        start = 0;
        outsideLength = 0;
        return true;
    }
    start = text.Find(TKRDynamicString("<<<"), 0);
    // Without an opening mark the text is unchanged, and the start of -1 makes
    // KFReplaceTitlePlaceholder refuse it.
    if (start < 0) {
        outsideLength = static_cast<int32_t>(text.GetCharCount());
        return false;
    }
    text.Delete(start, 3);
    const int32_t end = text.Find(TKRDynamicString(">>>"), 0);
    // Without a closing mark the placeholder runs to the end of the text, so only the characters
    // before it are outside. "Open <<<x" becomes "Open x" with start 5 and 5 characters outside.
    if (end < 0) {
        outsideLength = start;
        return true;
    }
    text.Delete(end, 3);
    // The characters after the placeholder plus those before it. "Undo <<<Typing>>> now" becomes
    // "Undo Typing now", 15 characters, with start 5 and end 11, so 15 - 11 + 5 = 9 are outside:
    // "Undo " and " now".
    outsideLength = static_cast<int32_t>(text.GetCharCount()) - end + start;
    return true;
}

// Works out the length of the present filling from the current text, so the same start and
// outsideLength stay valid after a replacement and the text can be filled again. "Undo Typing now"
// with 5 and 9 loses 15 - 9 = 6 characters and becomes "Undo Paste now"; the next call removes 14
// - 9 = 5. The text around the placeholder must not change between calls.
bool KFReplaceTitlePlaceholder(TKRString& text, const TKRString& replacement, int32_t start,
                               int32_t outsideLength)
{
    if (start == -1)
        return false;
    if (outsideLength != 0) {
        text.Delete(start, static_cast<int32_t>(text.GetCharCount()) - outsideLength);
        text.Insert(replacement, start);
    } else {
        text = replacement;
    }
    return true;
}

void KFStripAmpersands(TKRString& text)
{
    // The search resumes at the same index because the deletion moves the next character there.
    // Doubled ampersands therefore both go: "A&&B" becomes "AB".
    for (int32_t at = text.FindChar('&', 0); at >= 0; at = text.FindChar('&', at))
        text.Delete(at, 1);
}

bool KFIsValidValue(int32_t value) { return value != 0 && value != -1; }

// ---- small operations whose base behaviour is fixed

bool TKFApplication::IsApplicationActive() { return fActive != 0; }

bool TKFApplication::HookSlot43() { return false; }

void TKFApplication::HookSlot64(int32_t) {}

bool TKFApplication::HookSlot72(TKRPlatformEvent*) { return true; }

void TKFApplication::HandleMouseUpEvent(TKRPlatformEvent*) {}

void TKFApplication::HandleOtherEvent(TKRPlatformEvent*) {}

void TKFApplication::Beep(int32_t sound) { KRBeep(static_cast<uint32_t>(sound)); }

bool TKFApplication::UsesMultiprocessing() { return false; }

void TKFApplication::HookSlot96(int32_t) {}

int16_t TKFApplication::HookSlot98() { return 2; }

void TKFApplication::HookSlot100() {}

void TKFApplication::GetMouseOverPart(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart> cell(&out);
    // The part comes from the framework's function, not from fMouseOverPart, and one that is not
    // shown counts as none.
    TKFLeafPart* part = KFGetMouseOverPartPtr();
    if (part && part->IsShown())
        cell.Assign(part);
}

void TKFApplication::HookSlot116(int32_t) {}

int32_t TKFApplication::HookSlot117(int32_t, int32_t, int32_t, int32_t) { return 0; }

bool TKFApplication::CanStartUp() { return true; }

void TKFApplication::HandleCoreNotification(int32_t, int32_t& result) { result = 0; }

int32_t TKFApplication::GetCurrentRoom() { return 0; }

void TKFApplication::HookSlot122() {}

void TKFApplication::HookSlot123() {}

void TKFApplication::HookSlot128() {}

void TKFApplication::RebuildMenus()
{
    // Rebuilds nothing itself: it marks the menus dirty and calls a hook that is empty in this
    // class.
    SetMenusDirty();
    HookSlot143();
}

void TKFApplication::HookSlot133(int32_t& a, int32_t& b)
{
    a = 0;
    b = 0;
}

void TKFApplication::HookSlot135() {}

void TKFApplication::HookSlot136() {}

bool TKFApplication::OpensUntitledDocumentAtStart() { return false; }

void TKFApplication::HookSlot141() {}

void TKFApplication::HookSlot143() {}

void TKFApplication::HookSlot144() {}

void TKFApplication::HookSlot145(int32_t, int32_t) {}

void TKFApplication::HookSlot147(TKRCountedPtr<TKFLayoutElement>&, TKFBinaryLayout*) {}

// ---- fonts, companion file, colours, versions and texts

bool TKFApplication::GetInterfaceFontFile(TKRCountedPtr<IKRFile>& out, int32_t index)
{
    // The file object is made before the index is checked, so out is set even when the answer is
    // false.
    NewFileOrRaise(out, kLineInterfaceFontFile);
    // The false for index 2 is what ends the loop in LoadInterfaceFonts. True does not mean that
    // the font file exists on the disk.
    if (index < 0 || index > 1)
        return false;
    TKRDynamicString path;
    GetApplicationFolderPath(path);
    path.Append(TKRDynamicString(kInterfaceFontFiles[index]));
    out->SetPathName(path.GetCString(), false);
    return true;
}

void TKFApplication::LoadInterfaceFonts()
{
    TKRCountedPtr<IKRFile> file;
    TKRCountedPtrArray<IKRFont> fonts;
    // An override may offer more than two files; those from index 2 on are loaded but set no
    // standard style. It must return false at some index, or the loop does not end.
    for (int32_t index = 0; GetInterfaceFontFile(file, index); ++index) {
        if (!file)
            KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineInterfaceFontFile);
        KRLoadFontFile(file, fonts);
        // The first font of each of the two files becomes the font of its six styles.
        if (fonts.GetCount() > 0 && index < 2)
            KRSetStandardTextStyleFont(index, fonts[0]);
        // Emptied so that fonts[0] in the next round cannot be a font of the file before.
        fonts.Clear();
    }
}

// Gives the program's own path with its extension replaced by "dat"; whether such a file exists is
// not checked here.
void TKFApplication::GetCompanionDataFile(TKRCountedPtr<IKRFile>* out)
{
    if (!out)
        return;
    TKRCountedPtr<IKRFile> program;
    GetApplicationFileRef(program);
    if (!program)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineCompanionDataFile);
    TKRDynamicString path;
    program->GetPathName(path);
    // The dot of an extension stands in the file name, never in a folder's name.
    int32_t dot = path.FindCharBackward('.', static_cast<int32_t>(path.GetCharCount()) - 1);
    const int32_t separator =
        path.FindCharBackward(KRPathSeparator, static_cast<int32_t>(path.GetCharCount()) - 1);
    // With "/" as the separator, "/my.apps/Demo" has its last dot at 3 and its last separator at
    // 8, so the dot belongs to a folder and the result is "/my.apps/Demo.dat". "/apps/Demo.exe"
    // keeps its dot and becomes "/apps/Demo.dat".
    if (dot < separator)
        dot = -1;
    if (dot < 0)
        path.AppendChar('.');
    else
        path.TruncateChars(static_cast<uint32_t>(dot + 1));
    path.Append(TKRDynamicString("dat"));
    KRNewFile(out);
    if (!*out)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineCompanionDataFile);
    (*out)->SetPathName(path.GetCString(), false);
}

void TKFApplication::GetDesktopBounds(TKRRect& out) { out = TKRRect(20, 20, 620, 490); }

// Applies far more than colours: monitor choice, desktop options, full-screen mode, menus and
// clock come first. The desktop and clock steps are skipped when there is no desktop window or the
// clock switch is off.
void TKFApplication::SetColorScheme()
{
    KRSetMonitorMask(fWindowSettings.monitorMask);
    KRSetSplitWideMonitors(fWindowSettings.splitWideDisplays != 0);
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
        desktop->SetOptions(KFDesktopOptionBits(fDisplayOptions.desktopGradient != 0,
                                                fDisplayOptions.dimMode != 0,
                                                fWindowSettings.fullScreen != 0));
        desktop->ApplyLayout();
        desktop->InvalidateAll();
    }
    SetDesktopMode(fWindowSettings.fullScreen != 0, fWindowSettings.mainWindowBounds);
    PostRebuildMenus();
    if (KFGetClockSwitch())
        ShowClockWindow(fWindowSettings.clockShown != 0);
    // While the preferences manager's colour category edits them, the colour settings
    // are the scheme's record; they were taken from the scheme when it was registered.
    IKFPrefsManager* manager = KFGetPrefsManager();
    if (manager && manager->GetCategoryData(KFCode("CSch")) == &fColorSettings)
        KFApplyColorSettingsToScheme(fColorSettings.colors, fColorSettings.roleValues);
    // Runs whether or not the scheme was just changed, and has to follow the step above so that
    // the images pick up the new colours.
    KFSetUIImageColorsFromScheme();
}

void TKFApplication::SetDesktopMode(bool mode, const TKRRect& bounds)
{
    // When the mode stays the same, new bounds are ignored as well.
    if ((fDesktopMode != 0) == mode)
        return;
    fDesktopMode = mode;
    KFSetMainFrameMode(mode, bounds);
    // The desktop is given its content size explicitly after the frame has changed: left 50 and
    // right 690 make a width of 640.
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
        TKRRect content;
        desktop->GetContentBounds(content);
        desktop->Resized(TKRPoint(content.right - content.left, content.bottom - content.top));
    }
}

void TKFApplication::GetVersionNumber(TKRVersion& out)
{
    // The stage character is fetched only because the call returns it; it is not passed on, so
    // texts made from this version cannot show it.
    uint32_t major = 0, minor = 0, fix = 0, build = 0;
    char stage = 0;
    KRGetApplicationVersion(major, minor, fix, stage, build);
    out.major = static_cast<int32_t>(major);
    out.minor = static_cast<int32_t>(minor);
    out.third = static_cast<int32_t>(fix);
    out.fourth = static_cast<int32_t>(build);
}

// Goes through the virtual GetVersionNumber, so overriding that one changes this text and what
// ShowVersion displays.
void TKFApplication::GetVersionString(TKRString& out)
{
    TKRVersion version;
    GetVersionNumber(version);
    KRFormatVersion(version, out);
}

int16_t TKFApplication::GetAboutDialogID(bool flag) { return flag ? 10501 : 10500; }

void TKFApplication::ShowVersion(TKFBaseWindow* window)
{
    TKRDynamicString text;
    GetVersionString(text);
    // A null window is passed on as it is; SetPartText then uses the progress window.
    SetPartText(window, KFCode("VerT"), text);
}

void TKFApplication::GetApplicationString(int32_t kind, TKRString& out)
{
    // Cleared first so that each kind not handled here comes back empty. OpenPreferences takes its
    // file name from kind 2, so a program that keeps preferences has to override this and answer
    // that kind.
    out.SetLength(0);
    if (kind == 0 && KRGetIndexedStringCurrent(out, KFTitleStringList, 1) != KRNoErr)
        out.SetLength(0);
}

// ---- windows

void TKFApplication::AddWindow(TKFBaseWindow* window)
{
    TKFOwner::AddWindow(window);
    InvalidateWindowsMenu();
}

void TKFApplication::RemoveWindow(TKFBaseWindow* window)
{
    // Held meanwhile: the front window reference may be the window's last.
    TKRCountedPtr<TKFBaseWindow> held(window);
    TKFOwner::RemoveWindow(window);
    InvalidateWindowsMenu();
    if (window && fFrontWindow.Get() == window)
        fFrontWindow = nullptr;
    // Queued events of the window's platform window go with it; the rest keep their
    // order. Actions name no platform window.
    void* platformWindow = window ? window->GetOwnerPtr() : nullptr;
    // Without this return a null platform window would match every queued event that names no
    // window, actions included, and drop them all.
    if (!platformWindow)
        return;
    // Walks backwards because a removal shifts the later entries down by one: after index 2 is
    // removed, the former entry 3 stands at 2 and has already been looked at.
    for (uint32_t k = fDeferredActions.GetCount(); k-- > 0;) {
        TKREvent* event = fDeferredActions[k];
        if (!event || event->window != platformWindow)
            continue;
        // Taken out of the queue before it is deleted, so the queue does not hold a dangling
        // pointer while the event's destructor runs.
        fDeferredActions.RemoveElements(k, 1);
        if (event->DeleteWhenDone())
            delete event;
    }
}
