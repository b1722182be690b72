/*
 * Keeps one child checked and remembers it by part ID in fChosenID. A choice made by a click, by
 * the space bar or by a notified value ends in the same place: the child reports its change, and
 * HandleMessage records it, unchecks the others and sends the cluster's own report. Unnotified
 * changes bring no such report, so ApplyValue and StoreValue do that work themselves.
 * HandleMessage ignores a child whose ID is already in fChosenID, so the ID must not be stored
 * before a notified check.
 */
#include "controls/KFRadioCluster.h"

#include "KREvent.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

namespace {

constexpr int16_t kSpaceCharacter = 32;
constexpr int32_t kNoneChosen = -1;

// Stops every search below the part it was asked about: a child answers for itself
// alone.
class TStopBelow final : public IKFPartFilter {
public:
    bool Excludes(IKFPart*) override { return true; }
};

void SetChecked(TKFLeafPart* part, bool checked, bool invalidate, bool notify)
{
    const uint8_t value = checked ? 1 : 0;
    part->SetValue(&value, KFValueTypeBool, invalidate, notify);
}

bool IsChecked(TKFLeafPart* part)
{
    // Starts at 0, so a child that leaves the value untouched counts as unchecked.
    uint8_t checked = 0;
    part->GetValue(&checked, KFValueTypeBool);
    return checked != 0;
}

} // namespace

const char TKFRadioCluster::kClassName[] = "TKFRadioCluster";

// With no child chosen, the first checked child to report differs from fChosenID and is accepted,
// unless its own ID is -1.
TKFRadioCluster::TKFRadioCluster() : fChosenID(kNoneChosen), fDisplayFlag(1), fDisplayFlagRead(0)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    // The space bar reaches the cluster, whatever the radios do.
    SetAcceptsFirstResponder(true);
}

TKFRadioCluster::~TKFRadioCluster() = default;

void TKFRadioCluster::Create(TKRCountedPtr<TKFRadioCluster>& out)
{
    TKRCountedPtrOut<TKFRadioCluster>(&out).AdoptNew(new TKFRadioCluster);
}

const char* TKFRadioCluster::GetClassName() { return kClassName; }

void TKFRadioCluster::DrawContent(IKRGraphicContext*, const TKRRect&) {}

// ---- the children

TKFLeafPart* TKFRadioCluster::FindChild(int32_t partID)
{
    TStopBelow stopBelow;
    // The first match in list order wins when two children share an ID; without a match the
    // callers leave the choice as it is.
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (TKFLeafPart* found = children[i]->FindPartByIDPtr(partID, &stopBelow))
            return found;
    return nullptr;
}

void TKFRadioCluster::UncheckOthers(TKFLeafPart* chosen, bool invalidate)
{
    // Held for the pass: a child's answer may change the list.
    TKRCountedPtrArray<TKFLeafPart> children;
    children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] != chosen)
            SetChecked(children[i], false, invalidate, false);
}

void TKFRadioCluster::ReadSubParts(TKRiostream& stream)
{
    // The node part has to read the children first, as the default choice is made from the
    // finished list.
    TKFNodePart::ReadSubParts(stream);
    TKRCountedPtr<TKFLeafPart> first;
    if (GetChildren().GetCount() != 0)
        first = GetChildren()[0];
    if (!first) {
        fChosenID = kNoneChosen;
        return;
    }
    // Notified, so that the message below unchecks the others.
    SetChecked(first, true, true, true);
    // Covers a child that took the check without a report reaching HandleMessage. If it did not
    // take it, the chosen ID is left alone.
    if (IsChecked(first))
        fChosenID = first->GetPartID();
}

void TKFRadioCluster::SetAllEnabled(bool enabled)
{
    GetPartInfo().enabled = enabled;
    // Reaches the direct children only; parts nested inside them keep their own flag.
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        children[i]->GetPartInfo().enabled = enabled;
}

// ---- the value

void TKFRadioCluster::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!value || type != KFValueTypeInt32) {
        TKFNodePart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    const int32_t partID = *static_cast<const int32_t*>(value);
    TKRCountedPtr<TKFLeafPart> child(FindChild(partID));
    if (!child)
        return;
    // fChosenID still holds the old ID here, and has to: HandleMessage passes over a child that is
    // already the chosen one, and the others would then stay checked.
    SetChecked(child, true, invalidate, notify);
    // Notified, the child's message 5 does the rest.
    if (notify)
        return;
    // Without notification no message comes back, so the ID and the other children are brought
    // into line here.
    fChosenID = partID;
    UncheckOthers(child, invalidate);
}

