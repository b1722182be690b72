// The framework's application object: exactly one exists per program run. It is the
// root responder, the owner of the application-level windows, the holder of the
// deferred-action queue and the event-loop state, the menu state, the clipboard, the
// default folders and the settings, and it runs the start-up and shutdown sequence.
// Programs derive their own class and replace what they need: a console program
// replaces only Run and drives the start-up itself.
//
// The operations are grouped by what they do; the .cpp files follow the groups:
// KFApplication.cpp (construction, the text functions, small base behaviours),
// KFApplicationPreferences.cpp (the preferences file and the application's block),
// KFApplicationStartup.cpp (entry, start-up, run and shutdown), KFApplicationFolders.cpp
// (program file, folders, progress window), KFApplicationDocuments.cpp (file types,
// file dialogs, creating and opening documents), KFApplicationMessages.cpp (messages
// and error reports), KFApplicationLoop.cpp (event loop and deferred actions),
// KFApplicationEvents.cpp (routing by kind), KFApplicationTracking.cpp (the mouse-tracking
// driver) and KFApplicationCommands.cpp (commands and the main menu bar).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRBuiltInImplementation.h"
#include "KRClassArray.h"
#include "KRColorRGB.h"
#include "KRDynamicString.h"
#include "KREvent.h"
#include "KRFileDialogs.h"
#include "KRMenuBar.h"
#include "KRRect.h"
#include "KRStreamBased.h"
#include "KRVersion.h"
#include "core/KFApplicationLink.h"
#include "core/KFDocument.h"
#include "core/KFOwner.h"
#include "kflayout/KFLayoutElement.h"
#include "parts/KFClipboard.h"
#include "parts/KFLeafPart.h"
#include "windows/KFBaseWindow.h"

class IKFPart;
class TKFBinaryLayout;
class TKFComponentStartup;
class TKFDockableManager;
class IKRFile;
class IMyKFWindow;
class TKFLeafPart;
class TKFMouseAction;
class TKRAsyncQueue;
class TKRColorScheme;
class TKRException;
class TKRFileTypeList;
class TKRMenuBar;
class TKRResourceFile;
class TKRWindowsMenuBehavior;
class TKRiostream;
struct KRIdleTimer;

// Where the application's errors are raised from.
constexpr const char* KFApplicationSourcePath = "krf/KFApplication";

// Command numbers of the framework.
enum : int32_t {
    KFAboutCommand = 1001,
    KFStartUpFileTypesPurpose = 1002, // not a command: the purpose of the start-up types
    KFNewDocumentCommand = 1010,      // to 1019: new document of kind command - 1010
    KFOpenDocumentCommand = 1020,     // to 1029: open through the file dialog
    KFSaveCommand = 1030,
    KFCloseCommand = 1031,
    KFSaveAsCommand = 1032,
    KFSaveACopyCommand = 1033,
    KFRevertCommand = 1034,
    KFQuitCommand = 1036,
    KFMinimizeCommand = 1039,
    KFNewDocumentCommand2 = 1041,
    KFReopenRecentCommand = 1043,
    KFPreferencesCommand = 1044, // the application's ShowPreferences
    KFDismissProgressCommand = 1701,
    KFResetPreferencesCommand = 1702,
    KFFirstUtilityCommand = 1800,
    KFFirstWebCommand = 1900,
    KFFirstHelpCommand = 2000,
    KFUpdateCommand = 3100,
    KFRebuildMenusCommand = 3101,
};

// The string lists the application reads.
enum : int16_t {
    // Undo and Redo templates 5, 6, 11 and 14; 8 the untitled name; 9 and 10 the
    // reasons of the save-changes question; 12 and 13 the saving and reverting actions
    KFMenuTextStringList = 10001,
    // 1 the error report; 3 the locked file; 5 the reopened document; 7 the revert
    // question; 9 and 10 the low-memory warnings; 13 the read-only file
    KFAlertStringList = 10005,
    KFTitleStringList = 10014, // 1 the application title
    // 1 to 4 the names of the preference categories 'gnrl', 'CSch', 'ApSp' and 'KeyB'
    KFPreferencePageNames = 10010,
};

// The start-up error codes of the memory check.
constexpr KRErr KFErrLowMemoryStrict = -30003;
constexpr KRErr KFErrLowMemoryLenient = -30004;
constexpr KRErr KFErrLowMemoryCritical = -30005;

