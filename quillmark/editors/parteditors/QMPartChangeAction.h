// The undoable change a property plug-in builds. Performing and undoing are one
// operation: every value the action holds is exchanged with the part's, so after one
// exchange the action holds the part's old values and the next exchange puts them back.
// Each plug-in level has its action level; an exchange runs the levels general first.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRRect.h"
#include "core/KFAction.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFConstraints.h"

class TKFLeafPart;

// The command of the base change action (the Undo and Redo items name it).
constexpr int32_t QMPartChangeCommand = 23100;

// The fields every part has, as the action holds them: before the first exchange the
// values the part will get, after it those it had.
struct QMPartValues {
    int32_t partID = 0;
    TKRPoint position = TKRPoint(0, 0);
    TKRPoint size = TKRPoint(0, 0);
    int32_t enableFamily = 0;
    int32_t helpListID = 0;
    int32_t helpIndex = 0;
    int32_t toolTipListID = 0; // the part keeps 16 bits
    int32_t toolTipIndex = 0;
    int32_t cursorID = 0;
    int32_t contextualMenuID = 0; // the part keeps 16 bits
    TKRString255 storedClassName;
    TKRDynamicString keptTokens;
    TKRDynamicString webLink; // empty: no link
    int32_t extension = 0;
    uint8_t sendsEnable = 0;
    uint8_t receivesEnable = 0;
    TKFConstraints constraints;
    uint8_t enabled = 0;
    uint8_t shown = 0;
    uint8_t clipsToParent = 0;
    uint8_t embossed = 0;
    uint8_t erasesBackground = 0;
    uint8_t targetable = 0;
    uint8_t invalidatesWhole = 0;
    uint8_t swapsOrientation = 0;
    uint8_t group = 0;
};

class QMPartChangeAction : public TKFAction {
public:
    // Undoable and causing a change; the target performs it and is told of it.
    QMPartChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    ~QMPartChangeAction() override;

    // The editor window to refresh after each exchange, also the action's target from
    // now on; a previous one is let go.
    virtual void SetTarget(TQMWindowPartEditorInterface* editor);

    // ---- IKFAction: all three exchange
    void DoIt() override;
    void Undo() override;
    void Redo() override;

    // The base fields with the part, in their fixed order.
    virtual void ExchangeWithPart();

    QMPartValues& GetValues() { return fValues; }
    const QMPartValues& GetValues() const { return fValues; }
    TKFLeafPart* GetPart() const { return fPart.Get(); }
    TQMWindowPartEditorInterface* GetEditor() const { return fEditor.Get(); }

protected:
    // Every level's exchange, the most general first: a derived level runs its base's
    // and then its own.
    virtual void ExchangeLevels();

private:
    // The editor's part hierarchy shows the changed part's row anew.
    void RefreshEditor();

    TKRCountedPtr<TKFLeafPart> fPart;
    TKRCountedPtr<TQMWindowPartEditorInterface> fEditor;
    QMPartValues fValues;
};
