/*
 * Passes a control's value on to the parts bound to it. IDs come from the block or from
 * SetMemberIDs; the first UpdateMembers turns them into part references through the responder
 * chain and adds the procedural members, and later calls reuse that list until something clears
 * located. The IDs are what gets saved, while part references and procedural members last only as
 * long as the record. The stream handler and the finder are helpers for the block and for the
 * lookup.
 */
#include "parts/KFAutoUpdate.h"

#include "KRException.h"
#include "KRTokenValues.h"

namespace {

bool Holds(const TKRCountedPtrArray<TKFLeafPart>& parts, TKFLeafPart* part)
{
    for (uint32_t i = 0; i < parts.GetCount(); ++i)
        if (parts[i] == part)
            return true;
    return false;
}

// Turns a failed append into an exception, so that no caller goes on with a member missing.
void AppendOrRaise(TKRCountedPtrArray<TKFLeafPart>& parts, TKFLeafPart* part)
{
    if (!parts.Append(part))
        KR_THROW(KRErrOutOfMemory);
}

void RemoveFrom(TKRCountedPtrArray<TKFLeafPart>& parts, TKFLeafPart* part)
{
    for (uint32_t i = 0; i < parts.GetCount(); ++i)
        if (parts[i] == part) {
            parts.RemoveElements(i, 1);
            return;
        }
}

} // namespace

// ---- the record

TKFAutoUpdate::TKFAutoUpdate() : located(0) {}

TKFAutoUpdate::~TKFAutoUpdate()
{
    members.Clear();
    proceduralMembers.Clear();
}

void TKFAutoUpdate::Read(TKRiostream& stream)
{
    TKFAutoUpdateStreamHandler handler(this);
    handler.ReadBlock(stream);
}

void TKFAutoUpdate::Write(uint32_t key, TKRiostream& stream)
{
    // Only IDs count here: a record with nothing but procedural members writes no block.
    if (memberIDs.GetCount() == 0)
        return;
    TKFAutoUpdateStreamHandler handler(this);
    KRWriteStreamBasedBlock(handler, stream, key);
}

void TKFAutoUpdate::SetMemberIDs(const TKRArray<int32_t>& ids)
{
    // Copied in full before the swap, so running out of memory leaves the old IDs in place and
    // passing the record's own list works. Unlike ResetMembers, this keeps the procedural members,
    // and the next UpdateMembers adds them again.
    TKRArray<int32_t> copy;
    for (uint32_t i = 0; i < ids.GetCount(); ++i)
        if (!copy.Append(ids[i]))
            KR_THROW(KRErrOutOfMemory);
    memberIDs.Swap(copy);
    located = 0;
    members.Clear();
}

void TKFAutoUpdate::AddMemberID(int32_t id)
{
    if (!memberIDs.Append(id))
        KR_THROW(KRErrOutOfMemory);
    // This drops the procedural members as well, so add those after the block has been read, not
    // before.
    ResetMembers();
}

void TKFAutoUpdate::ResetMembers()
{
    located = 0;
    members.Clear();
    proceduralMembers.Clear();
}

void TKFAutoUpdate::AddProceduralMember(TKFLeafPart* part)
{
    if (!part || Holds(members, part))
        return;
    // An unlocated record puts the part only on the procedural list, and UpdateMembers merges it
    // in later. A located one needs it in members too, since that merge will not run again until
    // the record is reset.
    if (located)
        AppendOrRaise(members, part);
    if (!Holds(proceduralMembers, part))
        AppendOrRaise(proceduralMembers, part);
}

void TKFAutoUpdate::RemoveMember(TKFLeafPart* part)
{
    if (!part)
        return;
    // Held meanwhile: the member list's reference may be the part's last.
    TKRCountedPtr<TKFLeafPart> held(part);
    if (Holds(members, part)) {
        RemoveFrom(members, part);
        // The ID goes as well, else the next lookup or a saved block would bring the part back. An
        // ID of 0 means the part has none.
        const int32_t id = part->GetPartID();
        if (id != 0)
            for (uint32_t i = 0; i < memberIDs.GetCount(); ++i)
                if (memberIDs[i] == id) {
                    memberIDs.RemoveElements(i, 1);
                    break;
                }
    }
    RemoveFrom(proceduralMembers, part);
}

void TKFAutoUpdate::UpdateMembers(TKFResponder* sender, void* value,
                                  const TKRCountedPtrArray<TKFLeafPart>* excluded)
{
    if (!located) {
        members.Clear();
        // The record points at the lists themselves, so whoever answers fills members directly and
        // reports it in handled.
        TKFAutoUpdateLocateData locate = {&members, &memberIDs, 0};
        if (sender)
            sender->ReceiveMessage(KFPartMessageLocateMembers, sender,
                                   reinterpret_cast<intptr_t>(&locate));
        // If nobody answers, this stays 0 and the next value asks again. The procedural members
        // get this value all the same, and the clear above keeps a repeated try from doubling
        // them.
        located = locate.handled;
        for (uint32_t i = 0; i < proceduralMembers.GetCount(); ++i)
            if (!Holds(members, proceduralMembers[i]))
                AppendOrRaise(members, proceduralMembers[i]);
    }
    // A member's answer may change the list: the members of this pass are held.
    TKRCountedPtrArray<TKFLeafPart> targets;
    targets = members;
    for (uint32_t i = 0; i < targets.GetCount(); ++i) {
        // Excluded parts are skipped for this pass only; they stay members.
        if (excluded && Holds(*excluded, targets[i]))
            continue;
        targets[i]->HandleMessage(KFPartMessageAutoUpdateValue, sender,
                                  reinterpret_cast<intptr_t>(value));
    }
}

// ---- its block

void TKFAutoUpdateStreamHandler::ReadToken(uint32_t key, TKRiostream& stream)
{
    // The ID is stored as a plain 32-bit token. The casts here and in WriteTokens undo each other,
    // so a negative ID such as -1 comes back unchanged.
    if (key == KFAutoUpdateMemberKey)
        fRecord->AddMemberID(static_cast<int32_t>(KRReadTokenKey(stream)));
    else
        TKRStreamBased::ReadToken(key, stream);
}

void TKFAutoUpdateStreamHandler::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    const TKRArray<int32_t>& ids = fRecord->GetMemberIDs();
    for (uint32_t i = 0; i < ids.GetCount(); ++i)
        KRWriteKeyToken(stream, KFAutoUpdateMemberKey, static_cast<uint32_t>(ids[i]));
}

// ---- the finder

const char TKFAutoUpdateMembersFinder::kClassName[] = "TKFAutoUpdateMembersFinder";

void TKFAutoUpdateMembersFinder::Create(TKRCountedPtr<TKFAutoUpdateMembersFinder>& out)
{
    TKRCountedPtrOut<TKFAutoUpdateMembersFinder>(&out).AdoptNew(new TKFAutoUpdateMembersFinder);
}

const char* TKFAutoUpdateMembersFinder::GetClassName() { return kClassName; }

uint8_t TKFAutoUpdateMembersFinder::HandleMessage(uint32_t code, TKFResponder* sender,
                                                  intptr_t data)
{
    // It answers as a node that answers lookups does, whatever its own flag says.
    if (code != KFPartMessageLocateMembers)
        return TKFNodePart::HandleMessage(code, sender, data);
    return AnswerPartLookup(data);
}
