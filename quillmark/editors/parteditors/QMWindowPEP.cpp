/*
 * Edits a windoid's window settings through a panel whose controls also stand for two values kept
 * by the window-part editor: the saved root position and the shown flag. UpdatePanelFromPart loads
 * windoid and editor into the controls, HandleMessage keeps dependent controls in step, and
 * BuildChangeAction gathers everything into an action. ExchangeLevels then swaps the action's
 * values with the windoid's and the editor's, so the same action works in both directions. The
 * four frame image ids share one field and are held in fImageIDs between messages.
 */
#include "editors/parteditors/QMWindowPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFLayerPart.h"
#include "windows/KFWindoidPart.h"

namespace {

// FollowDocking compares the class-name field with these two names and writes one of them in place
// of the other.
constexpr const char* kWindoidClass = "TKFWindoidPart";
constexpr const char* kDrawerClass = "TKFDrawerPart";

// The enabled byte alone: no redraw, no notice to the children.
void SetEnabledQuietly(TKFLeafPart* part, bool enabled) { part->GetPartInfo().enabled = enabled; }
bool IsEnabledHere(TKFLeafPart* part) { return part->GetPartInfo().enabled != 0; }

// The item stays -1 when the pop-up delivers no value. Callers rely on that: BuildChangeAction
// raises an error for it and ChosenImage falls back to 0.
int32_t ItemOf(TKFLeafPart* popup)
{
    int32_t item = -1;
    popup->GetValue(&item, KFValueTypeInt32);
    return item;
}

void SetItem(TKFLeafPart* popup, int32_t item, bool notify)
{
    popup->SetValue(&item, KFValueTypeInt32, true, notify);
}

template <class T> void Swap(T& a, T& b)
{
    const T old = a;
    a = b;
    b = old;
}

} // namespace

// The result is cleared first, so a null responder, or a chain in which nobody answers, leaves it
// null. Callers must test it before use.
void QMAskForEditor(TKFResponder* responder, TKRCountedPtr<TQMWindowPartEditorInterface>& out)
{
    out = nullptr;
    if (!responder)
        return;
    // The drawer writes a plain pointer into the out reference.
    TQMWindowPartEditorInterface* answer = nullptr;
    KFPassMessageToNext(responder, QMWhichEditorMessage, responder,
                        reinterpret_cast<intptr_t>(&answer));
    out = answer;
}

// Kinds without a case, the none kind included, get four zero flags. A dialog gets title bar,
// frame and shadow, a menu only the shadow; no kind starts with a side bar.
QMFrameFlags QMDefaultFrameFlags(int32_t kind)
{
    QMFrameFlags flags;
    switch (kind) {
    case KFWindoidKindDocument:
    case KFWindoidKindFloating:
        flags.titleBar = 1;
        flags.shadow = 1;
        break;
    case KFWindoidKindDialog:
        flags.titleBar = 1;
        flags.frame = 1;
        flags.shadow = 1;
        break;
    case KFWindoidKindMenu:
        flags.shadow = 1;
        break;
    default:
        break;
    }
    return flags;
}

// ---- the action

QMWindowChangeAction::QMWindowChangeAction(int32_t command, TKFActionResponder* target,
                                           TKFLeafPart* part)
    : QMNodeChangeAction(command, target, part)
{
}

