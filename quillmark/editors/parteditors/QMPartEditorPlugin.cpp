/*
 * Edits the fields every part has, and is the root that the more specific property plug-ins
 * extend. The constructor loads the panel, puts it in a collapsible section and binds its controls
 * to members. After that UpdatePanelFromPart copies a part into the controls, and
 * BuildChangeAction copies the controls into an action, which alone changes the part. Both use the
 * controls without a null test, so they rely on the binding having succeeded.
 */
#include "editors/parteditors/QMPartEditorPlugin.h"

#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartKind.h"
#include "lists/KFCollapsiblePart.h"
#include "parts/KFPartRegistry.h"

bool QMIsChecked(TKFCheckboxPart* box)
{
    // Preset to 0, so a box that writes no value counts as unchecked.
    uint8_t value = 0;
    box->GetValue(&value, KFValueTypeBool);
    return value != 0;
}

// Gives exactly 0 or 1, the form in which the change actions hold their flags.
uint8_t QMCheckedByte(TKFCheckboxPart* box) { return QMIsChecked(box) ? 1 : 0; }

int32_t QMGetPopupValue(TKFLeafPart* popup)
{
    // The caller gets -1 if the popup writes no value.
    int32_t value = -1;
    popup->GetValue(&value, KFValueTypeAction);
    return value;
}

void QMSetPopupValue(TKFLeafPart* popup, int32_t value, bool notify)
{
    // The address is that of this call's own copy of the value, valid only until the method
    // returns.
    popup->SetValue(&value, KFValueTypeAction, true, notify);
}

QMPartEditorPlugin::QMPartEditorPlugin()
{
    TKRCountedPtr<TKFLeafPart> panel;
    // When a constructor throws, the object's destructor does not run, so the closing has to be
    // done here. The control references go first, then the parts, and the same exception goes on
    // to the caller.
    try {
        LoadPanel(QMLeafPartPanelID, TKRString255(QMLeafPartName), &panel);
        BindControls(panel);
    } catch (...) {
        ReleaseControls();
        CloseAfterFailure(panel);
        throw;
    }
}

void QMPartEditorPlugin::CloseAfterFailure(TKRCountedPtr<TKFLeafPart>& panel)
{
    // The section already in the stack holds this part as its parent: closing the
    // children drops those links before the object goes.
    if (panel && !panel->GetParentLeafPtr())
        panel->AsPart()->Close();
    panel = nullptr;
    Close();
}

// Drops the references to the controls before the base class is torn down.
QMPartEditorPlugin::~QMPartEditorPlugin() { ReleaseControls(); }

void QMPartEditorPlugin::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMPartEditorPlugin);
}

void QMPartEditorPlugin::LoadPanel(int16_t panelID, const TKRString& title,
                                   TKRCountedPtr<TKFLeafPart>* panel)
{
    // Without a place for the result nothing is loaded and no section is added.
    if (!panel)
        return;
    // The panel is stored in the caller's pointer before the section exists. If a later step
    // throws, the constructor still holds it and can hand it to CloseAfterFailure.
    KFLoadPartFromResource(KFCode("Node"), panelID, panel, false);
    if (!*panel)
        KRThrow(KRErrBadParameter, QMPartEditorPluginSourcePath, QMPluginLineNoPanel);
    TKRCountedPtr<TKFCollapsiblePart> section;
    TKFCollapsiblePart::Create(section);
    if (!section)
        KRThrow(KRErrBadParameter, QMPartEditorPluginSourcePath, QMPluginLineNoSection);
    // The section gets its content and title before it joins the stack, so a failure in either
    // leaves no half-filled section among the children.
    section->SetContentPart((*panel)->AsPart());
    section->SetTitle(title, false);
    AddChild(section);
}

