// The node part that shows one group of the browser database: the group, the selected
// file and the current folder, the browser's numbered messages, and one operation per
// browser command. The two browser views derive from it.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "parts/KFNodePart.h"

class TBrowserFile;
class TBrowserFolder;
class TBrowserGroup;

// Where the browser parts' errors are raised from.
constexpr const char* KFBrowserPartSourcePath = "kfutils/browser/BrowserPart";

// {F79C35B4-318B-4675-BB67-886490F66D8C}
constexpr KRInterfaceId IID_ICommonBrowserPart =
    KRMakeInterfaceId(0xF79C35B4, 0x318B, 0x4675, 0xBB, 0x67, 0x88, 0x64, 0x90, 0xF6, 0x6D, 0x8C);

// The browser's message kinds, sent up the responder chain.
constexpr uint32_t KFBrowserMsgSelectFile = 7777;
constexpr uint32_t KFBrowserMsgSelectFolder = 7778;
constexpr uint32_t KFBrowserMsgGroupSet = 7779;
constexpr uint32_t KFBrowserMsgRelayout = 7780;
constexpr uint32_t KFBrowserMsgFileSelected = 7781;
constexpr uint32_t KFBrowserMsgFolderSelected = 7782;
constexpr uint32_t KFBrowserMsgFilesDropped = 7783;
constexpr uint32_t KFBrowserMsgDroppedBelow = 7784;
constexpr uint32_t KFBrowserMsgDroppedAbove = 7785;
constexpr uint32_t KFBrowserMsgLayoutDone = 7786;
constexpr uint32_t KFBrowserMsgPresetOpened = 7787;
constexpr uint32_t KFBrowserMsgRebuild = 7788;

// The alerts' strings in the browser's string list.
constexpr int32_t KFBrowserStringFileNotValid = 23;
constexpr int32_t KFBrowserStringResaveAll = 25;
constexpr int32_t KFBrowserStringNoLibraries = 29;

class TCommonBrowserPart : public TKFNodePart, public IBrowserEditPart {
public:
    static const char kClassName[];

    TCommonBrowserPart();
    ~TCommonBrowserPart() override;
    static void Create(TKRCountedPtr<TCommonBrowserPart>& out);

    // ---- the browser's own operations
    virtual void RebuildView();
    virtual void LayoutView(bool force);
    virtual bool OpenSelectedFile(bool report);
    virtual void EditSelectedFile();
    virtual void DeleteSelectedFile();
    virtual void DuplicateSelectedFile();
    virtual void RefreshCurrentFolder();
    virtual void RemoveCurrentFolder();
    virtual void AddFolder(bool libraries);
    virtual void WriteFolderDescription();
    virtual void SetSectionsCollapsed(bool collapsed);
    virtual void ResaveFiles(bool all);
    virtual bool HasSections();

    void SelectFile(TBrowserFile* file);
    void SelectFolder(TBrowserFolder* folder);
    void GetSelectedFile(TKRCountedPtr<TBrowserFile>& out) const { out = fSelectedFile; }
    void GetCurrentFolder(TKRCountedPtr<TBrowserFolder>& out) const { out = fCurrentFolder; }
    TBrowserFile* GetSelectedFilePtr() const { return fSelectedFile.Get(); }
    TBrowserFolder* GetCurrentFolderPtr() const { return fCurrentFolder.Get(); }
    TBrowserGroup* GetGroup() const { return fGroup; }
    uint32_t GetGroupKey() const { return fGroupKey; }
    void SetGroup(TBrowserGroup* group);
    void SetGroupByKey(uint32_t key);
    void DropGroupPreviews();
    void ReloadFolder(TBrowserFolder* folder);
    void OpenFileOnDoubleClick();

    // ---- overrides
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    void SetBoundsLocal(const TKRRect& bounds, bool invalidate, bool notify) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    // ---- what the posted actions ask of the part
    void RelayoutBrowser() override { LayoutView(false); }
    void RebuildBrowser() override { RebuildView(); }

protected:
    bool IsLayoutBusy() const { return fLayoutBusy != 0; }
    void SetLayoutBusy(bool busy) { fLayoutBusy = busy; }
    // The alert of a file that is not valid.
    void ReportInvalidFile();
    // The selected file released, 7781 with null sent and the part invalidated.
    void SelectFileQuietly();

private:
    uint8_t fLayoutBusy;
    uint32_t fGroupKey;
    TBrowserGroup* fGroup; // not counted: the database owns its groups
    TKRCountedPtr<TBrowserFile> fSelectedFile;
    TKRCountedPtr<TBrowserFolder> fCurrentFolder;
};
