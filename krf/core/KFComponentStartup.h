// What the editor's build adds to the application's start-up and shutdown for its
// components. The framework cannot reach the component library, which lies above it; the
// library installs these steps, and the application runs them in the editor's build
// only.
#pragma once

class TKFApplication;
class TKRResourceFile;

class TKFComponentStartup {
public:
    virtual ~TKFComponentStartup() = default;

    // The process-wide component server (the application's CreateComponentServer asks
    // for it here).
    virtual void CreateComponentServer() = 0;
    // Before the application opens its resource file: the component lock, the server
    // (through the application's CreateComponentServer) and the families.
    virtual void BeginStartUp(TKFApplication& application) = 0;
    // Once the application's own resource file (or none) is open: its components.
    virtual void RegisterApplicationFile(TKFApplication& application, TKRResourceFile* file) = 0;
    // Once the application knows its preferences file (after OpenPreferences): the
    // components' preferences, kept in a file beside it.
    virtual void ReadPreferences(TKFApplication& application) = 0;
    // Before the application's services shut down: the components hear that the program
    // ends and the modules clean up.
    virtual void BeginShutDown(TKFApplication& application) = 0;
    // After them: the server and the lock go.
    virtual void EndShutDown(TKFApplication& application) = 0;
};

// Null: none (the extractor, and the framework's own tests). Not owned.
void KFSetComponentStartup(TKFComponentStartup* startup);
TKFComponentStartup* KFGetComponentStartup();
