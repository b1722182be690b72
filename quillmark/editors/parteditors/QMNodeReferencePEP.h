// The node-reference plug-in: the id of the referenced 'Node' and whether the loaded
// node takes the reference's size.
#pragma once

#include "editors/parteditors/QMNodePEP.h"

constexpr const char* QMNodeReferencePEPSourcePath =
    "quillmark/editors/parteditors/QMNodeReferencePEP";
constexpr int16_t QMNodeReferencePanelID = 142;
constexpr int32_t QMNodeReferenceChangeCommand = 23176;

struct QMNodeReferenceValues {
    int16_t nodeID = 0;
    uint8_t resize = 0;
};

class QMNodeReferenceChangeAction : public QMNodeChangeAction {
public:
    QMNodeReferenceChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMNodeReferenceValues& GetNodeReferenceValues() { return fReference; }

protected:
    // The node is loaded through the visual editor's part reader, the hook given back
    // on every path; the resize flag changes after the load, for the next one.
    void ExchangeLevels() override;

private:
    QMNodeReferenceValues fReference;
};

class QMNodeReferencePEP : public QMNodePEP {
public:
    QMNodeReferencePEP();
    ~QMNodeReferencePEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    TKRCountedPtr<TKFEditTextPart> fNodeID;
    TKRCountedPtr<TKFCheckboxPart> fResize;
};
