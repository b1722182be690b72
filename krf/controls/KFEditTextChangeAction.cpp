/*
 * Reverses and repeats one text edit with a single step, Apply. fInserted holds the text that the
 * next Apply puts in, fRemoved the text it takes out, and Swap exchanges them after each step. If
 * "cat" at 4 became "dog", DoIt leaves "cat" in fInserted; Undo takes three characters out at 4,
 * puts "cat" back and swaps, ready for Redo.
 */
#include "controls/KFEditTextChangeAction.h"

#include "KRResourceFile.h"
#include "controls/KFEditTextPart.h"

TKFEditTextChangeAction::TKFEditTextChangeAction(TKFResponder* target, TKFActionResponder* owner,
                                                 uint32_t position, const TKRString& removed,
                                                 const TKRString& inserted,
                                                 TKFEditTextPart* editText)
    : TKFAction(KFEditTextChangeCommand, owner, true, true, target), fInserted(inserted),
      fPosition(position), fRemoved(removed), fEditText(editText)
{
}

TKFEditTextChangeAction::~TKFEditTextChangeAction() = default;

void TKFEditTextChangeAction::DoIt() { Swap(); }

void TKFEditTextChangeAction::Undo() { Apply(); }

void TKFEditTextChangeAction::Redo() { Apply(); }

void TKFEditTextChangeAction::GetActionName(TKRString& name)
{
    KRGetIndexedStringCurrent(name, KFEditTextActionNameList, KFEditTextActionNameIndex);
}

void TKFEditTextChangeAction::Swap()
{
    TKRDynamicString kept(fRemoved);
    fRemoved = fInserted;
    fInserted = kept;
}

void TKFEditTextChangeAction::Apply()
{
    TKFEditTextPart* part = fEditText;
    // Without a part there is no text to change, but the direction still flips.
    if (!part) {
        Swap();
        return;
    }
    TKRCountedPtr<IKRGraphicContext> context;
    part->GetDrawingContext(context);
    // Invalidated to the end of the old text before the splice, and to the end of the new text
    // after it, because everything behind the edit may move.
    if (!fRemoved.IsEmpty() && context)
        part->InvalidateRange(context, fPosition, part->GetText().GetCharCount());
    part->SpliceText(fPosition, fRemoved.GetCharCount(), fInserted);
    const uint32_t count = fInserted.GetCharCount();
    const uint32_t after = fPosition + count;
    // Three characters put in at 4 are selected from 4 to 7; a single one leaves the caret behind
    // it at 5, and none leaves it at 4.
    if (count > 1)
        part->SetSelection(fPosition, after, after, false);
    else
        part->SetSelection(after, after, after, false);
    if (!fInserted.IsEmpty() && context)
        part->InvalidateRange(context, fPosition, part->GetText().GetCharCount());
    Swap();
}
