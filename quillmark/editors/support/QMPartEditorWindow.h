// The property drawer: the one drawer of the program that shows the property plug-in of
// one part of one visual editor window. It fills the panel from the part, turns the panel
// into a change action when the user applies it and posts that to the window, which
// performs it; it never changes a part itself.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "windows/KFDrawerPart.h"

class QMPartEditorPlugin;
class TKFCheckboxPart;
class TKFStaticTextPart;
class TQMWindowPartEditorInterface;

// Where the drawer's errors are raised from, and the lines they name.
constexpr const char* QMPartEditorWindowSourcePath = "quillmark/editors/support/QMPartEditorWindow";
enum : int32_t {
    QMPartEditorWindowLineInterface = 115,
    QMPartEditorWindowLineName = 117,
    QMPartEditorWindowLineInfo = 119,
    QMPartEditorWindowLineAutoApply = 121,
};

// Its resource, layout and controls.
constexpr int16_t QMPartEditorWindowID = 12004;
enum : uint32_t {
    QMPartEditorLayoutID = 0x50726F70,    // 'Prop'
    QMPartEditorInterfaceID = 0x496E744C, // 'IntL'
    QMPartEditorNameID = 0x504E616D,      // 'PNam'
    QMPartEditorInfoID = 0x50496E66,      // 'PInf'
    QMPartEditorAutoApplyID = 0x4141706C, // 'AApl'
    QMPartEditorApplyID = 0x41707049,     // 'AppI'
    QMPartEditorRevertID = 0x52767249,    // 'RvrI'
    QMPartEditorFontsID = 0x666E7442,     // 'fntB'
};

// Messages the drawer answers: the window it serves (data: TQMWindowPartEditorInterface**),
// and a text style for that window, passed on.
enum : uint32_t {
    QMPartEditorMessageTarget = 20016,
    QMPartEditorMessageTextStyle = 23241,
};
// The deferred close of a panel the drawer no longer shows.
constexpr int32_t QMClosePanelCommand = 31011;
// The editor window's command that opens the font palette on its selection.
constexpr int32_t QMPartEditorFontsCommand = 22002;

class TQMPartEditorWindow : public TKFDrawerPart {
public:
    static const char kClassName[];
    TQMPartEditorWindow();
    ~TQMPartEditorWindow() override;
    static void Create(TKRCountedPtr<TQMPartEditorWindow>& out);
    const char* GetClassName() override;

    // The drawer's, then 'IntL', 'PNam', 'PInf' and 'AApl' (a missing one raises
    // KRErrBadParameter); the box shows the auto-apply flag.
    void ReadSubParts(TKRiostream& stream) override;
    using TKFDrawerPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // The part's plug-in, the part belonging to the window; the same part for the same
    // window only fills the panel again. A part whose kind makes no plug-in empties it.
    virtual void ShowPart(TKFLeafPart* part, TQMWindowPartEditorInterface* window);
    // The panel filled again from the shown part.
    virtual void RefreshPanel();
    // Nothing shown; the old panel is closed once the current event is over.
    virtual void Clear();
    // Empties the drawer when it serves the window.
    virtual void ForgetTarget(TQMWindowPartEditorInterface* window);

    TQMWindowPartEditorInterface* GetTargetWindow() const { return fTarget.Get(); }
    QMPartEditorPlugin* GetPlugin() const { return fPlugin.Get(); }
    TKFLeafPart* GetShownPart() const { return fPart.Get(); }
    bool AutoApplies() const { return fAutoApply != 0; }

private:
    void FillPanel();
    void Apply();

    uint8_t fUpdating = 0;
    uint8_t fAutoApply = 0;
    TKRCountedPtr<TKFLeafPart> fInterface;
    TKRCountedPtr<TKFStaticTextPart> fPartName;
    TKRCountedPtr<TKFStaticTextPart> fPartInfo;
    TKRCountedPtr<TKFCheckboxPart> fAutoApplyBox;
    TKRCountedPtr<QMPartEditorPlugin> fPlugin;
    TKRCountedPtr<TKFLeafPart> fPart;
    TKRCountedPtr<TQMWindowPartEditorInterface> fTarget;
};

// The drawer, made from the program's resource on first use and shown; null when it
// cannot be made.
TQMPartEditorWindow* QMOpenPropertyDrawer();
// The part in the drawer, which opens when it is not shown.
void QMShowPartInDrawer(TKFLeafPart* part, TQMWindowPartEditorInterface* window);
