/*
 * Keeps an indexed list of parts, each made a child of the node as well, and shows and enables at
 * most one of them at a time. Adopt brings a part in hidden and disabled, and SwitchTo hides the
 * old part before it shows the new one. Inserting and removing move fCurrentIndex with the list,
 * so that it stays on the same shown part, or is -1 while none is shown.
 */
#include "lists/KFPartSwitcher.h"

#include "KRException.h"

const char TKFPartSwitcher::kClassName[] = "TKFPartSwitcher";

TKFPartSwitcher::TKFPartSwitcher() : fCurrentIndex(-1) {}

void TKFPartSwitcher::Create(TKRCountedPtr<TKFPartSwitcher>& out)
{
    TKRCountedPtrOut<TKFPartSwitcher>(&out).AdoptNew(new TKFPartSwitcher);
}

TKFPartSwitcher::~TKFPartSwitcher() = default;

// Both bases declare the interface calls; overriding them here gives callers one answer and one
// reference count whichever base they hold.
KRErr TKFPartSwitcher::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFNodePart::QueryInterface(id, slot);
}

uint32_t TKFPartSwitcher::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFPartSwitcher::Release() { return TKFNodePart::Release(); }

const char* TKFPartSwitcher::GetClassName() { return kClassName; }

// ---- the list

void TKFPartSwitcher::Hide(IKFPart* part)
{
    part->SetShown(false, false);
    part->SetEnabled(false);
}

void TKFPartSwitcher::Adopt(IKFPart* part)
{
    AddChildPart(part);
    Hide(part);
}

void TKFPartSwitcher::SetSwitchedParts(const TKRArray<IKFPart*>& parts)
{
    RemoveSwitchedParts(0, GetPartCount());
    // A null entry would be a hole that switching later trips over: it is left out.
    for (uint32_t i = 0; i < parts.GetCount(); ++i)
        if (parts[i] && !fParts.Append(parts[i]))
            KR_THROW(KRErrOutOfMemory);
    for (uint32_t i = 0; i < fParts.GetCount(); ++i)
        Adopt(fParts[i]);
    fCurrentIndex = -1;
}

void TKFPartSwitcher::InsertSwitchedPart(int32_t index, IKFPart* part)
{
    if (!part)
        return;
    // Past the end (or before the start) the part is appended: a gap of empty entries
    // would be hidden, detached and closed later.
    const int32_t count = GetPartCount();
    if (index < 0 || index > count)
        index = count;
    Adopt(part);
    if (!fParts.InsertAt(static_cast<uint32_t>(index), part))
        KR_THROW(KRErrOutOfMemory);
    // The shown part moves up when the new one lands at or before it: with index 2 shown, an
    // insert at 2 makes it 3, an insert at 3 leaves it at 2.
    if (index <= fCurrentIndex)
        ++fCurrentIndex;
}

void TKFPartSwitcher::RemoveSwitchedParts(int32_t first, int32_t count)
{
    const int32_t total = GetPartCount();
    if (first < 0 || first >= total || count <= 0)
        return;
    if (count > total - first)
        count = total - first;
    // A shown part inside the range is hidden and leaves none shown; one behind the range moves
    // down, so 5 becomes 3 when two parts go from 1.
    if (first <= fCurrentIndex) {
        if (fCurrentIndex < first + count) {
            Hide(fParts[static_cast<uint32_t>(fCurrentIndex)]);
            fCurrentIndex = -1;
        } else {
            fCurrentIndex -= count;
        }
    }
    // The list keeps its references until the loop is done, so a part is still there for Close
    // after its parent lets it go.
    for (int32_t i = first; i < first + count; ++i) {
        IKFPart* part = fParts[static_cast<uint32_t>(i)];
        part->RemoveFromParent();
        part->Close();
    }
    fParts.RemoveElements(static_cast<uint32_t>(first), static_cast<uint32_t>(count));
}

void TKFPartSwitcher::SwitchTo(int32_t index)
{
    if (index == fCurrentIndex || index < 0 || index >= GetPartCount())
        return;
    if (IKFPart* shown = GetCurrentPart())
        Hide(shown);
    fCurrentIndex = index;
    IKFPart* part = fParts[static_cast<uint32_t>(index)];
    part->SetShown(true, false);
    part->SetEnabled(true);
}

IKFPart* TKFPartSwitcher::GetCurrentPart()
{
    if (fCurrentIndex < 0 || fCurrentIndex >= GetPartCount())
        return nullptr;
    return fParts[static_cast<uint32_t>(fCurrentIndex)];
}

// ---- the value

void TKFPartSwitcher::GetValue(void* value, uint32_t type)
{
    if (type == KFValueTypeInt32 && value) {
        *static_cast<int32_t*>(value) = fCurrentIndex;
        return;
    }
    TKFNodePart::GetValue(value, type);
}

void TKFPartSwitcher::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeInt32 || !value) {
        TKFNodePart::SetValue(value, type, invalidate, notify);
        return;
    }
    // An index SwitchTo refuses, -1 included, changes nothing, yet the redraw and the broadcast
    // still follow when asked for.
    SwitchTo(*static_cast<const int32_t*>(value));
    if (invalidate)
        Invalidate();
    if (notify)
        BroadcastValueChanged();
}

void TKFPartSwitcher::Disconnect()
{
    fParts.Clear();
    TKFNodePart::Disconnect();
}
