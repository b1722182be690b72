// The browser's main view of one group: a column of folder sections, the group's first
// folder on top, each holding the grid of its folder's files. Its height follows its
// sections.
#pragma once

#include "browser/CommonBrowserPart.h"

// {1BBE2812-2765-4413-81FE-5BD116FE490C}
constexpr KRInterfaceId IID_IBrowserPart =
    KRMakeInterfaceId(0x1BBE2812, 0x2765, 0x4413, 0x81, 0xFE, 0x5B, 0xD1, 0x16, 0xFE, 0x49, 0x0C);

// The grid's part id inside its section.
constexpr int32_t KFBrowserGridPartID = 0x466F6C64; // 'Fold'
// A new section's width.
constexpr int32_t KFBrowserSectionWidth = 400;

class TBrowserPart : public TCommonBrowserPart {
public:
    static const char kClassName[];

    TBrowserPart();
    ~TBrowserPart() override;
    static void Create(TKRCountedPtr<TBrowserPart>& out);

    void RebuildView() override;
    void LayoutView(bool force) override;
    void SetSectionsCollapsed(bool collapsed) override;
    bool HasSections() override { return true; }
    // The folder before or after the target in the group's list; nothing for a folder of
    // another group or the target itself.
    void MoveFolder(TBrowserFolder* folder, TBrowserFolder* target, bool before);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    using TCommonBrowserPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
};
