// The undoable edits of the menubar editor: a changed id, a new row and a deleted row.
// Each holds the window and a row position; the window's history holds them.
#pragma once

#include <cstdint>

#include "core/KFAction.h"

class TQMMenubarWindow;

class TQMMenubarAction : public TKFAction {
public:
    TQMMenubarAction(int32_t command, TQMMenubarWindow* window, int32_t position);
    ~TQMMenubarAction() override;

    int32_t GetPosition() const { return fPosition; }

protected:
    TKRCountedPtr<TQMMenubarWindow> fWindow;
    int32_t fPosition;
};

// The window already holds the new id when this is performed.
class TQMMenubarChangeAction : public TQMMenubarAction {
public:
    TQMMenubarChangeAction(TQMMenubarWindow* window, int32_t position, int16_t oldID,
                           int16_t newID);
    void Undo() override;
    void Redo() override;

    int16_t GetOldID() const { return fOldID; }
    int16_t GetNewID() const { return fNewID; }

private:
    int16_t fOldID;
    int16_t fNewID;
};

// A row with the id 0 before the row at the position, or the only row of an empty bar
// (position -1).
class TQMMenubarNewAction : public TQMMenubarAction {
public:
    TQMMenubarNewAction(TQMMenubarWindow* window, int32_t position);
    void DoIt() override;
    void Undo() override;
};

// The row at the position goes; undone, its id comes back there.
class TQMMenubarDeleteAction : public TQMMenubarAction {
public:
    TQMMenubarDeleteAction(TQMMenubarWindow* window, int32_t position, int16_t id);
    void DoIt() override;
    void Undo() override;

    int16_t GetID() const { return fID; }

private:
    int16_t fID;
};