// Preference-backed window settings.
struct TKFWindowSettings {
    uint8_t showToolTips = 1;
    uint8_t clockShown = 0;
    uint8_t unusedFlag = 0; // no operation of the framework reads it
    uint8_t desktopSkin = 0;
    uint8_t fullScreen = 1;
    TKRRect mainWindowBounds = TKRRect(50, 50, 690, 530);
    uint32_t monitorMask = 0x1FFFF;
    uint32_t languageCode = 0x2A2A2A2A; // '****': none chosen
    uint8_t splitWideDisplays = 0;
    uint8_t plainMouseTracking = 0;
};

// The colours SetColorScheme applies: major accent, minor accent, control, hilite,
// background, drag-and-drop (left unset), then one value per derived colour role,
// role 1 first.
constexpr uint32_t KFColorSettingsColors = 6;
constexpr uint32_t KFColorRoleCount = 32;
struct TKFColorSettings {
    TKFColorSettings()
    {
        for (float& value : roleValues)
            value = 0.0f;
    }
    TKRColorRGB colors[KFColorSettingsColors];
    float roleValues[KFColorRoleCount];
};

struct TKFDisplayOptions {
    uint8_t liveDrag = 1;
    uint8_t windowShow = 1;
    uint8_t interfaceAnimation = 1;
    uint8_t desktopGradient = 1;
    uint8_t dimMode = 0;
};

class TKFApplication : public TKFOwner, public IKFApplicationLink {
public:
    // A recent file: the file and its four-character type.
    class LastOpenedFileInfo : public TKRStreamBased {
    public:
        LastOpenedFileInfo(IKRFile* file, uint32_t fileType);
        virtual ~LastOpenedFileInfo();
        // 'LstN' the file's full path (a new file object when read), 'Lstf' the type.
        void ReadToken(uint32_t key, TKRiostream& stream) override;
        void WriteTokens(TKRiostream& stream) override;

        TKRCountedPtr<IKRFile> file;
        uint32_t fileType;
    };

    // Becomes the process-wide application and the application link.
    TKFApplication();
    ~TKFApplication() override;

    // ---- the owner's operations the application replaces
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TKFResponder::HandleMessage;
    void Disconnect() override;
    void Close() override;
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    void PostAction(TKFAction* action) override;
    void AddWindow(TKFBaseWindow* window) override;
    void RemoveWindow(TKFBaseWindow* window) override;

