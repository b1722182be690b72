// The synchronizer: a node part that copies the value of its source child into its
// destination child whenever the source reports a change. The destination is not told
// to report the copy, so two synchronizers of a pair cannot echo a change back and
// forth. The children are found by part ID once the tree has been read. Its section is
// 'Sync'.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"

class TKFSynchronizerPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFSynchronizerPart();
    static void Create(TKRCountedPtr<TKFSynchronizerPart>& out);
    ~TKFSynchronizerPart() override;

    const char* GetClassName() override;
    // With the source, destination and data type all set, the two children are looked
    // up (null when absent).
    void ReadSubParts(TKRiostream& stream) override;

    // ---- the responder side: the source's message 5 is copied, then goes on
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The children's pointers go before the node lets its children go.
    void Disconnect() override;

    // ---- the stream side: 'SrcP', 'DstP', 'DtaT'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- plain members
    uint32_t GetSource() const { return fSource; }
    void SetSource(uint32_t id) { fSource = id; }
    uint32_t GetDestination() const { return fDestination; }
    void SetDestination(uint32_t id) { fDestination = id; }
    uint32_t GetDataType() const { return fDataType; }
    void SetDataType(uint32_t type) { fDataType = type; }
    IKFPart* GetSourcePart() const { return fSourcePart; }
    IKFPart* GetDestinationPart() const { return fDestinationPart; }

private:
    // The source's value into the destination, in the storage the data type needs.
    void Copy();

    uint32_t fSource;
    uint32_t fDestination;
    uint32_t fDataType;
    IKFPart* fSourcePart;      // a child, not counted
    IKFPart* fDestinationPart; // a child, not counted
};
