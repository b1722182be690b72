// An application for framework tests: its fields are open to the test, it records the
// core notifications it gets and can answer an application name, and a fixture makes
// one per test as the root responder and current owner and checks that it is gone at
// the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRSystemUtilities.h"
#include "core/KFApplication.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

class KFTestApplication : public TKFApplication {
public:
    static void Create(TKRCountedPtr<KFTestApplication>& out)
    {
        TKRCountedPtrOut<KFTestApplication>(&out).AdoptNew(new KFTestApplication);
    }

    // The fields, for reading and setting.
    using TKFApplication::fActive;
    using TKFApplication::fAuxiliaryMenuBar;
    using TKFApplication::fClockWindow;
    using TKFApplication::fColorSettings;
    using TKFApplication::fCommandFileTypes;
    using TKFApplication::fCreator;
    using TKFApplication::fCursorUpdatePending;
    using TKFApplication::fDefaultFileType;
    using TKFApplication::fDefaultFolderCopies;
    using TKFApplication::fDefaultFolders;
    using TKFApplication::fDefaultPreferencesFile;
    using TKFApplication::fDeferredActions;
    using TKFApplication::fDeferredDepth;
    using TKFApplication::fDesktopMode;
    using TKFApplication::fDisplayOptions;
    using TKFApplication::fEventLoopContext;
    using TKFApplication::fExtraMenuBarResourceID;
    using TKFApplication::fFirstRecentItem;
    using TKFApplication::fFrontWindow;
    using TKFApplication::fHelpEntries;
    using TKFApplication::fHelpEntriesLoaded;
    using TKFApplication::fIdleState;
    using TKFApplication::fLanguageCodes;
    using TKFApplication::fLanguageNames;
    using TKFApplication::fLowMemoryAlertShown;
    using TKFApplication::fLowMemoryDelay;
    using TKFApplication::fLowMemoryInterval;
    using TKFApplication::fMainThreadQueue;
    using TKFApplication::fMaxRecentFiles;
    using TKFApplication::fMenuBarFlag;
    using TKFApplication::fMenuBarLayout;
    using TKFApplication::fMenuBarPart;
    using TKFApplication::fMenuBarResourceID;
    using TKFApplication::fMenusDirty;
    using TKFApplication::fMouseOverPart;
    using TKFApplication::fNativeMenuBarOnly;
    using TKFApplication::fNextHelpCommand;
    using TKFApplication::fNextLowMemoryWarning;
    using TKFApplication::fNextUtilityCommand;
    using TKFApplication::fNextWebCommand;
    using TKFApplication::fOpenFolder;
    using TKFApplication::fOpeningDocument;
    using TKFApplication::fPreferencesFile;
    using TKFApplication::fPreferencesLoadFailed;
    using TKFApplication::fPreferencesWereReset;
    using TKFApplication::fProgressWindow;
    using TKFApplication::fQuitRequested;
    using TKFApplication::fRecentFiles;
    using TKFApplication::fRecentMenuDirty;
    using TKFApplication::fReportingException;
    using TKFApplication::fResourceFiles;
    using TKFApplication::fSaveFolder;
    using TKFApplication::fSaveStateAtExit;
    using TKFApplication::fStarted;
    using TKFApplication::fStateOption;
    using TKFApplication::fThreadsReady;
    using TKFApplication::fTimedTask;
    using TKFApplication::fTrackingMouse;
    using TKFApplication::fWindowSettings;
    using TKFApplication::fWindowsMenuBehavior;

    void HandleCoreNotification(int32_t value, int32_t& result) override
    {
        notifications.push_back(value);
        result = 7;
    }
    void GetApplicationString(int32_t kind, TKRString& out) override
    {
        if (kind == 1 && !applicationName.empty())
            out.SetCString(applicationName.c_str());
        else
            TKFApplication::GetApplicationString(kind, out);
    }

