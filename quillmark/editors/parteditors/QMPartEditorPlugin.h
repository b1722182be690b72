// The property plug-in base. A plug-in is a stacking part of collapsible sections, one
// per level of its class chain, the most general at the top; this level's section,
// "Leaf Part", shows what every part has. A plug-in fills its controls from a part and
// turns them into an undoable change action; it never changes a part itself.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "lists/KFStackingPart.h"

class QMPartChangeAction;
class TKFActionResponder;
class TKFCheckboxPart;
class TKFEditTextPart;
class TKFStaticTextPart;
class TKRString;

// Where the plug-in base and the leaf-part kind raise their errors from.
constexpr const char* QMPartEditorPluginSourcePath =
    "quillmark/editors/parteditors/QMPartEditorPlugin";

// The panel of the leaf-part level: 'Node' 128 of the program's resource data.
constexpr int16_t QMLeafPartPanelID = 128;

// The lines reported for a panel that does not load, a section that cannot be made and
// each control missing from this level's panel.
enum : int32_t {
    QMPluginLineNoPanel = 646,
    QMPluginLineNoSection = 659,
};

// The control of a panel with the ID, of the class T, into out; a control that is
// missing, or of another class, raises KRErrBadParameter at the source and line given.
template <class T>
void QMBindControl(TKFLeafPart* panel, int32_t controlID, const char* source, int32_t line,
                   TKRCountedPtr<T>& out)
{
    T* control = panel ? dynamic_cast<T*>(panel->FindPartByIDPtr(controlID, nullptr)) : nullptr;
    if (!control)
        KRThrow(KRErrBadParameter, source, line);
    out = control;
}

// A check box's value as a byte of 0 or 1.
bool QMIsChecked(TKFCheckboxPart* box);
uint8_t QMCheckedByte(TKFCheckboxPart* box);
// The chosen item's value of a pop-up whose items carry their values as commands, -1
// when none is chosen; setting one that no item carries chooses none.
int32_t QMGetPopupValue(TKFLeafPart* popup);
void QMSetPopupValue(TKFLeafPart* popup, int32_t value, bool notify);

class QMPartEditorPlugin : public TKFStackingPart {
public:
    // Builds the "Leaf Part" section from 'Node' 128, found through the chain of open
    // resource files, and binds its 32 controls; a missing panel, section or control
    // raises KRErrBadParameter (see the .cpp for the lines), with nothing left bound.
    QMPartEditorPlugin();
    ~QMPartEditorPlugin() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    // ---- the plug-in's own, after the stacking part's
    // Every control of every section from the part, each setter notifying.
    virtual void UpdatePanelFromPart(TKFLeafPart* part);
    // A null action becomes a new base change action (command 23100) for the target
    // and the part; then the controls' values go into it as they stand, unchecked.
    // The caller owns the action.
    virtual void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                   QMPartChangeAction*& action);

protected:
    // Adds one section: the 'Node' resource of the id into *panel, made the content of
    // a new collapsible part titled title, appended to the stack. Without an out
    // reference nothing happens.
    void LoadPanel(int16_t panelID, const TKRString& title, TKRCountedPtr<TKFLeafPart>* panel);
    // A derived level's section: its panel loaded under the title, then bind(panel)
    // finds the level's controls. On a failure the stack is closed and the failure
    // goes on out of the constructor.
    template <class Bind> void AddSection(int16_t panelID, const char* title, Bind bind)
    {
        TKRCountedPtr<TKFLeafPart> panel;
        try {
            LoadPanel(panelID, TKRString255(title), &panel);
            bind(panel.Get());
        } catch (...) {
            CloseAfterFailure(panel);
            throw;
        }
    }
    // What a constructor that fails leaves: a panel outside the stack closed, then the
    // sections in it, which hold this part as their parent.
    void CloseAfterFailure(TKRCountedPtr<TKFLeafPart>& panel);

    // The base section's controls that a deeper level shows other values in or
    // rewrites: a window's position and shown flag are its editor's, and its class
    // name follows its docking.
    TKFEditTextPart* GetPositionXControl() const { return fPositionX.Get(); }
    TKFEditTextPart* GetPositionYControl() const { return fPositionY.Get(); }
    TKFCheckboxPart* GetShownControl() const { return fShown.Get(); }
    TKFEditTextPart* GetClassNameControl() const { return fClassName.Get(); }

private:
    void BindControls(TKFLeafPart* panel);
    void ReleaseControls();

    TKRCountedPtr<TKFEditTextPart> fPartID;
    TKRCountedPtr<TKFEditTextPart> fPositionX;
    TKRCountedPtr<TKFEditTextPart> fPositionY;
    TKRCountedPtr<TKFEditTextPart> fSizeX;
    TKRCountedPtr<TKFEditTextPart> fSizeY;
    TKRCountedPtr<TKFEditTextPart> fEnableFamily;
    TKRCountedPtr<TKFEditTextPart> fHelpList;
    TKRCountedPtr<TKFEditTextPart> fHelpIndex;
    TKRCountedPtr<TKFEditTextPart> fTipList;
    TKRCountedPtr<TKFEditTextPart> fTipIndex;
    TKRCountedPtr<TKFEditTextPart> fCursorID;
    TKRCountedPtr<TKFEditTextPart> fClassName;
    TKRCountedPtr<TKFEditTextPart> fExtension;
    TKRCountedPtr<TKFEditTextPart> fContextMenu;
    TKRCountedPtr<TKFEditTextPart> fKeptTokens;
    TKRCountedPtr<TKFEditTextPart> fWebLink;
    TKRCountedPtr<TKFStaticTextPart> fRealClassName;
    TKRCountedPtr<TKFCheckboxPart> fSendsEnable;
    TKRCountedPtr<TKFCheckboxPart> fReceivesEnable;
    TKRCountedPtr<TKFCheckboxPart> fStickTop;
    TKRCountedPtr<TKFCheckboxPart> fStickLeft;
    TKRCountedPtr<TKFCheckboxPart> fStickRight;
    TKRCountedPtr<TKFCheckboxPart> fStickBottom;
    TKRCountedPtr<TKFCheckboxPart> fEnabled;
    TKRCountedPtr<TKFCheckboxPart> fShown;
    TKRCountedPtr<TKFCheckboxPart> fClips;
    TKRCountedPtr<TKFCheckboxPart> fEmbossed;
    TKRCountedPtr<TKFCheckboxPart> fErases;
    TKRCountedPtr<TKFCheckboxPart> fTargetable;
    TKRCountedPtr<TKFCheckboxPart> fInvalidatesWhole;
    TKRCountedPtr<TKFCheckboxPart> fSwapsOrientation;
    TKRCountedPtr<TKFCheckboxPart> fGroup;
};
