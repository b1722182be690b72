// The node plug-in: the node part's 'DynS' and 'OtoF' flags below the image section.
// The stacking part and the radio cluster use plug-ins of this chain that add no
// section of their own.
#pragma once

#include "editors/parteditors/QMImagePEP.h"

constexpr const char* QMNodePEPSourcePath = "quillmark/editors/parteditors/QMNodePEP";
constexpr int16_t QMNodePanelID = 151;
constexpr int32_t QMNodeChangeCommand = 23276;

struct QMNodeValues {
    uint8_t dynamicSize = 0;
    uint8_t answersLookup = 0;
};

class QMNodeChangeAction : public QMImageChangeAction {
public:
    QMNodeChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMNodeValues& GetNodeValues() { return fNode; }

protected:
    void ExchangeLevels() override;

private:
    QMNodeValues fNode;
};

class QMNodePEP : public QMImagePEP {
public:
    QMNodePEP();
    ~QMNodePEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    // A null part raises KRErrBadParameter.
    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    TKRCountedPtr<TKFCheckboxPart> fDynamicSize;
    TKRCountedPtr<TKFCheckboxPart> fAnswersLookup;
};

class QMStackingPEP : public QMNodePEP {
public:
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);
};

class QMRadioClusterPEP : public QMNodePEP {
public:
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);
};
