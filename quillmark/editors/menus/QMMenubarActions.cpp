/*
 * Carries out and takes back menubar edits by calling the window's SetMenuID, AddMenu and
 * RemoveMenu with the position and ids kept when the action was made.
 */
#include "editors/menus/QMMenubarActions.h"

#include "editors/menus/QMMenubarEditor.h"

// The counted pointer keeps the window alive as long as the action exists.
TQMMenubarAction::TQMMenubarAction(int32_t command, TQMMenubarWindow* window, int32_t position)
    : TKFAction(command, window, true, true, window), fWindow(window), fPosition(position)
{
}

TQMMenubarAction::~TQMMenubarAction() = default;

// ---- a changed id

TQMMenubarChangeAction::TQMMenubarChangeAction(TQMMenubarWindow* window, int32_t position,
                                               int16_t oldID, int16_t newID)
    : TQMMenubarAction(QMMenubarChangeCommand, window, position), fOldID(oldID), fNewID(newID)
{
}

// This action has no DoIt of its own: the window stores the typed id itself right after posting
// it.
void TQMMenubarChangeAction::Undo() { fWindow->SetMenuID(fPosition, fOldID); }

void TQMMenubarChangeAction::Redo() { fWindow->SetMenuID(fPosition, fNewID); }

// ---- a new row

TQMMenubarNewAction::TQMMenubarNewAction(TQMMenubarWindow* window, int32_t position)
    : TQMMenubarAction(QMMenubarNewCommand, window, position)
{
}

// The position may be -1 for an empty bar, which AddMenu takes as 0.
void TQMMenubarNewAction::DoIt() { fWindow->AddMenu(fPosition, 0); }

// The row went in at the position, or at 0 in an empty bar.
void TQMMenubarNewAction::Undo() { fWindow->RemoveMenu(fPosition < 0 ? 0 : fPosition); }

// ---- a deleted row

TQMMenubarDeleteAction::TQMMenubarDeleteAction(TQMMenubarWindow* window, int32_t position,
                                               int16_t id)
    : TQMMenubarAction(QMMenubarDeleteCommand, window, position), fID(id)
{
}

void TQMMenubarDeleteAction::DoIt() { fWindow->RemoveMenu(fPosition); }

void TQMMenubarDeleteAction::Undo() { fWindow->AddMenu(fPosition, fID); }