// Each setting is read, replaced and stored back in the action, so calling this again undoes it.
// The base exchange runs even when the part is not a windoid.
void QMWindowChangeAction::ExchangeLevels()
{
    // New adornments and images fit the windoid around its content again, which moves
    // it; it stays where the base level put it.
    TKRPoint place;
    GetPart()->GetPosition(place);
    QMNodeChangeAction::ExchangeLevels();
    auto* windoid = dynamic_cast<TKFWindoidPart*>(GetPart());
    if (!windoid)
        return;
    QMWindowValues& v = fWindow;
    // Has to be a copy, because SetWindowInfo replaces the information it was read from.
    const TKRWindowInfo oldInfo = windoid->GetWindowInfo();
    windoid->SetWindowInfo(v.info);
    v.info = oldInfo;

    // Only a windoid in a desktop layer changes layers: the edited one lives in its
    // editor's window, which it must not leave.
    const int32_t oldKind = windoid->GetKind();
    if (dynamic_cast<TKFLayerPart*>(windoid->GetParentLeafPtr())) {
        windoid->SetKind(v.kind);
        windoid->RefreshKind();
    } else {
        windoid->SetKindInPlace(v.kind);
    }
    v.kind = oldKind;

    const TKRString255 oldName(windoid->GetName());
    windoid->SetName(v.name);
    v.name = oldName;

    // Array index i is option i + 1, in the order of fSides: index 2, bound to 'DBtm', is option
    // 3.
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t old = windoid->HasOption(i + 1) ? 1 : 0;
        if (v.dockOptions[i])
            windoid->SetOption(i + 1);
        else
            windoid->ClearOption(i + 1);
        v.dockOptions[i] = old;
    }

    const uint8_t oldHasMenuBar = windoid->HasMenuBar() ? 1 : 0;
    windoid->SetHasMenuBar(v.hasMenuBar != 0);
    v.hasMenuBar = oldHasMenuBar;
    const int16_t oldMenuBarID = windoid->GetMenuBarID();
    windoid->SetMenuBarID(v.menuBarID);
    v.menuBarID = oldMenuBarID;
    const uint8_t oldHides = windoid->HidesOnClose() ? 1 : 0;
    windoid->SetHidesOnClose(v.hidesOnClose != 0);
    v.hidesOnClose = oldHides;

    // Read as a set before the first setter runs, so one setter's effect on another flag cannot
    // slip into the saved values. They are applied after the kind, which gives the action's flags
    // the last word over anything the kind change did to them.
    QMFrameFlags old;
    old.titleBar = windoid->HasTitleBar() ? 1 : 0;
    old.sideBar = windoid->HasSideBar() ? 1 : 0;
    old.frame = windoid->HasFrame() ? 1 : 0;
    old.shadow = windoid->HasShadow() ? 1 : 0;
    windoid->SetHasTitleBar(v.frameFlags.titleBar != 0);
    windoid->SetHasSideBar(v.frameFlags.sideBar != 0);
    windoid->SetHasFrame(v.frameFlags.frame != 0);
    windoid->SetShadowed(v.frameFlags.shadow != 0);
    v.frameFlags = old;

    // The id is exchanged whether or not the flag is set, so an id entered while the flag is clear
    // is kept.
    const uint8_t oldHasResponder = windoid->HasFirstResponderID() ? 1 : 0;
    windoid->SetHasFirstResponderID(v.hasFirstResponder != 0);
    v.hasFirstResponder = oldHasResponder;
    const uint32_t oldResponder = windoid->GetFirstResponderID();
    windoid->SetFirstResponderID(v.firstResponderID);
    v.firstResponderID = oldResponder;

    // This flag itself is not exchanged. Undo therefore takes the same branch as the first run,
    // and the image ids are swapped both times or not at all.
    if (v.appliesFrameImages) {
        for (int32_t state = 0; state < 4; ++state) {
            const uint16_t oldID = windoid->GetBackgroundID(state);
            windoid->SetBackgroundID(state, v.frameImageIDs[state]);
            v.frameImageIDs[state] = oldID;
        }
    }

    // Compared with the position read before the base exchange, and put back only if something
    // moved the windoid.
    TKRPoint moved;
    windoid->GetPosition(moved);
    if (moved != place)
        windoid->SetPosition(place, true, false);

    // With no editor found when the action was built, the windoid's settings are still exchanged
    // and only this step is dropped.
    if (TQMWindowPartEditorInterface* editor = v.editor.Get()) {
        const TKRPoint oldPosition = editor->GetSavedRootPosition();
        const uint8_t oldShown = editor->GetSavedRootShown() ? 1 : 0;
        editor->SetSavedRootPosition(v.editorPosition);
        editor->SetSavedRootShown(v.editorShown != 0);
        v.editorPosition = oldPosition;
        v.editorShown = oldShown;
    }
}

// ---- the plug-in

