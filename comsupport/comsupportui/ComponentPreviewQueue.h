// The one queue of component previews of the process: trees ask for a node's picture,
// a cooperative worker renders the requests one by one through the tree's renderer and
// stores each picture in the node it belongs to. Requests name their node by the path
// of components and slot ids, since nodes die at every rebuild.
#pragma once

#include <cstdint>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "sharedimplementation/ShThreadServices.h"

class IComponentParameters;
class IKRGraphicContext;
class TComponentTreeNode;
class TComponentTreePartCommon;

// One step of a preview path: a component and the slot it fills in its parent.
struct TComponentPreviewStep {
    TKRCountedPtr<IComponentParameters> component;
    uint32_t slotId = 0;
};
using TComponentPreviewPath = std::vector<TComponentPreviewStep>;

// What the host draws previews with.
class IComponentPreviewRenderer : public IKRUnknown {
public:
    // False when it drew nothing.
    virtual bool Render(const TComponentPreviewPath& path, IKRGraphicContext* context) = 0;
    virtual void Abort() = 0;

protected:
    ~IComponentPreviewRenderer() = default;
};

constexpr int32_t KRSmallPreviewSize = 22;

struct TComponentPreviewRequest {
    TKRCountedPtr<TComponentTreePartCommon> tree;
    TKRCountedPtr<IComponentPreviewRenderer> renderer;
    TComponentPreviewPath path;
    int32_t size = 0;

    bool Matches(TComponentTreePartCommon* tree, TComponentTreeNode* node) const;
};

class TComponentPreviewQueue final : public IShRunnable {
public:
    enum : int32_t {
        kWaiting = 0,
        kRendering = 1,
        kNoWorker = 2,
        kStarted = 3,
        kCancelled = 4,
    };

    // The process-wide queue, made on first use; the caller gets a reference.
    static void GetPreviewQueue(TKRCountedPtr<TComponentPreviewQueue>* out);
    // The queue when one lives, no reference added.
    static TComponentPreviewQueue* Current();

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override;
    void Run() override;

    void Enqueue(TComponentTreePartCommon* tree, IComponentPreviewRenderer* renderer,
                 TComponentTreeNode* node, int32_t size, bool priority);
    void Kick();
    void DropTree(TComponentTreePartCommon* tree);
    void DropNode(TComponentTreePartCommon* tree, TComponentTreeNode* node);

    int32_t GetState() const { return fState; }
    size_t CountQueued() const { return fNormal.size() + fPriority.size(); }

    static TComponentPreviewPath PathOf(TComponentTreeNode* node);

private:
    TComponentPreviewQueue() = default;
    ~TComponentPreviewQueue();
    void Store(const TComponentPreviewRequest& request, bool made, void* offscreen);

    uint32_t fCount = 1;
    int32_t fState = kNoWorker;
    uint32_t fThreadId = 0;
    TComponentPreviewRequest fCurrent;
    std::vector<TComponentPreviewRequest> fNormal;
    std::vector<TComponentPreviewRequest> fPriority;
};