    // ---- the application's own operations, in slot order
    // Runs a mouse-tracking action until the button is up; the action left, or null.
    virtual TKFMouseAction* TrackMouseAction(const TKRPoint& initialPoint, int32_t toleranceX,
                                             int32_t toleranceY, TKFMouseAction* action);
    virtual bool IsApplicationActive();
    virtual void RedrawWindows(bool all);
    virtual bool HookSlot43();
    // The window that answers message 12 (documentOnly) or 7 up from the first responder.
    virtual void GetFrontWindow(TKRCountedPtr<TKFBaseWindow>& out, bool documentOnly);
    virtual void GetFrontDocumentWindow(TKRCountedPtr<TKFBaseWindow>& out);
    virtual bool CanOpenDocument(int32_t kind, IKRFile* file);
    // The application's file types ('FTYP' 1000) into the list; the purpose is for
    // overrides.
    virtual void LoadFileTypes(int32_t purpose, TKRFileTypeList* list);
    virtual void ResolveFileType(int32_t command, TKRFileTypeList* list, uint32_t& type,
                                 int32_t reserved);
    virtual void SetCommandFileType(int32_t command, uint32_t type);
    virtual void GetCommandFileType(int32_t command, uint32_t& type);
    // The open dialog in the open folder; the type the dialog leaves becomes the
    // command's. False (out empty) when the user cancelled.
    virtual bool ChooseFileToOpen(int32_t command, TKRCountedPtr<IKRFile>& out, uint32_t& type,
                                  const TKRString& prompt);
    // The save dialog; the chosen file's folder becomes the save folder.
    virtual bool ChooseFileToSave(int32_t command, TKRCountedPtr<IKRFile>& file,
                                  TKRFileTypeList* list, uint32_t& type,
                                  KRFileDialogOptionProc callback1, void* value1,
                                  KRFileDialogNameProc callback2, void* value2);
    // One of the list's types: the only one, or the one the user picks among several.
    virtual bool DetermineFileType(int32_t command, TKRFileTypeList* list, uint32_t& type);
    virtual int32_t OpenDialogFilter(int32_t queryKind, int32_t command, intptr_t a, intptr_t b,
                                     bool done, bool& askAgain);
    // The document factory; the base makes none.
    virtual void CreateDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind, IKRFile* file,
                                uint32_t& type);
    // A new file object in the open folder, the application's creator in its record
    // (the file on the disk is not touched).
    virtual void PrepareFileToOpen(int32_t command, TKRCountedPtr<IKRFile>& out);
    // A new untitled document of the kind, named, shown and listed.
    virtual void NewDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind);
    // The file as a document, or (visible) the open document that already has it.
    virtual void OpenDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind, IKRFile* file,
                              uint32_t type, bool visible, bool openAsCopy);
    virtual void PrintDocument(IKRFile* file);
    // Closes every document and window, last first; false when one refused.
    virtual bool CloseAll();
    virtual int32_t GetShortestIdleInterval(bool all);
    virtual void IdleResponders(int32_t phase);
    virtual void HandleEventDefault(TKRPlatformEvent* event);
    virtual void HookSlot64(int32_t value);
    virtual void HandleKeyEvent(TKRPlatformEvent* event);
    virtual void RouteEventToWindow(TKRPlatformEvent* event);
    virtual void HandleEventKind23(TKRPlatformEvent* event);
    virtual void HandleMouseMovedEvent(TKRPlatformEvent* event);
    virtual void HandleMouseWheelEvent(TKRPlatformEvent* event);
    virtual void TrackMouseOver(IMyKFWindow* window, const TKRPoint& point,
                                const KRModifierState& modifiers);
    virtual void UpdateMouseOverPart(IMyKFWindow* window, const TKRPoint& point,
                                     const KRModifierState& modifiers, int16_t delta);
    virtual bool HookSlot72(TKRPlatformEvent* event);
    virtual void HandleKeyUpEvent(TKRPlatformEvent* event);
    virtual void HandleMouseUpEvent(TKRPlatformEvent* event);
    virtual void DispatchEvent(TKRPlatformEvent* event);
    virtual void HandleOtherEvent(TKRPlatformEvent* event);
    virtual void PostCursorUpdate();
    // Also the application link's: the commands 0 leave an item alone, -1 mean nothing
    // to undo or redo.
    void UpdateUndoRedoMenuText(int32_t undoCommand, int32_t redoCommand, TKFAction* undoAction,
                                TKFAction* redoAction) override;
    virtual void Idle();
    virtual void BuildUtilityMenu(TKRMenuBar* bar);
    virtual void BuildWebMenu(TKRMenuBar* bar);
    virtual void GetWebMenuEntries(TKRClassArray<TKRDynamicString>& out);
    virtual void OpenWebMenuEntry(int32_t command);
    virtual void PerformDeferredAction();
    // Opens the start-up documents and runs the event loop until quit.
    virtual void Run();
    virtual void RunEventLoop();
    virtual void RunDeferredActions();
    virtual void Beep(int32_t sound);
    // The error alert; null stands for an error that is no TKRException.
    virtual void ReportException(const TKRException* e);
    virtual void WarnLowMemory(int16_t messageIndex);
    virtual void ShowAboutBox();
    virtual void RestoreArrowCursor(bool flag);
    virtual bool UsesMultiprocessing();
    virtual void RememberMainWindowBounds();
    virtual void HandleActivationEvent(TKRPlatformEvent* event);
    virtual void HookSlot96(int32_t value);
    virtual void GetDesktopBounds(TKRRect& out);
    virtual int16_t HookSlot98();
    virtual void SetColorScheme();
    virtual void HookSlot100();
    virtual void DismissProgressWindow();
    virtual void AskResetPreferences();
    // The preferences file emptied, or a copy of the default preferences file beside
    // the program (its name with the extension "Priv") that may be written.
    virtual void ResetPreferencesFile();
    // The 'MApP' block of the application's stream-based side.
    virtual void WriteState(TKRiostream& stream);
    // The block (its key token is not looked at); then the window-settings option word
    // is taken as the one loaded.
    virtual void ReadStateBlock(TKRiostream& stream);
    virtual void GetVersionNumber(TKRVersion& out);
    virtual void GetVersionString(TKRString& out);
    virtual int16_t GetAboutDialogID(bool flag);
    virtual void ShowVersion(TKFBaseWindow* window);
    // The window's part of the ID (the progress window's when window is null).
    virtual void SetPartValue(TKFBaseWindow* window, int32_t partID, int32_t value);
    virtual void SetPartText(TKFBaseWindow* window, int32_t partID, const TKRString& text);
    virtual void BuildHelpMenu(TKRMenuBar* bar);
    virtual void OpenHelp(int32_t command);
    // Kind 0: the application title; the framework answers every other kind empty.
    virtual void GetApplicationString(int32_t kind, TKRString& out);
    virtual void GetMouseOverPart(TKRCountedPtr<TKFLeafPart>& out);
    virtual void HookSlot116(int32_t value);
    virtual int32_t HookSlot117(int32_t a, int32_t b, int32_t c, int32_t d);
    virtual bool CanStartUp();
    // 0, or 8 (strict), 9 or 10 (lenient) when the address space runs short.
    virtual int32_t CheckMemory(bool strict);
    virtual void HandleCoreNotification(int32_t value, int32_t& result);
    // The workspace documents are shown in, and maximized per; 0 in the base.
    virtual int32_t GetCurrentRoom();
    virtual void HookSlot122();
    virtual void HookSlot123();
    virtual void CreateMainMenuBar(TKRCountedPtr<TKRMenuBar>& out);
    virtual void PostRebuildMenus();
    virtual void RebuildMainMenuBar();
    virtual void GetCompanionDataFile(TKRCountedPtr<IKRFile>* out);
    virtual void HookSlot128();
    // A first-time set-up for programs that call it after construction.
    virtual void Initialize(int32_t a, int32_t b);
    virtual void RebuildMenus();
    virtual void InstallMainMenuBar();
    virtual void ShutDownMenus();
    virtual void HookSlot133(int32_t& a, int32_t& b);
    virtual void InstallBehaviors();
    virtual void HookSlot135();
    virtual void HookSlot136();
    virtual void ShutDownServices();
    virtual void LoadInterfaceFonts();
    virtual bool GetInterfaceFontFile(TKRCountedPtr<IKRFile>& out, int32_t index);
    virtual bool OpensUntitledDocumentAtStart();
    virtual void HookSlot141();
    virtual void SetApplicationActive(bool active, bool checkClipboard);
    virtual void HookSlot143();
    virtual void HookSlot144();
    virtual void HookSlot145(int32_t a, int32_t b);
    virtual void InstallMenuBarResources(TKRMenuBar* bar);
    // The element that fills the rest of the desktop layout below the menu bar (out
    // stays null in the framework); its parent is the layout.
    virtual void HookSlot147(TKRCountedPtr<TKFLayoutElement>& outElement, TKFBinaryLayout* layout);
    // The editor's start-up makes the component server here; the base asks the
    // component start-up (KFComponentStartup.h), and does nothing without one.
    virtual void CreateComponentServer();
    // The preferences command: the progress window closed, then the preferences
    // manager's dialog; nothing without a manager.
    virtual void ShowPreferences();
    // The implementation of a component class built into the program, for its class
    // identifier; the base makes none.
    virtual void CreateBuiltInImplementation(const KRInterfaceId& classIdentifier,
                                             TKRCountedPtr<IKRBuiltInImplementation>& out);
    // The new-options dialog's "do not ask again" box; the framework keeps nothing.
    virtual void SkipNewOptions(bool skip);

    // ---- the application's stream-based side: the preferences block
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void ReadIndexedToken(uint32_t key, TKRiostream& stream, void* userValue) override;
    // The owner's entries, then the application's.
    void WriteTokens(TKRiostream& stream) override;
    void WriteIndexedToken(uint32_t key, TKRiostream& stream, const void* list,
                           uint32_t index) override;

    // ---- the application link
    TKFOwner* GetApplicationOwner() override { return this; }
    // Drops the queued actions whose owner or target is the responder.
    void RemoveResponderActions(TKFResponder* responder) override;

    // ---- start-up, run and shutdown
    // True when start-up completed.
    bool StartUp();
    // The code of the exception that ended the last StartUp; 0 after a success.
    KRErr GetStartUpError() const { return fStartUpError; }
    // Start-up, run and shutdown.
    void RunMain();
    void LoadFileTypeRegistry();

    // ---- the preferences file
    // The file named by the application string of kind 2 in the default folder 1,
    // read; one that cannot be read is kept under the extension "bak", the file is
    // reset and read again. A program that keeps preferences calls it during start-up.
    void OpenPreferences();
    // True when the preferences file was read.
    bool LoadPreferences();
    // Once the run started and unless told not to, the state is written to a
    // temporary file beside the preferences file, which then takes its place in one
    // step. A failure keeps the old file and is not reported.
    void FinishRun();
    // Raises KRErrBadParameter before OpenPreferences.
    bool IsPreferencesFileClosed();

    // ---- the deferred queue and the loop
    // What PostAction does with any event: queued by priority after coalescing; a
    // queue that cannot grow deletes the event and raises.
    void PostDeferredEvent(TKREvent* event);
    // The work done for one delivered event.
    void HandleLoopEvent(TKREvent* event);
    bool IsEventKindQueued(uint32_t kind);
    uint32_t CountDeferredActions() const { return fDeferredActions.GetCount(); }
    TKREvent* GetDeferredAction(uint32_t index) const;
    void SetMenusDirty() { fMenusDirty = 1; }
    bool AreMenusDirty() const { return fMenusDirty != 0; }
    bool IsQuitRequested() const { return fQuitRequested != 0; }
    void SetQuitRequested(bool flag) { fQuitRequested = flag; }
    int16_t GetDeferredDepth() const { return fDeferredDepth; }
    bool IsTrackingMouse() const { return fTrackingMouse != 0; }
    void UpdateCursor();
    // The current mouse position when point is null.
    void UpdateToolTip(const TKRPoint* point, bool atOnce);
    // Through the 'ttip' behaviour, and only while tool tips are on; with now the tip
    // shows without its delay.
    void ShowToolTip(const TKRString& text, uint32_t startTick, TKFLeafPart* part,
                     const TKRPoint& location, bool now);
    void HideToolTip(bool restartDelay);
    // The menu bar that BuildMainMenuBar fills (re-entry returns at once).
    void BuildMainMenuBar(TKRMenuBar* bar);
    // The clock panel ('Wind' 10040, docked in 'TopT' unless its preferences say
    // otherwise) shown or hidden; it is made at its first showing while a desktop
    // window exists. A tree that is no windoid raises KRErrBadParameter.
    void ShowClockWindow(bool show);
    // The menus of the 'MBAR' into the auxiliary menu bar, menu i before 10000 + i.
    void InstallMenuBarResource(int16_t resourceID);
    // The desktop's default pane layout: 'Appl', the menu bar's leaf 'MBar' (kept as
    // the menu-bar layout) along the top, below it what HookSlot147 gives.
    void BuildDesktopLayout(TKRCountedPtr<TKFLayoutElement>& out);
    TKFLayoutElement* GetMenuBarLayout() const { return fMenuBarLayout.Get(); }

    // ---- program file, folders and the progress window
    void GetApplicationFileRef(TKRCountedPtr<IKRFile>& out);
    // Raises KRErrBadParameter when there is no program file.
    void GetApplicationFolderPath(TKRString& out);
    void GetOpenFolderPath(TKRString& out);
    void GetSaveFolderPath(TKRString& out);
    // Only a folder that exists is taken.
    void SetOpenFolder(const TKRString& path);
    void SetSaveFolder(const TKRString& path);
    // Index 0 to 2; built on first use; not counted.
    IKRFile* GetDefaultFolder(int32_t index);
    void BuildDefaultFolders();
    void CloseProgressWindow();
    void ClampMainWindowBounds();
    void MakeFileInApplicationFolder(TKRCountedPtr<IKRFile>& out, int16_t listID, int16_t index);
    void OfferToOpenFile(IKRFile* file, int16_t dialogID, uint8_t& suppress);

    // ---- recent files
    // The file goes to the front of the list (leaving its older entry, same file in any
    // letter case); the oldest entry beyond the most the list keeps goes.
    void AddRecentFile(IKRFile* file, uint32_t fileType);
    void RemoveRecentFile(IKRFile* file);
    // Rebuilds the items above Quit when the list changed, then enables them.
    void UpdateRecentFilesMenu();
    // True when the item was a recent file: an open action for it is posted.
    bool OpenRecentFile(int16_t menuID, int16_t item);
    uint32_t CountRecentFiles() const;
    // Null past the end.
    const LastOpenedFileInfo* GetRecentFile(uint32_t index) const;

    // ---- the help menu's entries
    // Collected on first use, from the help folder named by 'STR#' 10012 item 1 beside
    // the program: the folders its ":help.txt" lists first, then every other one.
    TKRClassArray<TKRDynamicString>& GetHelpEntries();
    // The entry of the topic folder's ":infos.txt", unless the list holds it already.
    bool AddHelpFolder(IKRFile* folder, const TKRString& relativeText);

    // ---- the companion data file and the languages
    // The companion data file opened read-only as the current resource file, or null.
    TKRResourceFile* OpenCompanionResourceFile();
    // The companion as the application's resource file, the text translation, and the
    // companion's localized strings.
    void OpenApplicationResources();
    uint32_t CountLanguages() const;
    // Empty, and 0, outside the list.
    TKRDynamicString GetLanguageName(uint32_t index) const;
    uint32_t GetLanguageCode(uint32_t index) const;
    // A language file's non-empty 'Lang' entry, with the code text packed as a key.
    void ReadLanguageFile(IKRFile* file, const TKRString& code);
    // "Lang.txt" and "Lang" + two characters + ".txt" in the program folder.
    void FindLanguageFiles();
    // Empty while no language is chosen; the code without its trailing blanks.
    void GetChosenLanguageText(TKRString& out);
    // The language dialog; the pop-up's value becomes the language code.
    void ChooseLanguage();
    // The chosen language's suffix, the companions read again, the messages reloaded,
    // the preference categories renamed.
    void LoadLanguages();

    // ---- the preference categories (with a preferences manager only)
    // 'gnrl' (the window settings, group 0), 'CSch' (the colour settings, group 1),
    // 'ApSp' (the display options, group 0) and 'KeyB' (no record, group 0), named by
    // items 1 to 4 of 'STR#' 10010 of the current resource file.
    void RegisterPreferencePages();
    // The four names read again (after a change of language).
    void RetitlePreferencePages();

    // ---- windows and menus
    // Marks the windows-menu list out of date.
    void InvalidateWindowsMenu();
    // Stores the mode; the frame window follows it with the windows.
    void SetDesktopMode(bool mode, const TKRRect& bounds);

    // ---- plain members
    // Null until OpenPreferences.
    IKRFile* GetPreferencesFile() const { return fPreferencesFile.Get(); }
    uint32_t GetDefaultFileType() const { return fDefaultFileType; }
    uint32_t GetCreator() const { return fCreator; }
    bool IsOpeningDocument() const { return fOpeningDocument != 0; }
    // A program holds other openings back with it while it is busy.
    void SetOpeningDocument(bool flag) { fOpeningDocument = flag; }
    IKFClipboard* GetClipboard() const;
    TKFClipboard* GetClipboardObject() const { return fClipboard.Get(); }
    TKFWindowSettings& GetWindowSettings() { return fWindowSettings; }
    TKFColorSettings& GetColorSettings() { return fColorSettings; }
    TKFDisplayOptions& GetDisplayOptions() { return fDisplayOptions; }
    bool IsStarted() const { return fStarted != 0; }
    // Whether a document windoid made active has the menus rebuilt; off unless a
    // program asks for it.
    bool RebuildsMenusOnDocumentActivation() const { return fRebuildMenusOnActivation != 0; }
    void SetRebuildsMenusOnDocumentActivation(bool flag) { fRebuildMenusOnActivation = flag; }
    // Whether a tool key leaves its command selected when the key goes up (Shift held
    // with the key inverts it); off, so tool keys are spring-loaded, unless a program
    // asks for it.
    bool ToolKeysStaySelected() const { return fToolKeysStaySelected != 0; }
    void SetToolKeysStaySelected(bool flag) { fToolKeysStaySelected = flag; }
    bool IsDesktopMode() const { return fDesktopMode != 0; }
    bool IsNativeMenuBarOnly() const { return fNativeMenuBarOnly != 0; }
    int32_t GetLowMemoryInterval() const { return fLowMemoryInterval; }
    TKRWindowsMenuBehavior* GetWindowsMenuBehavior() const { return fWindowsMenuBehavior; }
    TKRAsyncQueue* GetMainThreadQueue() const { return fMainThreadQueue; }
    TKFBaseWindow* GetProgressWindow() const { return fProgressWindow.Get(); }
    // The framework offers no other way: programs install their progress window here.
    void SetProgressWindow(TKFBaseWindow* window) { fProgressWindow = window; }
    IKFPart* GetMenuBarPart() const { return fMenuBarPart.Get(); }
    void SetMenuBarPart(IKFPart* part) { fMenuBarPart = part; }
    TKRMenuBar* GetAuxiliaryMenuBar() const { return fAuxiliaryMenuBar.Get(); }
    TKRResourceFile* GetResourceFiles() const { return fResourceFiles; }
    // The application owns the file from then on; it goes with the application.
    void SetResourceFiles(TKRResourceFile* file) { fResourceFiles = file; }

