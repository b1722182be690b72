/*
 * Holds one process-wide flag that stays false until set.
 */
#include "KFEditorBuild.h"

namespace {

bool gEditorBuild = false;

} // namespace

bool KFIsEditorBuild() { return gEditorBuild; }

void KFSetEditorBuild(bool editor) { gEditorBuild = editor; }
