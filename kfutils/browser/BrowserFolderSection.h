// One folder of a browser part: a collapsible section whose content is the folder's
// grid. It offers the drop handlers while a drag is over it, shows where a dragged
// section would land, and starts a section drag from its header.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "browser/BrowserDragDrop.h"
#include "browser/BrowserFolderGrid.h"
#include "lists/KFCollapsiblePart.h"

// Where a dragged section would land: nowhere, above this one, below it.
constexpr int32_t KFBrowserNoInsertion = 0;
constexpr int32_t KFBrowserInsertAbove = 1;
constexpr int32_t KFBrowserInsertBelow = 2;
// The height of the band that marks the landing place.
constexpr int32_t KFBrowserInsertionBand = 4;

// {7D14A2B6-8C3E-4F50-B1A7-2E9C5D3F6A81}
constexpr KRInterfaceId IID_IBrowserSectionDropHandler =
    KRMakeInterfaceId(0x7D14A2B6, 0x8C3E, 0x4F50, 0xB1, 0xA7, 0x2E, 0x9C, 0x5D, 0x3F, 0x6A, 0x81);

class TBrowserFolderSection : public TKFCollapsiblePart {
public:
    TBrowserFolderSection();
    ~TBrowserFolderSection() override;
    static void Create(TKRCountedPtr<TBrowserFolderSection>& out);

    IBrowserFolderTarget* GetFolderTarget() { return &fTarget; }
    TBrowserFolderGrid* GetGrid() const;
    TBrowserFolder* GetFolder() const;
    bool IsHovered() const { return fHover != 0; }
    int32_t GetInsertionMark() const { return fInsertionMark; }
    void SetInsertionMark(int32_t mark);

    // ---- overrides
    void SetContentPart(IKFPart* part) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void ShowCollapsedParts() override;
    void ShowExpandedParts() override;
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;

private:
    class FolderTarget : public IBrowserFolderTarget {
    public:
        explicit FolderTarget(TBrowserFolderSection* section) : fSection(section) {}
        TBrowserFolder* GetFolder() override { return fSection->GetFolder(); }
        void SetDropHighlight(bool on) override;
        bool DropFiles(IKFDropCandidate* drag, uint32_t flavor, int32_t mode) override;

    private:
        TBrowserFolderSection* fSection;
    };

    FolderTarget fTarget;
    uint8_t fHover;
    int32_t fInsertionMark;
};

class TBrowserSectionDropHandler : public TKFDropArea {
public:
    TBrowserSectionDropHandler(TBrowserFolderSection* section, bool upperHalf);
    ~TBrowserSectionDropHandler() override;
    static void Create(TBrowserFolderSection* section, bool upperHalf,
                       TKRCountedPtr<TBrowserSectionDropHandler>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    void DropAreaHighlight(bool on) override;
    bool HasSameOwner(TKFDropArea* other) override;
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;
    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    bool AcceptsFlavors(const TKRArray<uint32_t>& flavors, uint32_t& out);
    TBrowserFolderSection* GetSection() const { return fSection.Get(); }
    bool IsUpperHalf() const { return fUpperHalf != 0; }

private:
    TKRCountedPtr<TBrowserFolderSection> fSection;
    uint8_t fUpperHalf;
};