protected:
    // Fields in their order; see the constructor for the defaults.
    TKRCountedPtr<TKFBaseWindow> fProgressWindow;
    uint32_t fDefaultFileType;
    uint32_t fCreator;
    struct CommandFileType {
        int32_t command;
        uint32_t fileType;
    };
    TKRValueArray<CommandFileType> fCommandFileTypes;
    TKRArray<TKREvent*> fDeferredActions;
    int32_t fLowMemoryInterval;
    uint32_t fNextLowMemoryWarning;
    uint32_t fLowMemoryDelay;
    bool fQuitRequested; // the pump's done flag
    int32_t fIdleState;
    int16_t fDeferredDepth;
    TKRResourceFile* fResourceFiles;
    uint8_t fActive;
    TKRCountedPtr<IKRFile> fPreferencesFile;
    TKRCountedPtr<IKRFile> fDefaultPreferencesFile;
    uint8_t fCursorUpdatePending;
    TKRCountedPtr<TKFLeafPart> fMouseOverPart;
    TKRArray<LastOpenedFileInfo*>* fRecentFiles;
    TKRCountedPtr<IKRFile> fOpenFolder;
    TKRCountedPtr<IKRFile> fSaveFolder;
    uint8_t fRecentMenuDirty;
    int32_t fMaxRecentFiles;
    int16_t fFirstRecentItem;
    uint8_t fMenusDirty;
    uint16_t fMenuBarResourceID;
    int16_t fExtraMenuBarResourceID;
    // The clock panel's manager (toolbars/KFDockableManager.h).
    TKRCountedPtr<TKFDockableManager> fClockWindow;
    uint8_t fMenuBarFlag;
    TKRCountedPtr<IKFPart> fMenuBarPart;
    TKRCountedPtr<TKFLayoutElement> fMenuBarLayout;
    uint16_t fNextUtilityCommand;
    uint16_t fNextWebCommand;
    uint16_t fNextHelpCommand;
    uint8_t fPreferencesLoadFailed;
    uint8_t fSaveStateAtExit;
    uint8_t fTrackingMouse;
    uint8_t fThreadsReady;
    KRIdleTimer* fTimedTask;
    TKRCountedPtr<TKRMenuBar> fAuxiliaryMenuBar;
    uint8_t fHelpEntriesLoaded;
    TKRClassArray<TKRDynamicString> fHelpEntries;
    uint8_t fDesktopMode;
    uint8_t fNativeMenuBarOnly;
    TKRClassArray<TKRDynamicString> fLanguageNames;
    TKRArray<uint32_t> fLanguageCodes;
    TKRWindowsMenuBehavior* fWindowsMenuBehavior;
    TKRArray<TKRColorScheme*> fColorSchemes;
    TKFWindowSettings fWindowSettings;
    TKFColorSettings fColorSettings;
    TKFDisplayOptions fDisplayOptions;
    uint8_t fOpeningDocument;
    uint32_t fStateOption;
    TKRCountedPtrArray<IKRFile> fDefaultFolders;
    TKRCountedPtrArray<IKRFile> fDefaultFolderCopies;
    TKRCountedPtr<TKFBaseWindow> fFrontWindow;
    TKRCountedPtr<TKFClipboard> fClipboard;
    uint8_t fReportingException;
    uint8_t fLowMemoryAlertShown;
    uint8_t fStarted;
    uint8_t fPreferencesWereReset;
    uint8_t fRebuildMenusOnActivation;
    uint8_t fToolKeysStaySelected;
    class TKFEventLoopContext* fEventLoopContext;
    TKRAsyncQueue* fMainThreadQueue;
    // The code of the exception that ended the last StartUp.
    KRErr fStartUpError;
    // The folder the help entries were collected from: help documents open only
    // inside it.
    TKRDynamicString fHelpFolderPath;
    // The component start-up ran its first step and its shutdown is still to come.
    uint8_t fComponentsStarted;

