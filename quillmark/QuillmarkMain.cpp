// The resource editor: "Quillmark [resource file ...]" opens the files, or hands them to
// the Quillmark already running and ends.
#include <windows.h>

#include "core/KFEditorBuild.h"
#include "core/QMProgramMain.h"
#include "sharedimplementation/LibraryResampler.h"

// The run time hands the arguments over as typed: a path holding "*" or "?" is never
// expanded against the current folder.
extern "C" {
int _dowildcard = 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    KFSetEditorBuild(true);
    // The editor's image parts scale through the image library's resampler.
    KRSetImageResampler(KRGetLibraryResampler());
    return QMProgramMain(instance, GetCommandLineW());
}
