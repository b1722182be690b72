#include "core/KFEditorBuild.h"

namespace {
bool g_editorBuild = false;
}

bool KFIsEditorBuild() { return g_editorBuild; }

void KFSetEditorBuild(bool editor) { g_editorBuild = editor; }
