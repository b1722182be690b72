// The browser's edit actions: posted by the browser parts, performed in the
// application's deferred pass. Each does nothing when an object it needs is missing,
// and leaves any failure to the action machinery.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "core/KFAction.h"

class TBrowserFamily;
class TBrowserFile;
class TBrowserFolder;
class TBrowserGroup;

// The commands of the actions.
constexpr int32_t KFBrowserOpenCommand = 7777;
constexpr int32_t KFBrowserEditCommand = 7777;
constexpr int32_t KFBrowserDeleteCommand = 7778;
constexpr int32_t KFBrowserDuplicateCommand = 7779;
constexpr int32_t KFBrowserFolderCommand = 7780;

// What an action asks of the browser part that posted it.
class IBrowserEditPart : public IKRUnknown {
public:
    // The files of the part's folders laid out again.
    virtual void RelayoutBrowser() = 0;
    // The part's folders and rows built again.
    virtual void RebuildBrowser() = 0;

protected:
    ~IBrowserEditPart() = default;
};

// The folder's subfolders marked, its files read again, then the part rebuilt.
void KFBrowserRefreshFolder(IBrowserEditPart* part, TBrowserFolder* folder);

class TBrowserOpenFileAction : public TKFAction {
public:
    explicit TBrowserOpenFileAction(TBrowserFile* file);
    ~TBrowserOpenFileAction() override;
    void DoIt() override;

private:
    TKRCountedPtr<TBrowserFile> fFile;
};

// The name and comment edited; the file's folder read again.
class TBrowserEditFileAction : public TKFAction {
public:
    TBrowserEditFileAction(IBrowserEditPart* part, TBrowserFile* file);
    ~TBrowserEditFileAction() override;
    void DoIt() override;

private:
    TKRCountedPtr<IBrowserEditPart> fPart;
    TKRCountedPtr<TBrowserFile> fFile;
};

class TBrowserDeleteFileAction : public TKFAction {
public:
    TBrowserDeleteFileAction(TBrowserFile* file, IBrowserEditPart* part);
    ~TBrowserDeleteFileAction() override;
    void DoIt() override;

private:
    TKRCountedPtr<TBrowserFile> fFile;
    TKRCountedPtr<IBrowserEditPart> fPart;
};

class TBrowserDuplicateFileAction : public TKFAction {
public:
    TBrowserDuplicateFileAction(TBrowserFile* file, IBrowserEditPart* part);
    ~TBrowserDuplicateFileAction() override;
    void DoIt() override;

private:
    TKRCountedPtr<TBrowserFile> fFile;
    TKRCountedPtr<IBrowserEditPart> fPart;
};

// A folder of the path joins the group, with the family when it has none.
class TBrowserAddFolderAction : public TKFAction {
public:
    TBrowserAddFolderAction(IBrowserEditPart* part, TBrowserGroup* group, TBrowserFamily* family,
                            const TKRString& path, bool runtime);
    ~TBrowserAddFolderAction() override;
    void DoIt() override;

private:
    TKRCountedPtr<IBrowserEditPart> fPart;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TBrowserFamily* fFamily; // not counted: families outlive the browser's actions
    TKRDynamicString fPath;
    uint8_t fRuntime;
};

class TBrowserRemoveFolderAction : public TKFAction {
public:
    TBrowserRemoveFolderAction(IBrowserEditPart* part, TBrowserFolder* folder,
                               TBrowserGroup* group);
    ~TBrowserRemoveFolderAction() override;
    void DoIt() override;

private:
    TKRCountedPtr<IBrowserEditPart> fPart;
    TKRCountedPtr<TBrowserFolder> fFolder;
    TKRCountedPtr<TBrowserGroup> fGroup;
};

class TBrowserRefreshFolderAction : public TKFAction {
public:
    TBrowserRefreshFolderAction(IBrowserEditPart* part, TBrowserFolder* folder);
    ~TBrowserRefreshFolderAction() override;
    void DoIt() override;

private:
    TKRCountedPtr<IBrowserEditPart> fPart;
    TKRCountedPtr<TBrowserFolder> fFolder;
};
