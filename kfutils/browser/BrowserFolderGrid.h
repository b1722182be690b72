// The leaf part that shows a folder's files as a grid of cells: selection, opening and
// the keys go to its owner, the browser part; previews load in a cooperative thread.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "parts/KFLeafPart.h"

class IKFDropCandidate;
class TBrowserFile;
class TBrowserFolder;
class TCommonBrowserPart;

// What a drop handler asks of the part that shows a folder: a grid or a section.
class IBrowserFolderTarget {
public:
    virtual TBrowserFolder* GetFolder() = 0;
    virtual void SetDropHighlight(bool on) = 0;
    // The folder takes what was dropped; message 7783 tells the browser part.
    virtual bool DropFiles(IKFDropCandidate* drag, uint32_t flavor, int32_t mode) = 0;

protected:
    ~IBrowserFolderTarget() = default;
};

// Where the grid sits: in a folder section, in a preset part, in the preset dialog.
constexpr int32_t KFBrowserGridInSection = 0;
constexpr int32_t KFBrowserGridInPresetPart = 1;
constexpr int32_t KFBrowserGridInPresetDialog = 2;

// The loading thread's stack and slice.
constexpr int32_t KFBrowserLoadingStackSize = 0x20000;
constexpr uint32_t KFBrowserLoadingSlice = 15;

class TBrowserFolderGrid : public TKFLeafPart {
public:
    TBrowserFolderGrid(TBrowserFolder* folder, TCommonBrowserPart* owner);
    ~TBrowserFolderGrid() override;
    static void Create(TBrowserFolder* folder, TCommonBrowserPart* owner,
                       TKRCountedPtr<TBrowserFolderGrid>& out);

    void CellSize(TKRPoint& out);
    void SetColumns(int32_t count, bool force);
    void SetFolder(TBrowserFolder* folder, bool releasePrevious);
    void StartLoading();
    void StopLoading();

    IBrowserFolderTarget* GetFolderTarget() { return &fTarget; }
    TBrowserFolder* GetFolder() const { return fFolder.Get(); }
    TCommonBrowserPart* GetOwner() const { return fOwner.Get(); }
    int32_t GetColumns() const { return fColumns; }
    bool IsSuspended() const { return fSuspended != 0; }
    void SetSuspended(bool suspended) { fSuspended = suspended; }
    bool IsDraggable() const { return fDraggable != 0; }
    void SetDraggable(bool draggable) { fDraggable = draggable; }
    int32_t GetMode() const { return fMode; }
    void SetMode(int32_t mode) { fMode = mode; }
    uint32_t GetThreadId() const { return fThreadId; }
    bool HasDropHighlight() const { return fDropHighlight != 0; }
    bool AcceptsDrops() const { return fAcceptsDrops != 0; }
    void SetAcceptsDrops(bool accepts) { fAcceptsDrops = accepts; }

    // The file under a local point; null off the cells.
    TBrowserFile* FileAt(const TKRPoint& localPoint);

    // ---- overrides
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    bool ShowHelp(TKRString& text, TKRPoint& tipLocation, const TKRPoint& localPoint) override;
    void Disconnect() override;
    // A file drop handler on the grid when its folder takes one of the drag's flavours.
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;

private:
    class FolderTarget : public IBrowserFolderTarget {
    public:
        explicit FolderTarget(TBrowserFolderGrid* grid) : fGrid(grid) {}
        TBrowserFolder* GetFolder() override;
        void SetDropHighlight(bool on) override;
        bool DropFiles(IKFDropCandidate* drag, uint32_t flavor, int32_t mode) override;

    private:
        TBrowserFolderGrid* fGrid;
    };

    static void LoadPreviews(uint32_t id, void* parameter);
    int32_t PreviewLayout() const;
    int32_t ViewKind() const;
    void KillLoading();

    FolderTarget fTarget;
    int32_t fColumns;
    TKRCountedPtr<TBrowserFolder> fFolder;
    TKRCountedPtr<TCommonBrowserPart> fOwner;
    uint8_t fSuspended;
    uint8_t fDraggable;
    int32_t fMode;
    uint32_t fThreadId;
    uint8_t fDropHighlight;
    uint8_t fAcceptsDrops;
};