private:
    // A framework-drawn main bar's part goes into the desktop layout's 'MBar' leaf.
    void PlaceMenuBarInLayout();
    friend class TKFEventLoopContext;
    // Steps a to e of StartUp, inside its barrier.
    void StartUpChecked();
    // The editor's graphical start-up after them (KFSetGraphicalStartUp): the
    // preferences, the interface fonts, the main frame in desktop mode with the desktop
    // window and its layout, the colour scheme, the main menu bar and the window alerts.
    void StartUpWindows();
    // The components' start-up undone and the failure noted.
    void EndFailedStartUp();
    // The editor's build with a component start-up installed: the components' steps;
    // null otherwise.
    TKFComponentStartup* ComponentStartup() const;
    // The components' shutdown steps, once, when their start-up ran.
    void ShutDownComponents(bool beforeServices);
    // The type a file given to the program opens as (among the open command's types),
    // or KRAnyFileType when it opens as none.
    uint32_t TypeToOpen(const TKRFileTypeList& types, IKRFile* file);
};

// One per running loop, on the stack of the function that runs it; contexts nest.
class TKFEventLoopContext {
public:
    // Makes itself the application's current context; null makes it inert.
    explicit TKFEventLoopContext(TKFApplication* application);
    ~TKFEventLoopContext();
    TKFEventLoopContext(const TKFEventLoopContext&) = delete;
    TKFEventLoopContext& operator=(const TKFEventLoopContext&) = delete;

