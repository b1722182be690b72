// The resource editor: "Quillmark [resource file ...]" opens the files, or hands them to
// the Quillmark already running and ends.
#include <windows.h>

#include "KRFileDialogs.h"
#include "core/KFEditorBuild.h"
#include "core/QMProgramMain.h"

// The run time hands the arguments over as typed: a path holding "*" or "?" is never
// expanded against the current folder.
extern "C" {
int _dowildcard = 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    KFSetEditorBuild(true);
    // Only the program a person runs asks them for files; the scripted walk, which shares
    // the rest of the start, never waits for one.
    KRInstallSystemFileDialogs();
    return QMProgramMain(instance, GetCommandLineW());
}
