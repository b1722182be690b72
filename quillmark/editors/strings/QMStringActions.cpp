/*
 * Turns edits of the string list into undoable steps by calling back into the window's row
 * methods. An action keeps a row position, not a row, so it fits only while steps are undone and
 * redone in order. SetString fills the row with the window's reports silenced, so undoing a change
 * doesn't post another.
 */
#include "editors/strings/QMStringActions.h"

#include "editors/strings/QMStringEditor.h"

TQMStringAction::TQMStringAction(int32_t command, TQMStringWindow* window, int32_t position)
    : TKFAction(command, window, true, true, window), fWindow(window), fPosition(position)
{
}

TQMStringAction::~TQMStringAction() = default;

// ---- a changed string

TQMStringChangeAction::TQMStringChangeAction(TQMStringWindow* window, int32_t position,
                                             const TKRString& oldText, const TKRString& newText)
    : TQMStringAction(QMStringChangeCommand, window, position), fOldText(oldText), fNewText(newText)
{
}

void TQMStringChangeAction::Undo() { fWindow->SetString(fPosition, fOldText); }

void TQMStringChangeAction::Redo() { fWindow->SetString(fPosition, fNewText); }

// ---- a new row

TQMStringNewAction::TQMStringNewAction(TQMStringWindow* window, int32_t position, bool listWasEmpty)
    : TQMStringAction(QMStringNewCommand, window, position), fListWasEmpty(listWasEmpty)
{
}

void TQMStringNewAction::DoIt() { fWindow->AddString(fPosition, TKRDynamicString()); }

// The new row went in after fPosition and stands at fPosition + 1; in an empty list it became row
// 0.
void TQMStringNewAction::Undo() { fWindow->RemoveString(fListWasEmpty ? 0 : fPosition + 1); }

// ---- a deleted row

TQMStringDeleteAction::TQMStringDeleteAction(TQMStringWindow* window, int32_t position,
                                             const TKRString& text)
    : TQMStringAction(QMStringDeleteCommand, window, position), fText(text)
{
}

void TQMStringDeleteAction::DoIt() { fWindow->RemoveString(fPosition); }

// Inserts after the row before: position 3 gives 2, and 0 gives -1, AddString's first place.
void TQMStringDeleteAction::Undo() { fWindow->AddString(fPosition - 1, fText); }