    bool running; // the flag the platform pump sets while it runs
    TKFApplication* application;
    TKFEventLoopContext* previous;
};

// ---- the process-wide application

// Null before construction and after destruction; takes no reference.
TKFApplication* KFGetApplication();
void KFGetApplicationRef(TKRCountedPtr<TKFApplication>& out);
// Written by the constructor (itself) and the destructor (null).
void KFSetApplication(TKFApplication* application);

// The program's factory: a new application into out (what out held is released).
using KFApplicationFactory = void (*)(TKRCountedPtr<TKFApplication>& out);
// The factory KFApplicationMain calls; the program sets it before.
void KFSetApplicationFactory(KFApplicationFactory factory);

// The entry of a graphical program: creates, starts, runs and shuts down the
// application the factory makes.
void KFApplicationMain();
// The editor's program switches it on before its entry: in the editor's form its
// start-up then makes the program's windows (TKFApplication::StartUp). Off at start,
// so the start-up steps can be run without them.
void KFSetGraphicalStartUp(bool on);
bool KFGetGraphicalStartUp();
// The three switches from the debug flag files beside the program.
void KFReadDebugFlags();
bool KFGetForceMultiprocessor();
bool KFGetDisableMultiprocessor();
bool KFGetLivePreferences();
// A test's stand-in for the marker file; KFReadDebugFlags sets it again.
void KFSetLivePreferences(bool on);
// The files Run opens at start; the framework never fills it. Run consumes and deletes
// the list.
void KFSetStartUpFiles(TKRCountedPtrArray<IKRFile>* files);
TKRCountedPtrArray<IKRFile>* KFGetStartUpFiles();

