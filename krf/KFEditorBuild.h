// The framework's one switch between the two programs' builds: the editor's build of a
// few framework classes (the dockable manager, the toolbar drawer) does more than the
// extractor's. A program sets it once at start-up; tests set it around a case.
#pragma once

bool KFIsEditorBuild();
void KFSetEditorBuild(bool editor);
