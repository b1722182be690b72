// A run of the editor's own application, for the tests that follow a start, a quit and
// the next start: the application on the built program data, its preferences file in
// the test's folder, two monitors, a desktop and the scripted pump.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "KRFile.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "core/QMApplication.h"
#include "core/QMEditorCreator.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestDesktop.h"
#include "support/KRTempFolder.h"

namespace qmtest {

// The editor's application with the fields a start and a quit set.
class OpenEditorApplication : public QMApplication {
public:
    using TKFApplication::fDefaultFolders;
    using TKFApplication::fPreferencesFile;
    using TKFApplication::fSaveStateAtExit;
    using TKFApplication::fStarted;
};

// One run of the editor: its application on the built program data, its preferences
// file in the test's folder, a desktop and the scripted pump.
class EditorRuns : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        pump.input.tickStep = 1;
        TKRCountedPtr<IKRFile> program;
        KRNewPlatformFile(&program);
        program->SetPathName((tmp / "Quillmark.exe").c_str(), false);
        KFSetApplicationFile(program);
    }
    void TearDown() override
    {
        Quit();
        KFSetApplicationFile(nullptr);
        KRSetMonitorMask(0x1FFFF);
        KRStartResourceFiles();
    }

    // The start: the application made, its resource file open and its preferences read.
    void Start()
    {
        TKRCountedPtrOut<OpenEditorApplication>(&app).AdoptNew(new OpenEditorApplication);
        KFSetRootResponder(app);
        KFSetCurrentOwner(app);
        TKRCountedPtr<IKRFile> path;
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        TKRResourceFile* data = new TKRResourceFile(path, false, false);
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
        ASSERT_TRUE(app->fDefaultFolders.SetCount(3));
        TKRCountedPtr<IKRFile> folder;
        KRNewPlatformFile(&folder);
        folder->SetPathName(tmp.Path().c_str(), true);
        app->fDefaultFolders.SetElem(1, folder);
        app->OpenPreferences();
        desktop.reset(new KFStandInDesktop(TKRRect(0, 0, 1280, 1024)));
    }
    // The quit: the preferences written as the end of a started run writes them.
    void Quit()
    {
        if (!app)
            return;
        // What the last loop left posted runs, as the loop would run it before the end.
        for (int pass = 0; pass < 64 && app->CountDeferredActions() > 0; ++pass)
            app->RunDeferredActions();
        app->fStarted = 1;
        app->fSaveStateAtExit = 1;
        app->FinishRun();
        desktop.reset();
        KFClearWindowList();
        KFSetRootResponder(nullptr);
        KFSetFirstResponder(nullptr);
        KFSetCurrentOwner(nullptr);
        app->Close();
        app = nullptr;
        QMDeleteEditorCreators();
        // The application's end stops the resource files; the next start needs them.
        KRStartResourceFiles();
    }
    void Then(std::function<void()> f) { app->PostAction(new KFScriptedStep(std::move(f))); }
    std::string PreferencesPath() const { return tmp / "Quillmark Preferences"; }

    KRTempFolder tmp;
    KFScriptedPump pump;
    KFScopedMonitors monitors{{TKRRect(0, 0, 1280, 1024), TKRRect(1280, 0, 2560, 1024)}};
    std::unique_ptr<KFStandInDesktop> desktop;
    TKRCountedPtr<OpenEditorApplication> app;
};

} // namespace qmtest
