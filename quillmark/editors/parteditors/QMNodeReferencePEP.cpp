/*
 * Edits which node a node-reference part points to and its resize flag, on top of everything the
 * node plug-in offers. The panel is filled from the part, read back into a
 * QMNodeReferenceChangeAction, and that action trades values with the part each time it is done,
 * undone or redone. Setting the id can load a node, so the exchange puts a part reader factory in
 * place first.
 */
#include "editors/parteditors/QMNodeReferencePEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMPartReader.h"
#include "parts/KFNodeReferencePart.h"

QMNodeReferenceChangeAction::QMNodeReferenceChangeAction(int32_t command,
                                                         TKFActionResponder* target,
                                                         TKFLeafPart* part)
    : QMNodeChangeAction(command, target, part)
{
}

void QMNodeReferenceChangeAction::ExchangeLevels()
{
    QMNodeChangeAction::ExchangeLevels();
    auto* reference = dynamic_cast<TKFNodeReferencePart*>(GetPart());
    if (!reference)
        return;
    // A named local, so the factory stays installed until the method returns; an unnamed temporary
    // would be gone before the id is set below.
    QMInstallPartReaderFactory reader(&QMCreatePartReader);
    const int16_t oldID = reference->GetReferencedNodeID();
    reference->SetReferencedNodeID(fReference.nodeID);
    fReference.nodeID = oldID;
    const uint8_t oldResize = reference->GetResizeFlag() ? 1 : 0;
    reference->SetResizeFlag(fReference.resize != 0);
    fReference.resize = oldResize;
}

QMNodeReferencePEP::QMNodeReferencePEP()
{
    AddSection(QMNodeReferencePanelID, QMNodeReferenceName, [this](TKFLeafPart* panel) {
        QMBindControl(panel, KFCode("NPRI"), QMNodeReferencePEPSourcePath, 167, fNodeID);
        QMBindControl(panel, KFCode("NPRR"), QMNodeReferencePEPSourcePath, 170, fResize);
    });
}

QMNodeReferencePEP::~QMNodeReferencePEP() {}

void QMNodeReferencePEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMNodeReferencePEP);
}

void QMNodeReferencePEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    // Raises on a null part, so the cast below is never reached with one.
    QMNodePEP::UpdatePanelFromPart(part);
    auto* reference = dynamic_cast<TKFNodeReferencePart*>(part);
    if (!reference)
        return;
    fNodeID->SetValueAsInt32(reference->GetReferencedNodeID(), true);
    // SetValue reads the flag through a pointer, so it needs a byte variable that holds 0 or 1.
    const uint8_t resize = reference->GetResizeFlag() ? 1 : 0;
    fResize->SetValue(&resize, KFValueTypeBool, true, true);
}

void QMNodeReferencePEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                           QMPartChangeAction*& action)
{
    // The most derived plug-in makes the action; the levels below find it already there and only
    // fill in their own values.
    if (!action)
        action = new QMNodeReferenceChangeAction(QMNodeReferenceChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMNodeReferenceChangeAction*>(action)) {
        QMNodeReferenceValues& v = own->GetNodeReferenceValues();
        // Keeps the low 16 bits of the number entered: 139 stays 139, -1 stays -1, and 70000
        // becomes 4464.
        v.nodeID = static_cast<int16_t>(fNodeID->GetValueAsInt32() & 0xFFFF);
        v.resize = QMCheckedByte(fResize);
    }
    QMNodePEP::BuildChangeAction(part, target, action);
}