void QMPartEditorPlugin::BindControls(TKFLeafPart* panel)
{
    // Each call ties a four-character code in the panel to the member that receives the control. A
    // new control needs a line here, one in ReleaseControls and one in UpdatePanelFromPart, and,
    // if it can be edited, one in BuildChangeAction.
    const char* source = QMPartEditorPluginSourcePath;
    QMBindControl(panel, KFCode("PrID"), source, 543, fPartID);
    QMBindControl(panel, KFCode("PosX"), source, 545, fPositionX);
    QMBindControl(panel, KFCode("PosY"), source, 547, fPositionY);
    QMBindControl(panel, KFCode("SizX"), source, 549, fSizeX);
    QMBindControl(panel, KFCode("SizY"), source, 551, fSizeY);
    QMBindControl(panel, KFCode("EnbF"), source, 553, fEnableFamily);
    QMBindControl(panel, KFCode("HlpB"), source, 555, fHelpList);
    QMBindControl(panel, KFCode("HlpI"), source, 557, fHelpIndex);
    QMBindControl(panel, KFCode("TipB"), source, 559, fTipList);
    QMBindControl(panel, KFCode("TipI"), source, 561, fTipIndex);
    QMBindControl(panel, KFCode("CrID"), source, 563, fCursorID);
    QMBindControl(panel, KFCode("ClsN"), source, 565, fClassName);
    QMBindControl(panel, KFCode("PExt"), source, 567, fExtension);
    QMBindControl(panel, KFCode("CxtM"), source, 569, fContextMenu);
    QMBindControl(panel, KFCode("CTkn"), source, 571, fKeptTokens);
    QMBindControl(panel, KFCode("wLnk"), source, 573, fWebLink);
    // Shown only: UpdatePanelFromPart writes the class name into it, and BuildChangeAction does
    // not read it back.
    QMBindControl(panel, KFCode("RotN"), source, 577, fRealClassName);
    QMBindControl(panel, KFCode("EnbS"), source, 580, fSendsEnable);
    QMBindControl(panel, KFCode("EnbR"), source, 582, fReceivesEnable);
    QMBindControl(panel, KFCode("ConT"), source, 584, fStickTop);
    QMBindControl(panel, KFCode("ConL"), source, 586, fStickLeft);
    QMBindControl(panel, KFCode("ConR"), source, 588, fStickRight);
    QMBindControl(panel, KFCode("ConB"), source, 590, fStickBottom);
    QMBindControl(panel, KFCode("Enbl"), source, 592, fEnabled);
    QMBindControl(panel, KFCode("Shwn"), source, 594, fShown);
    QMBindControl(panel, KFCode("Clip"), source, 596, fClips);
    QMBindControl(panel, KFCode("Embs"), source, 598, fEmbossed);
    QMBindControl(panel, KFCode("Eras"), source, 600, fErases);
    QMBindControl(panel, KFCode("Focs"), source, 602, fTargetable);
    QMBindControl(panel, KFCode("MInv"), source, 605, fInvalidatesWhole);
    QMBindControl(panel, KFCode("CSwp"), source, 608, fSwapsOrientation);
    QMBindControl(panel, KFCode("GrpP"), source, 611, fGroup);
}

void QMPartEditorPlugin::ReleaseControls()
{
    // Setting a pointer to null twice does no harm, so this also works when binding stopped
    // halfway and some members were never filled.
    fPartID = nullptr;
    fPositionX = nullptr;
    fPositionY = nullptr;
    fSizeX = nullptr;
    fSizeY = nullptr;
    fEnableFamily = nullptr;
    fHelpList = nullptr;
    fHelpIndex = nullptr;
    fTipList = nullptr;
    fTipIndex = nullptr;
    fCursorID = nullptr;
    fClassName = nullptr;
    fExtension = nullptr;
    fContextMenu = nullptr;
    fKeptTokens = nullptr;
    fWebLink = nullptr;
    fRealClassName = nullptr;
    fSendsEnable = nullptr;
    fReceivesEnable = nullptr;
    fStickTop = nullptr;
    fStickLeft = nullptr;
    fStickRight = nullptr;
    fStickBottom = nullptr;
    fEnabled = nullptr;
    fShown = nullptr;
    fClips = nullptr;
    fEmbossed = nullptr;
    fErases = nullptr;
    fTargetable = nullptr;
    fInvalidatesWhole = nullptr;
    fSwapsOrientation = nullptr;
    fGroup = nullptr;
}

