// A counted object for tests of reference counting: it counts its own deletions and
// may hold another node, so that a holder can be the last reference to what it holds.
#pragma once

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class TKRCountingNode : public TKRCountedObject {
public:
    explicit TKRCountingNode(int* deletions) : fDeletions(deletions) {}
    ~TKRCountingNode() override { ++*fDeletions; }

    // A new node whose held node has no other holder; the caller owns the outer one.
    static TKRCountingNode* NewHolder(int* deletions)
    {
        TKRCountingNode* outer = new TKRCountingNode(deletions);
        TKRCountingNode* inner = new TKRCountingNode(deletions);
        outer->fHeld = inner;
        inner->Release();
        return outer;
    }

    int* fDeletions;
    TKRCountedPtr<TKRCountingNode> fHeld;
};
