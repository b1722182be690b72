// The undoable edits of the string-list editor: a changed string, a new row and a
// deleted row. Each holds the window and a row position; the window's history holds
// them.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "core/KFAction.h"

class TQMStringWindow;

class TQMStringAction : public TKFAction {
public:
    TQMStringAction(int32_t command, TQMStringWindow* window, int32_t position);
    ~TQMStringAction() override;

    int32_t GetPosition() const { return fPosition; }

protected:
    TKRCountedPtr<TQMStringWindow> fWindow;
    int32_t fPosition;
};

// The row's edit text already holds the new text when this is performed.
class TQMStringChangeAction : public TQMStringAction {
public:
    TQMStringChangeAction(TQMStringWindow* window, int32_t position, const TKRString& oldText,
                          const TKRString& newText);
    void Undo() override;
    void Redo() override;

    const TKRDynamicString& GetOldText() const { return fOldText; }
    const TKRDynamicString& GetNewText() const { return fNewText; }

private:
    TKRDynamicString fOldText;
    TKRDynamicString fNewText;
};

// An empty row after the row at the position, or the only row of an empty list.
class TQMStringNewAction : public TQMStringAction {
public:
    TQMStringNewAction(TQMStringWindow* window, int32_t position, bool listWasEmpty);
    void DoIt() override;
    void Undo() override;

private:
    uint8_t fListWasEmpty;
};

// The row at the position goes; undone, its text comes back there.
class TQMStringDeleteAction : public TQMStringAction {
public:
    TQMStringDeleteAction(TQMStringWindow* window, int32_t position, const TKRString& text);
    void DoIt() override;
    void Undo() override;

    const TKRDynamicString& GetText() const { return fText; }

private:
    TKRDynamicString fText;
};
