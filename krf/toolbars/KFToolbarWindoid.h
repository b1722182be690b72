// The toolbar panel: a floating shared windoid that holds exactly one toolbar (its
// 'tool' child), sizes itself to it and keeps its horizontal or vertical layout in the
// family's record and in the preferences. Tool groups and dock areas use it.
#pragma once

#include <cstdint>

#include "core/KFCode.h"
#include "toolbars/KFToolbarPart.h"
#include "windows/KFWindoidPart.h"

// Answered by a toolbar panel with itself.
// {AA3EE7B1-C47E-4874-8950-E04F4B7489CE}
extern const KRInterfaceId g_KFToolbarWindoidInterfaceID;

constexpr int32_t KFToolbarWindoidLineNoContent = 3943;
// The framework's toolbar panel.
constexpr int16_t KFToolbarPanelWindID = 5001;
// The part id of the panel's toolbar.
constexpr int32_t KFToolbarPanelToolbarID = static_cast<int32_t>(KFCode("tool"));
// The panel's normal background.
constexpr uint16_t KFToolbarPanelBackgroundID = 10044;
// The corner square of the content that a drag keeps inside the allowed area.
constexpr int32_t KFToolbarPanelDragMargin = 30;

class TKFToolbarWindoidPart : public TKFSharedWindoidPart, public IKFToolbarHolder {
public:
    static const char kClassName[];

    // A floating panel of family 0, without toolbar.
    TKFToolbarWindoidPart();
    // Lets go of its toolbar, which must not call back into a panel that is gone.
    ~TKFToolbarWindoidPart() override;
    static void Create(TKRCountedPtr<TKFToolbarWindoidPart>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;

    // A panel built in code: no title bar, side bar or frame, a shadow, the panel's
    // background and a new toolbar of one row, active as asked.
    void SetUpToolbar(bool setupFlag, bool active);
    // The content exactly as large as the toolbar; raises without content.
    void FitToToolbar() override;

    TKFToolbarPart* GetToolbar() const { return fToolbar.Get(); }
    int16_t GetToolbarResourceID() const { return fToolbarResourceID; }
    void SetToolbarResourceID(int16_t id) { fToolbarResourceID = id; }
    bool GetSetupFlag() const { return fSetupFlag != 0; }

    // ---- overrides
    // Binds the 'tool' child and fills it from the panel's 'TBAR' record.
    void ReadSubParts(TKRiostream& stream) override;
    // The windoid's constraint, then a 30 by 30 corner square of the content kept in.
    void ConstrainDragRect(TKRRect& rect, const TKRRect& allowed, bool flag) override;
    // The class byte is whether the toolbar lies in one row.
    void SaveSharedState(TKFSharedWindoidState& record) override;
    void RestoreSharedState(const TKFSharedWindoidState& record) override;
    // Shown or hidden as a shared windoid, then fitted to the toolbar.
    void Show(bool show, bool activate) override;
    // The toolbar lets go of the panel.
    void Disconnect() override;

    // ---- stream tokens: 'TBAR' (written when not 0); 'Glob', 'HorL', 'TlRc' act on the
    // toolbar. Read before there is one, they are kept and written back as they were.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    // ---- preference tokens: 'HorL' after the windoid's own, only with a toolbar
    void ReadPrefToken(uint32_t key, TKRiostream& stream) override;
    void WritePrefTokens(TKRiostream& stream) override;

private:
    // The toolbar the panel shows; it calls back after each layout.
    void BindToolbar(TKFToolbarPart* toolbar);
    // Appends the value the writer gives for the entry to the leaf part's kept tokens.
    template <class Write> void KeepToken(uint32_t key, Write write);

    TKRCountedPtr<TKFToolbarPart> fToolbar;
    uint8_t fSetupFlag;
    int16_t fToolbarResourceID;
};

// A toolbar panel from 'Wind' 5001 around the 'TBAR' record: the toolbar at the scale
// (its second image factor) in the columns, the panel in the family (0 shares nothing);
// in the editor's build the panel is named after the toolbar's title. Raises when there
// is no 'Wind' 5001 or it is no toolbar panel. What out held is released first.
void KFCreateToolbarWindoid(TKRCountedPtr<TKFToolbarWindoidPart>& out, int16_t recordID,
                            int32_t columns, uint32_t family, float scale);
