// The node-reference part: a node whose content is another part tree, kept in a 'Node'
// resource of its own. Its record holds only that resource's id and a resize flag; when
// the part is read, or its id changes, it loads the tree from the resource-file chain as
// its last child. The tree is never written into the record, so one 'Node' resource can
// be shared by many windows. Its section is 'NRef'.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"

class IKFNodeReferencePart : public IKRUnknown {
public:
    virtual int16_t GetReferencedNodeID() = 0;
    // Replaces every child with the tree of the new id.
    virtual void SetReferencedNodeID(int16_t id) = 0;
    virtual bool GetResizeFlag() = 0;
    // Only stores the flag.
    virtual void SetResizeFlag(bool resize) = 0;

protected:
    ~IKFNodeReferencePart() = default;
};

class TKFNodeReferencePart : public TKFNodePart, public IKFNodeReferencePart {
public:
    static const char kClassName[];

    TKFNodeReferencePart();
    static void Create(TKRCountedPtr<TKFNodeReferencePart>& out);
    ~TKFNodeReferencePart() override;

    // The node-reference identifier answers the IKFNodeReferencePart side.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    const char* GetClassName() override;
    // The node's children, then the referenced tree as the last child.
    void ReadSubParts(TKRiostream& stream) override;
    // Only 'CInN' 1: the referenced tree is not part of the record.
    void WriteChildren(TKRiostream& stream) override;

    // ---- IKFNodeReferencePart
    int16_t GetReferencedNodeID() override { return fReferencedNodeID; }
    void SetReferencedNodeID(int16_t id) override;
    bool GetResizeFlag() override { return fResize != 0; }
    void SetResizeFlag(bool resize) override { fResize = resize; }

    // ---- the stream side: 'NRes', 'NRrs'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    // Loads 'Node' of the id through the whole chain and adds it; a tree that is being
    // loaded already on this path (one that refers to itself) is not loaded again.
    void LoadReferencedTree();

    int16_t fReferencedNodeID;
    uint8_t fResize;
};
