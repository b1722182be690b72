// The browser's second view of a group: a list of its folders, the grid of the chosen
// folder in a scroller, and the selected file's large preview with its name and comment.
// The preset dialog holds one; outside a dialog it can stand in a tab of the browser.
#pragma once

#include <cstdint>

#include "browser/BrowserFolder.h"
#include "browser/CommonBrowserPart.h"

class TBrowserFolderGrid;
class TKFHierarchicalListPart;

// {9B42AB81-2A0E-4CB4-AE09-CB017E1E3F75}
constexpr KRInterfaceId IID_IPresetPart =
    KRMakeInterfaceId(0x9B42AB81, 0x2A0E, 0x4CB4, 0xAE, 0x09, 0xCB, 0x01, 0x7E, 0x1E, 0x3F, 0x75);

// Where the preset part's and its dialogs' errors are raised from.
constexpr const char* KFPresetPartSourcePath = "kfutils/browser/PresetPart";

// The children it finds by id.
constexpr int32_t KFPresetListID = 0x484C7374;     // 'HLst'
constexpr int32_t KFPresetScrollerID = 0x53507232; // 'SPr2'
constexpr int32_t KFPresetScrollID = 0x56536332;   // 'VSc2'
constexpr int32_t KFPresetTitleID = 0x5469746C;    // 'Titl'
constexpr int32_t KFPresetInfoID = 0x496E666F;     // 'Info'

// The alert of a dialog's group without folders.
constexpr int32_t KFBrowserStringNoFolders = 22;
// The title's size.
constexpr uint16_t KFPresetTitleSize = 16;

class TPresetPart : public TCommonBrowserPart {
public:
    static const char kClassName[];

    TPresetPart();
    ~TPresetPart() override;
    static void Create(TKRCountedPtr<TPresetPart>& out);

    void ShowFileTexts(TBrowserFile* file);
    // The selection let go of, as its dialog does when it opens in a remembered folder.
    void ReleaseSelectedFile() { SelectFileQuietly(); }
    void ShowSelectedFolder();
    bool IsInDialog() const { return fInDialog != 0; }
    void SetInDialog(bool inDialog) { fInDialog = inDialog; }
    TBrowserFolderGrid* GetGrid() const { return fGrid.Get(); }
    TKFHierarchicalListPart* GetList() const { return fList.Get(); }
    // The list's row of the folder; none when it has none.
    uint32_t RowOf(TBrowserFolder* folder) const;

    // The large preview's box in the part, for the layout; empty for a layout it has none
    // for or without a title part.
    TKRRect PreviewBox(int32_t layout);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;
    void ReadSubParts(TKRiostream& stream) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void RebuildView() override;
    void LayoutView(bool force) override;
    bool OpenSelectedFile(bool report) override;
    using TCommonBrowserPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

private:
    // The folder of the list's first selected row; null without a selection.
    TBrowserFolder* SelectedRowFolder(uint32_t& row);
    void DropGrid();

    TKRCountedPtr<TKFHierarchicalListPart> fList;
    TKRCountedPtr<TBrowserFolderGrid> fGrid;
    TKRCountedPtr<TKFLeafPart> fTitle;
    TKRCountedPtr<TKFLeafPart> fInfo;
    TBrowserFolder* fLastFolder; // only compared, never followed
    uint8_t fInDialog;
    uint8_t fShowing;
    // The rows the folders made and the folder of each.
    TBrowserTreeContext fRows;
};
