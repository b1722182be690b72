/*
 * Carries out a property change by trading values between the action and its part, which makes
 * doing and undoing the same call. DoIt, Undo and Redo all arrive at the virtual ExchangeLevels,
 * whose base version runs ExchangeWithPart; derived actions call it and then trade their own
 * fields. Since each run reverses the one before, the calls have to alternate: two runs in the
 * same direction would put the old values back.
 */
#include "editors/parteditors/QMPartChangeAction.h"

#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFLeafPart.h"

namespace {

template <class T> void Swap(T& a, T& b)
{
    T kept = a;
    a = b;
    b = kept;
}

// A value the part keeps in fewer bits than the action: the part's old value comes
// back sign-extended.
template <class Narrow> void SwapNarrow(Narrow& inPart, int32_t& inAction)
{
    // The old value is widened before it is overwritten. For a 16-bit field holding -1 and an
    // action holding 70000, the part gets 4464 and the action gets -1; the next exchange restores
    // -1 and leaves 4464 in the action.
    const int32_t old = inPart;
    inPart = static_cast<Narrow>(inAction);
    inAction = old;
}

// The part invalidated as a whole, whatever its own 'MInv' says.
void InvalidateWhole(TKFLeafPart* part)
{
    part->SetInvalidatesWhole(true);
    part->Invalidate();
}

} // namespace

QMPartChangeAction::QMPartChangeAction(int32_t command, TKFActionResponder* target,
                                       TKFLeafPart* part)
    : TKFAction(command, target, true, true, target), fPart(part)
{
}

QMPartChangeAction::~QMPartChangeAction() {}

void QMPartChangeAction::SetTarget(TQMWindowPartEditorInterface* editor)
{
    fEditor = editor;
    // A null editor clears the target as well, and later exchanges then refresh nothing.
    SetTargetResponder(editor ? editor->AsResponder() : nullptr);
}

void QMPartChangeAction::DoIt() { ExchangeLevels(); }

void QMPartChangeAction::Undo() { ExchangeLevels(); }

void QMPartChangeAction::Redo() { DoIt(); }

void QMPartChangeAction::ExchangeLevels() { ExchangeWithPart(); }

void QMPartChangeAction::ExchangeWithPart()
{
    TKFLeafPart* part = fPart.Get();
    if (!part)
        return;
    QMPartValues& v = fValues;
    TKFPartInfo& info = part->GetPartInfo();

    // Where the part stands now.
    const bool wholeBefore = info.invalidatesWhole != 0;
    // Done before the move, so the area the part is about to leave is redrawn too. The flag is put
    // back at once, because it is read again near the end as the part's old value; left set, undo
    // would always restore it as 1.
    InvalidateWhole(part);
    part->SetInvalidatesWhole(wholeBefore);

    const int32_t oldID = part->GetPartID();
    part->SetPartID(v.partID);
    v.partID = oldID;

    TKRPoint old;
    part->GetPosition(old);
    part->SetPosition(v.position, true, false);
    v.position = old;
    part->GetSize(old);
    part->SetSize(v.size, true, false);
    v.size = old;

    // The info is a reference into the part, so these swaps write to it directly. Fields exchanged
    // through a setter are read first and then set.
    Swap(info.enableFamily, v.enableFamily);
    Swap(info.helpListID, v.helpListID);
    Swap(info.helpIndex, v.helpIndex);
    SwapNarrow(info.toolTipListID, v.toolTipListID);
    Swap(info.toolTipIndex, v.toolTipIndex);

    // The part's own cursor id, not what its cursor query answers: a linked part
    // without a cursor answers the link cursor, and undo must give it no cursor again.
    const int32_t oldCursor = info.cursorID;
    part->SetCursorID(v.cursorID);
    v.cursorID = oldCursor;

    SwapNarrow(info.contextualMenuID, v.contextualMenuID);
    const int32_t oldExtension = part->GetExtensionCode();
    part->SetExtensionCode(v.extension);
    v.extension = oldExtension;

    const TKRDynamicString oldTokens(part->GetKeptTokenText());
    part->SetKeptTokenText(v.keptTokens);
    v.keptTokens = oldTokens;

    const TKRString* link = part->GetWebLink();
    // Copied before the setter runs, so the old text does not depend on what happens to the string
    // behind the pointer. A null link is kept as an empty string.
    const TKRDynamicString oldLink = link ? TKRDynamicString(*link) : TKRDynamicString();
    part->SetWebLink(v.webLink);
    v.webLink = oldLink;

    const TKRString255 oldName(part->GetStoredClassName());
    part->SetStoredClassName(v.storedClassName);
    v.storedClassName = oldName;

    Swap(info.sendsEnable, v.sendsEnable);
    Swap(info.receivesEnable, v.receivesEnable);

    // A full copy, since the reference into the part would show the new constraints once the
    // setter has run.
    const TKFConstraints oldConstraints(info.constraints);
    part->SetConstraints(v.constraints);
    v.constraints.Assign(oldConstraints);

    Swap(info.enabled, v.enabled);

    const uint8_t oldShown = part->IsShown() ? 1 : 0;
    part->SetShown(v.shown != 0, false);
    v.shown = oldShown;

    Swap(info.clipsToParent, v.clipsToParent);

    const uint8_t oldEmbossed = info.embossed;
    part->SetEmbossed(v.embossed != 0);
    v.embossed = oldEmbossed;

    const uint8_t oldErases = info.erasesBackground;
    part->SetErasesBackground(v.erasesBackground != 0);
    v.erasesBackground = oldErases;

    const uint8_t oldTargetable = part->AcceptsFirstResponder() ? 1 : 0;
    part->SetAcceptsFirstResponder(v.targetable != 0);
    v.targetable = oldTargetable;

    Swap(info.swapsOrientation, v.swapsOrientation);

    const uint8_t oldGroup = part->GetGroupFlag();
    part->SetGroupFlag(v.group);
    v.group = oldGroup;

    // Where the part stands now, then its own 'MInv'.
    const uint8_t oldWhole = info.invalidatesWhole;
    // The second invalidation covers the new position and size. The old flag is taken just before
    // it, because the call sets the flag to 1.
    InvalidateWhole(part);
    part->SetInvalidatesWhole(v.invalidatesWhole != 0);
    v.invalidatesWhole = oldWhole;

    // Comes after all the common fields, so the rebuilt hierarchy is drawn from the new ones.
    RefreshEditor();
}

void QMPartChangeAction::RefreshEditor()
{
    if (fEditor)
        fEditor->RebuildHierarchy();
}
