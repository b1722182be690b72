// What the editors' screen tests share: the editor's application with the program's
// own resource data and a desktop made the way the program makes it, a resource of an
// open document by type and id, and the pump that draws until the picture settles.
#pragma once

#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRFile.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "core/QMDatabase.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/QMWindow.h"
#include "editors/support/QMPartPalette.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "support/KFTestApplication.h"
#include "windows/KFDesktopWindow.h"

namespace qmscreen {

constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

struct Pump {
    int ticks = 0;
    bool done = false;
    bool running = false;
    TKFDesktopWindow* desktop = nullptr;
    TKFApplication* application = nullptr;
};

// Window events to their framework window; every tick the posted actions run (the
// displays' relayout after their first drawing) and what is pending is drawn, the whole
// desktop again in the first ticks, as the X server maps it a while after it is shown.
inline void Route(TKREvent* event, void* userData)
{
    auto* pump = static_cast<Pump*>(userData);
    if (IMyKFWindow* window =
            KFFindWindowOfPlatformWindow(static_cast<TKRPlatformWindow*>(event->window)))
        window->HandlePlatformEvent(static_cast<TKRPlatformEvent*>(event));
    if (event->kind == 0) {
        pump->application->RunDeferredActions();
        if (++pump->ticks < 10)
            pump->desktop->Invalidate();
        KFInvalidateAllWindows();
        pump->done = pump->ticks >= 25;
    }
}

inline QMResourceDatabase* Find(TQMWindow* window, uint32_t type, int32_t id)
{
    QMDatabase* root = window;
    QMDatabase* typeNode = root->FindChild(type);
    for (uint32_t i = 0; typeNode && i < typeNode->GetChildCount(); ++i) {
        auto* node = static_cast<QMResourceDatabase*>(typeNode->GetChild(i));
        if (node->GetID() == id)
            return node;
    }
    return nullptr;
}

// The application with "Quillmark.dat" as its resources, the preferences and the
// editor creators made, and its desktop window (call through ASSERT_NO_FATAL_FAILURE).
inline void StartEditorScreen(TKRCountedPtr<KFTestApplication>& app,
                              TKRCountedPtr<TKFDesktopWindow>& desktop)
{
    KRStartResourceFiles();
    KFTestApplication::Create(app);
    KFSetRootResponder(app);
    KFSetCurrentOwner(app);
    TKRCountedPtr<IKRFile> dataPath;
    KRNewFile(&dataPath);
    dataPath->SetFullPathName(QM_DATA_FILE, false);
    auto* data = new TKRResourceFile(dataPath, false, false);
    ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
    app->SetResourceFiles(data);
    QMMakePreferences();
    QMMakeEditorCreators();
    QMResetEditorCascade();
    QMResetDocumentWindowPlacement();

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = TKRRect(20, 20, 1260, 1000);
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);
}

// What StartEditorScreen made taken down again, once the test's documents are closed:
// the application, its creators and desktop, and the messages left in the queue.
template <class Application>
void StopEditorScreen(TKRCountedPtr<Application>& app, TKRCountedPtr<TKFDesktopWindow>& desktop)
{
    app->DropQueued();
    QMDeleteEditorCreators();
    desktop = nullptr;
    KFCloseDesktopWindow();
    KFClearWindowList();
    KFCloseTestApplication(app);
    KRStartResourceFiles();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The event loop run with a timer until the pump has drawn its ticks.
inline void RunScreenPump(TKFDesktopWindow* desktop, TKFApplication* app)
{
    Pump pump;
    pump.desktop = desktop;
    pump.application = app;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
}

// The property drawer and part palette a visual editor opens, put away: these desktops
// have no place for them, and floating where their records put them they would cover
// the editor.
inline void PutAwayVisualEditorPanels()
{
    TKFDrawerPart* const panels[] = {QMShownPropertyDrawer(), g_QMPartPalette.Get()};
    for (TKFDrawerPart* panel : panels) {
        if (!panel || !panel->IsShown())
            continue;
        if (panel->IsDocked())
            panel->DetachFromDesktop();
        panel->Show(false, false);
    }
}

} // namespace qmscreen