    // Records each redraw of the windows.
    void RedrawWindows(bool all) override
    {
        redraws.push_back(all);
        TKFApplication::RedrawWindows(all);
    }
    std::vector<bool> redraws;

    // Counts the preferences commands that reached the application.
    void ShowPreferences() override { ++preferencesShown; }
    int preferencesShown = 0;

    // Counts the events no other handling took.
    void HandleOtherEvent(TKRPlatformEvent* event) override
    {
        otherEvents.push_back(event ? event->kind : 0xFFFFFFFF);
    }
    std::vector<uint32_t> otherEvents;

    // Records what it is asked to open and opens nothing.
    void OpenDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind, IKRFile* file, uint32_t type,
                      bool visible, bool openAsCopy) override
    {
        out = nullptr;
        TKRDynamicString path;
        if (file)
            file->GetPathName(path);
        opened.push_back({kind, std::string(path.GetCString(), path.GetByteLength()), type, visible,
                          openAsCopy});
    }
    struct Opened {
        int32_t kind;
        std::string path;
        uint32_t type;
        bool visible;
        bool openAsCopy;
    };
    std::vector<Opened> opened;

    // Records the new-options dialog's answers.
    void SkipNewOptions(bool skip) override { skipNewOptions.push_back(skip); }
    std::vector<bool> skipNewOptions;

    // Deletes whatever the deferred queue still holds: queued actions hold the
    // application, which could otherwise not go.
    void DropQueued()
    {
        while (fDeferredActions.GetCount() > 0) {
            TKREvent* event = fDeferredActions[0];
            fDeferredActions.RemoveElements(0, 1);
            delete event;
        }
    }

    std::vector<int32_t> notifications;
    std::string applicationName;
};

// Answers the scripted number of free bytes of the address space.
struct KFScriptedMemory {
    KFScriptedMemory() : fBefore(KRSetMemoryStatusQuery(Query)) { available = 100000000; }
    ~KFScriptedMemory() { KRSetMemoryStatusQuery(fBefore); }
    KFScriptedMemory(const KFScriptedMemory&) = delete;
    KFScriptedMemory& operator=(const KFScriptedMemory&) = delete;

    static void Query(KRMemoryStatus& status)
    {
        status.totalPhysical = 512u * 1024u * 1024u;
        status.availableVirtual = available;
    }
    static inline uint32_t available = 100000000;

private:
    KRMemoryStatusQuery fBefore;
};

// A string's bytes; a file's path (empty without a file).
inline std::string KFText(const TKRString& s)
{
    return std::string(s.GetCString(), s.GetByteLength());
}
inline std::string KFPathOf(IKRFile* file)
{
    TKRDynamicString path;
    if (file)
        file->GetPathName(path);
    return KFText(path);
}

// Lets go of the test's application as the framework's globals hold it, and closes it.
template <class App> void KFCloseTestApplication(TKRCountedPtr<App>& app)
{
    if (!app)
        return;
    app->DropQueued();
    KFSetRootResponder(nullptr);
    KFSetFirstResponder(nullptr);
    KFSetCurrentOwner(nullptr);
    app->Close();
    app = nullptr;
}

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        KFTestApplication::Create(app);
        KFSetRootResponder(app);
        KFSetCurrentOwner(app);
    }
    void TearDown() override
    {
        KFCloseTestApplication(app);
        EXPECT_EQ(KFGetApplication(), nullptr) << "the application outlived its test";
        KRStartResourceFiles();
    }

    // Opens a resource file of the resources as the application's own: it stays the
    // current file until the application goes.
    void OpenResources(ResourceFileBuilder& builder)
    {
        TKRResourceFile* file = KROpenResourceImage(tmp / "app.rsrc", builder.Build());
        ASSERT_NE(file, nullptr);
        app->SetResourceFiles(file);
    }

    KRTempFolder tmp;
    TKRCountedPtr<KFTestApplication> app;
};
