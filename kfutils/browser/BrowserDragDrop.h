// What travels with a browser drag (a file out of a grid, a section by its header) and
// the drop handlers a grid or a section offers while a drag is over it.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "parts/KFDragDrop.h"
#include "parts/KFDropArea.h"

class IBrowserFolderTarget;
class TBrowserFile;
class TBrowserFolder;
class TBrowserFolderGrid;

// The flavour of a dragged section: its folder.
constexpr uint32_t KFBrowserSectionFlavor = 0x42435061; // 'BCPa'

// {3C8E0F4A-5B21-4E7D-9A63-1F2B7C4D8E90}
constexpr KRInterfaceId IID_IBrowserFileDropHandler =
    KRMakeInterfaceId(0x3C8E0F4A, 0x5B21, 0x4E7D, 0x9A, 0x63, 0x1F, 0x2B, 0x7C, 0x4D, 0x8E, 0x90);

class TBrowserFileDragImage : public TKFDropCandidate {
public:
    TBrowserFileDragImage(TBrowserFile* file, TBrowserFolderGrid* grid);
    ~TBrowserFileDragImage() override;
    static void Create(TBrowserFile* file, TBrowserFolderGrid* grid,
                       TKRCountedPtr<TBrowserFileDragImage>& out);

    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;
    void DragEnded(bool dropped) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    TBrowserFile* GetFile() const { return fFile.Get(); }

private:
    TKRCountedPtr<TBrowserFile> fFile;
    TKRCountedPtr<IKRUnknown> fAnswer; // the data last handed out, kept while dragged
};

class TBrowserSectionDragImage : public TKFDropCandidate {
public:
    explicit TBrowserSectionDragImage(TBrowserFolder* folder);
    ~TBrowserSectionDragImage() override;
    static void Create(TBrowserFolder* folder, TKRCountedPtr<TBrowserSectionDragImage>& out);

    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    TBrowserFolder* GetFolder() const { return fFolder.Get(); }

private:
    TKRCountedPtr<TBrowserFolder> fFolder;
};

class TBrowserFileDropHandler : public TKFDropArea {
public:
    TBrowserFileDropHandler(TKFLeafPart* part, IBrowserFolderTarget* target);
    ~TBrowserFileDropHandler() override;
    static void Create(TKFLeafPart* part, IBrowserFolderTarget* target,
                       TKRCountedPtr<TBrowserFileDropHandler>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    void DropAreaHighlight(bool on) override;
    bool HasSameOwner(TKFDropArea* other) override;
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;
    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    // The flavour of the offered ones the folder's family takes.
    bool AcceptsFlavors(const TKRArray<uint32_t>& flavors, uint32_t& out);
    IBrowserFolderTarget* GetTarget() const { return fTarget; }

private:
    TKRCountedPtr<TKFLeafPart> fPart;
    IBrowserFolderTarget* fTarget; // the part's own
};
