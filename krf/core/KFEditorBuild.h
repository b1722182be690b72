// Which program the framework serves. The editor's build differs from the extractor's in
// a few operations (the back-buffer window's placement, the dockable manager, the toolbar
// drawer); each asks here. The editor program switches it on once at start-up; a test may
// switch it for one case. The Windows layer's editor form (KRSetEditorPlatform) is
// switched with it.
#pragma once

// False (the extractor's form) until switched.
bool KFIsEditorBuild();
void KFSetEditorBuild(bool editor);

// Switches the form for its own lifetime and puts the old one back.
class KFScopedEditorBuild {
public:
    explicit KFScopedEditorBuild(bool editor) : fBefore(KFIsEditorBuild()) { KFSetEditorBuild(editor); }
    ~KFScopedEditorBuild() { KFSetEditorBuild(fBefore); }
    KFScopedEditorBuild(const KFScopedEditorBuild&) = delete;
    KFScopedEditorBuild& operator=(const KFScopedEditorBuild&) = delete;

private:
    bool fBefore;
};