QMWindowPEP::QMWindowPEP()
{
    AddSection(QMWindowPanelID, QMWindowName, [this](TKFLeafPart* panel) {
        const char* source = QMWindowPEPSourcePath;
        QMBindControl(panel, KFCode("WndK"), source, 182, fKind);
        QMBindControl(panel, KFCode("WImT"), source, 185, fImageChoice);
        QMBindControl(panel, KFCode("WTtl"), source, 188, fName);
        QMBindControl(panel, KFCode("MbID"), source, 191, fMenuBarID);
        QMBindControl(panel, KFCode("FRsp"), source, 194, fFirstResponderID);
        QMBindControl(panel, KFCode("WImg"), source, 197, fImageID);
        QMBindControl(panel, KFCode("GAwy"), source, 200, fCloses);
        QMBindControl(panel, KFCode("ClkS"), source, 203, fClickS);
        QMBindControl(panel, KFCode("Rsiz"), source, 206, fResizable);
        QMBindControl(panel, KFCode("IVis"), source, 209, fInitiallyVisible);
        QMBindControl(panel, KFCode("DLoc"), source, 212, fDocks);
        // The order of these four is fixed: fSides[i] stands for dock option i + 1 when the panel
        // is loaded and when the action is built. Swapping two bindings would swap the sides.
        QMBindControl(panel, KFCode("DTop"), source, 215, fSides[0]);
        QMBindControl(panel, KFCode("DLft"), source, 218, fSides[1]);
        QMBindControl(panel, KFCode("DBtm"), source, 221, fSides[2]);
        QMBindControl(panel, KFCode("DRgt"), source, 224, fSides[3]);
        QMBindControl(panel, KFCode("HTtl"), source, 227, fTitleBar);
        QMBindControl(panel, KFCode("HSBr"), source, 230, fSideBar);
        QMBindControl(panel, KFCode("HFrm"), source, 233, fFrame);
        QMBindControl(panel, KFCode("HShd"), source, 236, fShadow);
        QMBindControl(panel, KFCode("HasM"), source, 239, fHasMenuBar);
        QMBindControl(panel, KFCode("HRsp"), source, 242, fHasFirstResponder);
        QMBindControl(panel, KFCode("HCls"), source, 245, fHidesOnClose);
        QMBindControl(panel, KFCode("Wiod"), source, 248, fAppliesImages);
        QMBindControl(panel, KFCode("MinW"), source, 251, fMinWidth);
        QMBindControl(panel, KFCode("MaxW"), source, 254, fMaxWidth);
        QMBindControl(panel, KFCode("MinH"), source, 257, fMinHeight);
        QMBindControl(panel, KFCode("MaxH"), source, 260, fMaxHeight);
    });
}

QMWindowPEP::~QMWindowPEP() {}

void QMWindowPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMWindowPEP);
}

void QMWindowPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    // The base class goes first, because the editor's saved position and shown flag must replace
    // what it put into those shared controls.
    QMNodePEP::UpdatePanelFromPart(part);
    auto* windoid = dynamic_cast<TKFWindoidPart*>(part);
    if (!windoid)
        return;
    TKRCountedPtr<TQMWindowPartEditorInterface> editor;
    QMAskForEditor(this, editor);

    const int32_t kind = windoid->GetKind();
    if (kind < KFWindoidKindNone || kind > KFWindoidKindMenu)
        throw TKRException(KRErrFailed);
    fName->SetValueAsString(windoid->GetName(), true);
    // The items are the kinds moved up by one, so the none kind, -1, is item 0 and kind 6 is item
    // 7. BuildChangeAction subtracts the one again.
    SetItem(fKind, kind + 1, true);
    fMenuBarID->SetValueAsInt32(windoid->GetMenuBarID(), true);
    fHasMenuBar->SetChecked(windoid->HasMenuBar(), true);
    if (editor) {
        GetPositionXControl()->SetValueAsInt32(editor->GetSavedRootPosition().x, true);
        GetPositionYControl()->SetValueAsInt32(editor->GetSavedRootPosition().y, true);
        GetShownControl()->SetChecked(editor->GetSavedRootShown(), true);
    }
    // Ticked for each part loaded, whatever the windoid holds, so the image ids are applied unless
    // the user clears it.
    fAppliesImages->SetChecked(true, true);
    fFirstResponderID->SetValueAsInt32(static_cast<int32_t>(windoid->GetFirstResponderID()), true);
    const TKRWindowInfo& info = windoid->GetWindowInfo();
    fCloses->SetChecked(info.closeBox != 0, true);
    fClickS->SetChecked(info.clickS != 0, true);
    fResizable->SetChecked(info.resizable != 0, true);
    fInitiallyVisible->SetChecked(info.initiallyVisible != 0, true);
    // Docking belongs to floating windoids. For another kind the sides show clear even if the
    // windoid has the options set, and an action built from that panel clears them.
    const bool floating = kind == KFWindoidKindFloating;
    SetEnabledQuietly(fDocks, floating);
    for (int32_t i = 0; i < 4; ++i)
        fSides[i]->SetChecked(floating && windoid->HasOption(i + 1), true);
    fTitleBar->SetChecked(windoid->HasTitleBar(), true);
    fSideBar->SetChecked(windoid->HasSideBar(), true);
    fFrame->SetChecked(windoid->HasFrame(), true);
    fShadow->SetChecked(windoid->HasShadow(), true);
    fHasFirstResponder->SetChecked(windoid->HasFirstResponderID(), true);
    fHidesOnClose->SetChecked(windoid->HidesOnClose(), true);
    // All four ids are cached, then field and pop-up are both set to the first. They have to
    // agree, since an edit of the field is stored under the image the pop-up shows.
    for (int32_t state = 0; state < 4; ++state)
        fImageIDs[state] = windoid->GetBackgroundID(state);
    fImageID->SetValueAsInt32(fImageIDs[0], false);
    SetItem(fImageChoice, 0, false);
    // The rectangle holds limits, not a place: left and top are the minimum width and height,
    // right and bottom the maximum. A range from 100 by 50 to 800 by 600 is (100, 50, 800, 600),
    // the order BuildChangeAction uses too.
    const TKRRect& limits = info.resizeLimits;
    fMinWidth->SetValueAsInt32(limits.left, true);
    fMaxWidth->SetValueAsInt32(limits.right, true);
    fMinHeight->SetValueAsInt32(limits.top, true);
    fMaxHeight->SetValueAsInt32(limits.bottom, true);
}

void QMWindowPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                    QMPartChangeAction*& action)
{
    if (!action)
        action = new QMWindowChangeAction(QMWindowChangeCommand, target, part);
    auto* own = dynamic_cast<QMWindowChangeAction*>(action);
    auto* windoid = dynamic_cast<TKFWindoidPart*>(part);
    // Without both a window action and a windoid there is nothing to gather here, but the base
    // class still adds its own values.
    if (!own || !windoid) {
        QMNodePEP::BuildChangeAction(part, target, action);
        return;
    }
    QMWindowValues& v = own->GetWindowValues();
    // Starts from the windoid's current information, so members that have no control in the panel
    // keep their values.
    v.info = windoid->GetWindowInfo();
    v.info.closeBox = QMCheckedByte(fCloses);
    v.info.clickS = QMCheckedByte(fClickS);
    v.info.resizable = QMCheckedByte(fResizable);
    v.info.initiallyVisible = QMCheckedByte(fInitiallyVisible);
    // Only whether 'DLoc' is enabled counts: it is the kind's, not the user's, choice.
    const bool docks = IsEnabledHere(fDocks);
    v.info.dockable = docks ? 1 : 0;
    for (int32_t i = 0; i < 4; ++i)
        v.dockOptions[i] = docks ? QMCheckedByte(fSides[i]) : 0;
    v.info.resizeLimits = TKRRect(fMinWidth->GetValueAsInt32(), fMinHeight->GetValueAsInt32(),
                                  fMaxWidth->GetValueAsInt32(), fMaxHeight->GetValueAsInt32());

    // Also catches the -1 that ItemOf returns when the pop-up has no value. Items 0 to 7 become
    // the kinds -1 to 6.
    const int32_t item = ItemOf(fKind);
    if (item < 0 || item > 7)
        throw TKRException(KRErrFailed);
    v.kind = item - 1;
    fName->GetValueAsString(v.name);
    v.hasMenuBar = QMCheckedByte(fHasMenuBar);
    v.menuBarID = static_cast<int16_t>(fMenuBarID->GetValueAsInt32());
    v.hasFirstResponder = QMCheckedByte(fHasFirstResponder);
    v.hidesOnClose = QMCheckedByte(fHidesOnClose);
    // The panel shows the unsigned id as a signed number, and this cast reverses it: 4294967295
    // appears as -1 and comes back as 4294967295.
    v.firstResponderID = static_cast<uint32_t>(fFirstResponderID->GetValueAsInt32());
    v.appliesFrameImages = QMCheckedByte(fAppliesImages);
    // Taken from the cache, not from the field, which shows just one of the four ids.
    for (int32_t state = 0; state < 4; ++state)
        v.frameImageIDs[state] = fImageIDs[state];
    v.frameFlags.titleBar = QMCheckedByte(fTitleBar);
    v.frameFlags.sideBar = QMCheckedByte(fSideBar);
    v.frameFlags.frame = QMCheckedByte(fFrame);
    v.frameFlags.shadow = QMCheckedByte(fShadow);

    // Read before the base call, which fills the action's position and shown flag from the panel.
    // With the windoid at (0, 0) and (40, 60) in the panel, (40, 60) goes to editorPosition and
    // the base values get (0, 0) back, so the base exchange does not move the windoid.
    TKRPoint ownPosition;
    windoid->GetPosition(ownPosition);
    const uint8_t ownShown = windoid->IsShown() ? 1 : 0;
    QMNodePEP::BuildChangeAction(part, target, action);
    // The panel's position and shown flag are the editor's; the windoid keeps its own.
    QMPartValues& base = action->GetValues();
    v.editorPosition = base.position;
    v.editorShown = base.shown;
    base.position = ownPosition;
    base.shown = ownShown;
    QMAskForEditor(this, v.editor);
}

