// The top of a browser window: one tab per group of the database, each holding a browser
// view of that group, the preview-layout check box, the view-kind popup and the count of
// the current folder's files. It takes the browser's menu commands and hands each to the
// view of the current tab.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "parts/KFNodePart.h"

class IKFTabPart;
class TBrowserFolder;
class TCommonBrowserPart;

// {B51451A4-1AD9-4809-822B-825DF6D4018D}
constexpr KRInterfaceId IID_IBrowserContentPart =
    KRMakeInterfaceId(0xB51451A4, 0x1AD9, 0x4809, 0x82, 0x2B, 0x82, 0x5B, 0xD6, 0xF4, 0x01, 0x8D);

// The children it finds by id.
constexpr int32_t KFBrowserTabsPartID = 0x54414253;   // 'TABS'
constexpr int32_t KFBrowserLayoutBoxID = 0x444D6F64;  // 'DMod'
constexpr int32_t KFBrowserViewKindID = 0x54797065;   // 'Type'
constexpr int32_t KFBrowserSquareOnlyID = 0x42525342; // 'BRSB'
constexpr int32_t KFBrowserCountPartID = 0x4E756D62;  // 'Numb'

// The part tree of one tab's view in the wide layout.
constexpr int16_t KFBrowserWideViewNode = 7912;

// The browser's menu commands.
enum : int32_t {
    KFBrowserCmdEditFile = 7777,
    KFBrowserCmdDeleteFile = 7778,
    KFBrowserCmdDuplicateFile = 7779,
    KFBrowserCmdAddFolder = 7780,
    KFBrowserCmdRemoveFolder = 7781,
    KFBrowserCmdRefreshFolder = 7782,
    KFBrowserCmdWriteDescription = 7784,
    KFBrowserCmdCollapseAll = 7785,
    KFBrowserCmdExpandAll = 7786,
    KFBrowserCmdResaveFolder = 7787,
    KFBrowserCmdResaveAll = 7788,
    KFBrowserCmdAddLibraries = 7789,
};

class TBrowserContentPart : public TKFNodePart {
public:
    static const char kClassName[];

    TBrowserContentPart();
    ~TBrowserContentPart() override;
    static void Create(TKRCountedPtr<TBrowserContentPart>& out);

    // Not counted; a missing tab part raises.
    IKFTabPart* GetTabPart();
    // The view of the current tab, not counted; none raises.
    TCommonBrowserPart* GetCurrentBrowserPart();
    void BuildTabs();
    void ClearTabs();
    // The folder's file count, or nothing without a folder.
    void UpdateItemCount(TBrowserFolder* folder);
    const TKRCountedPtrArray<TCommonBrowserPart>& GetBrowserParts() const { return fBrowserParts; }

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;
    void DetachFromWindow() override;

private:
    // A new view for one tab, as the database's layout asks.
    void MakeBrowserPart(TKRCountedPtr<TCommonBrowserPart>& out);

    TKRCountedPtrArray<TCommonBrowserPart> fBrowserParts;
};
