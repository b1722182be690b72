// Bound values: a value control keeps other parts of its window in step with its value.
// The record below, which each such control holds, lists the member parts by part ID in
// the control's token block ('AUMb', one 'UMID' per member) and turns the IDs into part
// references on first use, by asking up the responder chain (message 16) for a finder
// that looks them up in its subtree. Every value change then reaches each member as
// message 15 with the control's typed value record.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRStreamBased.h"
#include "parts/KFNodePart.h"

// Part message 15: a bound control's value; the data points to its typed value record.
constexpr uint32_t KFPartMessageAutoUpdateValue = 15;
// Part message 16 locates the members: the record is the node part's look-up record
// (the members to fill, the IDs to look up, found).
constexpr uint32_t KFPartMessageLocateMembers = KFPartMessageLookUpParts;
using TKFAutoUpdateLocateData = KFPartLookupRecord;

// The key under which controls write the block.
constexpr uint32_t KFAutoUpdateBlockKey = 0x41554D62;  // 'AUMb'
constexpr uint32_t KFAutoUpdateMemberKey = 0x554D4944; // 'UMID'

class TKFAutoUpdate {
public:
    TKFAutoUpdate();
    ~TKFAutoUpdate();
    TKFAutoUpdate(const TKFAutoUpdate&) = delete;
    TKFAutoUpdate& operator=(const TKFAutoUpdate&) = delete;

    // The block at the stream's position: '{', the entries, '}'.
    void Read(TKRiostream& stream);
    // The block under key; nothing at all while there are no member IDs.
    void Write(uint32_t key, TKRiostream& stream);
    // Copies the IDs; the record is unlocated again.
    void SetMemberIDs(const TKRArray<int32_t>& ids);
    // Forgets the located and the procedural members; the IDs stay.
    void ResetMembers();
    // Nothing when the part is a member already; a located record takes it at once.
    void AddProceduralMember(TKFLeafPart* part);
    // Out of the members (with the first equal ID, for a part that has one) and out of
    // the procedural members.
    void RemoveMember(TKFLeafPart* part);
    // Locates the members when not located yet, then hands each member that excluded
    // (when given) does not hold the value as message 15.
    void UpdateMembers(TKFResponder* sender, void* value,
                       const TKRCountedPtrArray<TKFLeafPart>* excluded);

    // Appends an ID and makes the record unlocated (the block reader's step).
    void AddMemberID(int32_t id);

    const TKRCountedPtrArray<TKFLeafPart>& GetMembers() const { return members; }
    const TKRArray<int32_t>& GetMemberIDs() const { return memberIDs; }
    const TKRCountedPtrArray<TKFLeafPart>& GetProceduralMembers() const
    {
        return proceduralMembers;
    }
    bool IsLocated() const { return located != 0; }

private:
    TKRCountedPtrArray<TKFLeafPart> members;
    uint8_t located;
    TKRArray<int32_t> memberIDs;
    TKRCountedPtrArray<TKFLeafPart> proceduralMembers;
};

// Reads and writes a record's block: 'UMID' entries, every other key skipped.
class TKFAutoUpdateStreamHandler : public TKRStreamBased {
public:
    explicit TKFAutoUpdateStreamHandler(TKFAutoUpdate* record) : fRecord(record) {}
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

private:
    TKFAutoUpdate* fRecord;
};

// A node part around bound controls and their members: it answers message 16 by
// looking the IDs up in its own subtree.
class TKFAutoUpdateMembersFinder : public TKFNodePart {
public:
    static const char kClassName[];

    static void Create(TKRCountedPtr<TKFAutoUpdateMembersFinder>& out);
    const char* GetClassName() override;

    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
};