// Gives an index from 0 to 3 in every case, so the result can be used on fImageIDs without a
// further check.
int32_t QMWindowPEP::ChosenImage()
{
    const int32_t item = ItemOf(fImageChoice);
    return item >= 0 && item < 4 ? item : 0;
}

// Only an exact match is replaced, so any other class name in the field stays as it is.
void QMWindowPEP::FollowDocking()
{
    bool anySide = false;
    for (const auto& side : fSides)
        anySide = anySide || QMIsChecked(side);
    TKFEditTextPart* className = GetClassNameControl();
    TKRString255 name;
    className->GetValueAsString(name);
    // The default direction is back to the plain windoid; it is reversed when docking is enabled
    // and at least one side is ticked. With "TKFWindoidPart" in the field, ticking 'DLft' on a
    // floating windoid gives "TKFDrawerPart", and clearing the last side restores it.
    const char* from = kDrawerClass;
    const char* to = kWindoidClass;
    if (IsEnabledHere(fDocks) && anySide)
        Swap(from, to);
    if (name == TKRString255(from))
        className->SetValueAsString(TKRString255(to), true);
}

// Sorts value changes by the control that sent them. Handled ones return 1 and do not reach the
// base class; the rest go on to it. The null tests allow for messages that arrive before the
// controls are bound.
uint8_t QMWindowPEP::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFPartMessageValueChanged || !sender)
        return QMNodePEP::HandleMessage(code, sender, data);
    if (fImageChoice && sender == fImageChoice->AsResponder()) {
        fImageID->SetValueAsInt32(fImageIDs[ChosenImage()], false);
        return 1;
    }
    // Each edit goes into the cache at once, so choosing another image does not lose it. Only the
    // low 16 bits are kept: 65537 is stored as 1.
    if (fImageID && sender == fImageID->AsResponder()) {
        fImageIDs[ChosenImage()] = static_cast<uint16_t>(fImageID->GetValueAsInt32());
        return 1;
    }
    // A new kind overwrites the four frame checkboxes with its defaults, including any the user
    // had changed. An empty pop-up gives -2 here, which clears all four.
    if (fKind && sender == fKind->AsResponder()) {
        const int32_t kind = ItemOf(fKind) - 1;
        const QMFrameFlags flags = QMDefaultFrameFlags(kind);
        fTitleBar->SetChecked(flags.titleBar != 0, true);
        fSideBar->SetChecked(flags.sideBar != 0, true);
        fFrame->SetChecked(flags.frame != 0, true);
        fShadow->SetChecked(flags.shadow != 0, true);
        // Has to come before FollowDocking, which reads the enabled state. Leaving the floating
        // kind turns a drawer class name back into the windoid one, even with sides still ticked.
        fDocks->SetEnabled(kind == KFWindoidKindFloating);
        FollowDocking();
        return 1;
    }
    for (const auto& side : fSides) {
        if (side && sender == side->AsResponder()) {
            FollowDocking();
            return 1;
        }
    }
    return QMNodePEP::HandleMessage(code, sender, data);
}