// The per-event callback of every loop of the application: HandleLoopEvent under an
// error barrier. userData is the application.
void KFApplicationEventCallback(TKREvent* event, void* userData);
// The application's HandleCoreNotification with value1 and the place of value2: 1, or
// 0 without an application.
int32_t KFApplicationNotificationCallback(int32_t value1, int32_t value2);

// The path cut to at most maxLength characters: the start up to the first separator,
// "...", and whole folder names taken from the middle until it fits.
void KFShortenPath(TKRString& text, uint32_t maxLength);

// What the open dialog's callback works with during one ChooseFileToOpen.
struct TKFOpenDialogContext {
    TKFApplication* application;
    int32_t command;
    uint8_t done;
    uint8_t askAgain;
};
// The open dialog's callback: the application's OpenDialogFilter; data is the
// context.
int32_t KFFileDialogHookCallback(int32_t phase, const TKRFileTypeList* types, uint32_t selectedType,
                                 void* data);

// Drops the program file object GetApplicationFileRef keeps (framework shutdown).
void KFReleaseApplicationFile();
// Puts a program file in place of the system's (a test's program then lives in a
// folder of its own); null goes back to the system's on the next use.
void KFSetApplicationFile(IKRFile* file);

// The text translation table 'TRSL' 10000 of the resource chain, when it has one, as
// the core's character table.
void KFLoadTextTranslation();

// Programs that have a clock windoid switch it on: SetColorScheme then shows or hides
// the clock after the window settings. Off at start.
void KFSetClockSwitch(bool on);
bool KFGetClockSwitch();

// Calls the progress window off after the deadline tick; always true.
bool KFProgressTimeoutCallback(int32_t value, uint32_t deadline);

// ---- texts of menu items and window titles

// Removes the first "<<<" and then the first ">>>"; start is where "<<<" stood (-1
// when there is none), outside the number of characters outside the placeholder.
bool KFFindTitlePlaceholder(TKRString& text, int32_t& start, int32_t& outsideLength);
bool KFReplaceTitlePlaceholder(TKRString& text, const TKRString& replacement, int32_t start,
                               int32_t outsideLength);
void KFStripAmpersands(TKRString& text);
// Neither 0 nor -1.
bool KFIsValidValue(int32_t value);