void QMPartEditorPlugin::UpdatePanelFromPart(TKFLeafPart* part)
{
    // With no part the controls keep what they last showed.
    if (!part)
        return;
    const TKFPartInfo& info = part->GetPartInfo();
    fPartID->SetValueAsInt32(part->GetPartID(), true);
    // One variable serves twice: it holds the position until GetSize overwrites it, so the
    // position fields must be filled before that call.
    TKRPoint point;
    part->GetPosition(point);
    fPositionX->SetValueAsInt32(point.x, true);
    fPositionY->SetValueAsInt32(point.y, true);
    part->GetSize(point);
    fSizeX->SetValueAsInt32(point.x, true);
    fSizeY->SetValueAsInt32(point.y, true);
    fEnableFamily->SetValueAsInt32(info.enableFamily, true);
    fHelpList->SetValueAsInt32(info.helpListID, true);
    fHelpIndex->SetValueAsInt32(info.helpIndex, true);
    fTipList->SetValueAsInt32(info.toolTipListID, true);
    fTipIndex->SetValueAsInt32(info.toolTipIndex, true);
    // What the part shows as its cursor: the link cursor stands for no cursor of a
    // linked part.
    int32_t cursor = 0;
    part->GetCursorAt(TKRPoint(0, 0), cursor);
    fCursorID->SetValueAsInt32(cursor, true);
    fClassName->SetValueAsString(part->GetStoredClassName(), true);
    fExtension->SetValueAsInt32(part->GetExtensionCode(), true);
    fContextMenu->SetValueAsInt32(info.contextualMenuID, true);
    fKeptTokens->SetValueAsString(part->GetKeptTokenText(), true);
    const TKRString* link = part->GetWebLink();
    // No link and an empty link look the same in the field; the action also takes an empty text as
    // no link.
    fWebLink->SetValueAsString(link ? TKRDynamicString(*link) : TKRDynamicString(), true);
    // A title rather than an edit field, since a part's class cannot be changed from here.
    fRealClassName->SetTitle(TKRString255(part->GetClassName()));

    fSendsEnable->SetChecked(info.sendsEnable != 0, true);
    fReceivesEnable->SetChecked(info.receivesEnable != 0, true);
    fStickTop->SetChecked(info.constraints.stickTop != 0, true);
    fStickLeft->SetChecked(info.constraints.stickLeft != 0, true);
    fStickRight->SetChecked(info.constraints.stickRight != 0, true);
    fStickBottom->SetChecked(info.constraints.stickBottom != 0, true);
    fEnabled->SetChecked(info.enabled != 0, true);
    // Asked of the part and not read from the info, as the exchange does when it saves the old
    // state; the same goes for the first-responder and group flags.
    fShown->SetChecked(part->IsShown(), true);
    fClips->SetChecked(info.clipsToParent != 0, true);
    fEmbossed->SetChecked(info.embossed != 0, true);
    fErases->SetChecked(info.erasesBackground != 0, true);
    fTargetable->SetChecked(part->AcceptsFirstResponder(), true);
    fInvalidatesWhole->SetChecked(info.invalidatesWhole != 0, true);
    fSwapsOrientation->SetChecked(info.swapsOrientation != 0, true);
    fGroup->SetChecked(part->GetGroupFlag() != 0, true);
}

void QMPartEditorPlugin::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                           QMPartChangeAction*& action)
{
    // The part and target are used only when the action is made here; one passed in by a derived
    // plug-in keeps those it was built with. Either way the action is not null from here on, and
    // the caller receives it as a plain pointer.
    if (!action)
        action = new QMPartChangeAction(QMPartChangeCommand, target, part);
    // A reference into the action, so every assignment below fills what the first exchange will
    // give to the part. The part itself is not touched.
    QMPartValues& v = action->GetValues();
    v.partID = fPartID->GetValueAsInt32();
    v.position = TKRPoint(fPositionX->GetValueAsInt32(), fPositionY->GetValueAsInt32());
    v.size = TKRPoint(fSizeX->GetValueAsInt32(), fSizeY->GetValueAsInt32());
    v.enableFamily = fEnableFamily->GetValueAsInt32();
    v.helpListID = fHelpList->GetValueAsInt32();
    v.helpIndex = fHelpIndex->GetValueAsInt32();
    // Taken at full width; the narrowing to the part's 16 bits happens in the exchange.
    v.toolTipListID = fTipList->GetValueAsInt32();
    v.toolTipIndex = fTipIndex->GetValueAsInt32();
    v.cursorID = fCursorID->GetValueAsInt32();
    v.extension = fExtension->GetValueAsInt32();
    v.contextualMenuID = fContextMenu->GetValueAsInt32();
    // The three texts are written straight into the action's own strings.
    fKeptTokens->GetValueAsString(v.keptTokens);
    fClassName->GetValueAsString(v.storedClassName);
    fWebLink->GetValueAsString(v.webLink);

    v.sendsEnable = QMCheckedByte(fSendsEnable);
    v.receivesEnable = QMCheckedByte(fReceivesEnable);
    // The four sides are set one by one in the action's constraints, and the exchange then hands
    // them to the part as a whole.
    v.constraints.stickTop = QMCheckedByte(fStickTop);
    v.constraints.stickLeft = QMCheckedByte(fStickLeft);
    v.constraints.stickBottom = QMCheckedByte(fStickBottom);
    v.constraints.stickRight = QMCheckedByte(fStickRight);
    v.enabled = QMCheckedByte(fEnabled);
    v.shown = QMCheckedByte(fShown);
    v.clipsToParent = QMCheckedByte(fClips);
    v.embossed = QMCheckedByte(fEmbossed);
    v.erasesBackground = QMCheckedByte(fErases);
    v.targetable = QMCheckedByte(fTargetable);
    v.invalidatesWhole = QMCheckedByte(fInvalidatesWhole);
    v.swapsOrientation = QMCheckedByte(fSwapsOrientation);
    // The checkbox knows only on and off: a group flag of 2 is shown as checked and is read back
    // as 1.
    v.group = QMCheckedByte(fGroup);
}
