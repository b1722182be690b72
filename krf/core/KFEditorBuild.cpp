#include "core/KFEditorBuild.h"

#include "KRPlatform.h"

namespace {
bool g_editorBuild = false;
}

bool KFIsEditorBuild() { return g_editorBuild; }

// The Windows layer's editor form goes with the framework's.
void KFSetEditorBuild(bool editor)
{
    g_editorBuild = editor;
    KRSetEditorPlatform(editor);
}