bool TKFRadioCluster::StoreValue(const void* value, uint32_t type)
{
    if (!value || type != KFValueTypeInt32)
        return TKFNodePart::StoreValue(value, type);
    const int32_t partID = *static_cast<const int32_t*>(value);
    TKRCountedPtr<TKFLeafPart> child(FindChild(partID));
    if (!child)
        return false;
    // Compared before the child is touched. The right ID with its child unchecked still counts as
    // a change.
    const bool changed = partID != fChosenID || !IsChecked(child);
    SetChecked(child, true, false, false);
    fChosenID = partID;
    UncheckOthers(child, false);
    return changed;
}

void TKFRadioCluster::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeInt32) {
        TKFNodePart::ValueChanged(type, invalidate, notify);
        return;
    }
    if (invalidate)
        Invalidate();
    if (notify)
        BroadcastValueChanged();
}

void TKFRadioCluster::GetValue(void* value, uint32_t type)
{
    if (value && type == KFValueTypeInt32) {
        *static_cast<int32_t*>(value) = fChosenID;
        return;
    }
    // A cluster inside another cluster therefore reads as unchecked, and its report is not taken
    // by the outer one as a choice.
    if (value && type == KFValueTypeBool) {
        *static_cast<uint8_t*>(value) = 0;
        return;
    }
    TKFNodePart::GetValue(value, type);
}

// ---- messages, keys and the mouse

uint8_t TKFRadioCluster::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFPartMessageValueChanged || !sender)
        return TKFNodePart::HandleMessage(code, sender, data);
    // Only a child's own report counts: the cluster's report and those from further
    // down travel on.
    TKRCountedPtr<TKFLeafPart> chosen;
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount() && !chosen; ++i)
        if (children[i]->AsResponder() == sender)
            chosen = children[i];
    // Three reports are passed on unchanged: one from a sender that is no direct child, one from
    // the child already chosen, and one from a child that is not checked, such as a radio just
    // released.
    if (!chosen || chosen->GetPartID() == fChosenID || !IsChecked(chosen))
        return TKFNodePart::HandleMessage(code, sender, data);

    // The old ID is kept to find the area to redraw, while the new one is stored before the others
    // are unchecked, so GetValue already answers it during the pass.
    const int32_t oldID = fChosenID;
    fChosenID = chosen->GetPartID();
    TKRRect update;
    chosen->GetBoundsInParent(update);
    TKRCountedPtrArray<TKFLeafPart> held;
    // A counted copy, so that the pass does not depend on the live list while children are being
    // set.
    held = children;
    for (uint32_t i = 0; i < held.GetCount(); ++i) {
        TKFLeafPart* child = held[i];
        if (child == chosen.Get())
            continue;
        // Only the old and the new choice change their look, so the update area is built from
        // these two and not from the whole cluster.
        if (child->GetPartID() == oldID) {
            TKRRect old;
            child->GetBoundsInParent(old);
            update.Union(old);
        }
        SetChecked(child, false, true, false);
    }
    chosen->BroadcastEnable(true);
    // The cluster's report takes the place of the child's: returning 1 without calling the node
    // part ends the child's message here.
    BroadcastValueChanged();
    AddUpdateRect(update);
    return 1;
}

bool TKFRadioCluster::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!event || event->character != kSpaceCharacter)
        return TKFNodePart::HandleCommandKey(event);
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    const uint32_t count = children.GetCount();
    if (count == 0)
        return true;
    // Stays 0 when no child has the chosen ID, so the first is taken. With three children and the
    // last chosen, i is 2, 3 < 3 fails and the choice wraps to 0.
    uint32_t next = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (children[i]->GetPartID() == fChosenID) {
            next = i + 1 < count ? i + 1 : 0;
            break;
        }
    int32_t partID = children[next]->GetPartID();
    TOwnValueScope own(*this);
    SetValue(&partID, KFValueTypeInt32, true, true);
    return true;
}

void TKFRadioCluster::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                        TKRPlatformEvent* event)
{
    // The children get the click first, and the cluster takes the keys only if it was handled, so
    // a click on empty space leaves the first responder alone.
    TKFNodePart::DispatchMouseDown(result, point, event);
    if (result.IsHandled())
        BecomeFirstResponder();
}

void TKFRadioCluster::RequestBringToFront(bool flag)
{
    TKFNodePart::RequestBringToFront(flag);
    Invalidate();
}

// ---- the 'Node' section

void TKFRadioCluster::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key != KFCode("DspF")) {
        TKFNodePart::ReadToken(key, stream);
        return;
    }
    fDisplayFlag = KRReadTokenBool(stream);
    // Kept apart from the flag's value, as the default of 1 could not be told from a 1 that was
    // read.
    fDisplayFlagRead = 1;
}

void TKFRadioCluster::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    if (fDisplayFlagRead)
        KRWriteBoolToken(stream, KFCode("DspF"), fDisplayFlag != 0);
}
