/*
 * Renders component previews one at a time on a cooperative worker and puts the pictures into tree
 * nodes. A tree calls Enqueue to add a request to the normal or priority list, then Kick to start
 * the worker or give it time; Run takes requests out, renders them and passes results to Store. A
 * request holds a path of components and slot ids, which Matches and FindRequested compare with
 * the tree as it stands. Dropping the request being rendered turns fState to kCancelled, and Run
 * then stores nothing for it.
 */
#include "comsupportui/ComponentPreviewQueue.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRUIImage.h"
#include "comsupportui/ComponentTreePartCommon.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShServices.h"

namespace {

// A plain pointer that holds no reference: the queue lives as long as its callers' references, and
// Release clears this when the last one goes.
TComponentPreviewQueue* gQueue = nullptr;

constexpr int32_t kWorkerStack = 0x20000;
constexpr uint32_t kKickSlice = 15;

// The node a request's path names in its tree now, or null.
TComponentTreeNode* FindRequested(const TComponentPreviewRequest& request)
{
    TComponentTreePartCommon* tree = request.tree.Get();
    if (!tree || request.path.empty())
        return nullptr;
    if (IComponentParameters* own = request.path[0].component.Get())
        return tree->FindNode(own);
    TComponentTreeNodeArray& nodes = tree->GetNodes();
    if (request.path.size() < 2)
        return nodes.GetCount() != 0 ? &nodes[0] : nullptr;
    // An empty slot has no component to search by, so it is found through its parent's component
    // and the slot id; rows with isAddRow set are passed over.
    TComponentTreeNode* parent = tree->FindNode(request.path[1].component.Get());
    for (TComponentTreeNode* c = parent ? parent->GetFirstChild() : nullptr; c;
         c = c->GetNextSibling())
        if (!c->isAddRow && !c->component && c->slotId == request.path[0].slotId)
            return c;
    return nullptr;
}

} // namespace

bool TComponentPreviewRequest::Matches(TComponentTreePartCommon* asking,
                                       TComponentTreeNode* node) const
{
    if (tree.Get() != asking || !node || path.empty())
        return false;
    if (node->component)
        return path[0].component.Get() == node->component;
    if (path[0].component)
        return false;
    if (path.size() < 2)
        return true;
    TComponentTreeNode* parent = node->GetParentNode();
    return parent && path[1].component.Get() == parent->component && path[0].slotId == node->slotId;
}

TComponentPreviewPath TComponentPreviewQueue::PathOf(TComponentTreeNode* node)
{
    TComponentPreviewPath path;
    // Steps run from the node up to its root, so step 0 is the node and step 1 its parent.
    for (TComponentTreeNode* n = node; n; n = n->GetParentNode()) {
        TComponentPreviewStep step;
        step.component = n->component;
        step.slotId = n->slotId;
        path.push_back(step);
    }
    return path;
}

void TComponentPreviewQueue::GetPreviewQueue(TKRCountedPtr<TComponentPreviewQueue>* out)
{
    if (!out)
        return;
    if (!gQueue) {
        gQueue = new TComponentPreviewQueue;
        // The new queue starts with a count of 1, and that reference is the one the caller adopts,
        // so no AddRef is made.
        TKRCountedPtrOut<TComponentPreviewQueue>(out).AdoptNew(gQueue);
        return;
    }
    *out = gQueue;
}

TComponentPreviewQueue* TComponentPreviewQueue::Current() { return gQueue; }

KRErr TComponentPreviewQueue::QueryInterface(const KRInterfaceId&, void*)
{
    return KRErrNoInterface;
}

uint32_t TComponentPreviewQueue::Release()
{
    const uint32_t left = --fCount;
    if (left == 0) {
        if (gQueue == this)
            gQueue = nullptr;
        delete this;
    }
    return left;
}

TComponentPreviewQueue::~TComponentPreviewQueue()
{
    // Run holds a reference and zeroes fThreadId before letting it go, so a worker that ends
    // normally does not kill its own thread here.
    if (fThreadId && gShCooperativeThreads) {
        gShCooperativeThreads->KillCooperativeThread(fThreadId);
        gShCooperativeThreads->Yield(0);
    }
    fNormal.clear();
    fPriority.clear();
}

void TComponentPreviewQueue::Enqueue(TComponentTreePartCommon* tree,
                                     IComponentPreviewRenderer* renderer, TComponentTreeNode* node,
                                     int32_t size, bool priority)
{
    if (!tree || !node)
        return;
    // A picture already being drawn at this size need not be queued again; after a cancel the
    // state differs, so the node can be queued anew.
    if (fState == kRendering && fCurrent.size == size && fCurrent.Matches(tree, node))
        return;
    std::vector<TComponentPreviewRequest>& queue = priority ? fPriority : fNormal;
    for (const TComponentPreviewRequest& r : queue)
        if (r.size == size && r.Matches(tree, node))
            return;
    TComponentPreviewRequest request;
    request.tree = tree;
    request.renderer = renderer;
    request.path = PathOf(node);
    request.size = size;
    queue.push_back(std::move(request));
}

void TComponentPreviewQueue::Kick()
{
    if (!gShCooperativeThreads)
        return;
    if (fState == kNoWorker) {
        fThreadId = gShCooperativeThreads->StartCooperativeThread(this, kWorkerStack);
        // With no thread id the state stays kNoWorker, so the next Kick tries again.
        if (fThreadId)
            fState = kStarted;
        return;
    }
    gShCooperativeThreads->Yield(kKickSlice);
}

void TComponentPreviewQueue::DropTree(TComponentTreePartCommon* tree)
{
    // Walking backwards keeps the indexes still to visit valid when an entry is erased.
    for (std::vector<TComponentPreviewRequest>* q : {&fNormal, &fPriority})
        for (size_t i = q->size(); i-- > 0;)
            if ((*q)[i].tree.Get() == tree)
                q->erase(q->begin() + static_cast<std::ptrdiff_t>(i));
    if (fState == kRendering && fCurrent.tree.Get() == tree) {
        // The state changes before Abort, so if the abort makes Render throw, Run sees a cancelled
        // request and not a failure. fCurrent stays in place because Run is still using its path.
        fState = kCancelled;
        if (fCurrent.renderer)
            fCurrent.renderer->Abort();
    }
}

void TComponentPreviewQueue::DropNode(TComponentTreePartCommon* tree, TComponentTreeNode* node)
{
    // Requests for the node go in both sizes, since Matches does not look at the size.
    for (std::vector<TComponentPreviewRequest>* q : {&fNormal, &fPriority})
        for (size_t i = q->size(); i-- > 0;)
            if ((*q)[i].Matches(tree, node))
                q->erase(q->begin() + static_cast<std::ptrdiff_t>(i));
    if (fState == kRendering && fCurrent.Matches(tree, node)) {
        fState = kCancelled;
        if (fCurrent.renderer)
            fCurrent.renderer->Abort();
    }
}

void TComponentPreviewQueue::Run()
{
    // The queue outlives its worker's run.
    TKRCountedPtr<TComponentPreviewQueue> keep(this);
    fState = kWaiting;
    try {
        for (;;) {
            while (fState == kRendering && gShCooperativeThreads)
                gShCooperativeThreads->Yield(0);
            // Chosen anew on every round, so a priority request added during a render goes ahead
            // of the normal ones still waiting.
            std::vector<TComponentPreviewRequest>& queue = !fPriority.empty() ? fPriority : fNormal;
            if (queue.empty())
                break;
            fCurrent = std::move(queue.front());
            queue.erase(queue.begin());
            if (!fCurrent.renderer) {
                fCurrent = TComponentPreviewRequest();
                continue;
            }
            fState = kRendering;
            TKRCountedPtr<IComponentPreviewRenderer> renderer = fCurrent.renderer;
            TKROffscreen* offscreen =
                KRNewOffscreen(fCurrent.size, fCurrent.size, 32, 0, 0, true, true);
            bool made = false;
            if (offscreen) {
                TKRCountedPtr<TKRGraphicContext> context;
                KRMakeGraphicContext(offscreen, &context);
                try {
                    made = context && renderer->Render(fCurrent.path, context.Get());
                } catch (TKRException&) {
                    // A throw after a cancel just ends that render. Any other goes to the outer
                    // catch, which ends the worker and drops the requests still waiting, so the
                    // offscreen is deleted first.
                    if (fState != kCancelled) {
                        delete offscreen;
                        throw;
                    }
                }
                if (context)
                    context->SetTargetOffscreen(nullptr);
            }
            if (fState != kCancelled)
                Store(fCurrent, made && offscreen, offscreen);
            delete offscreen;
            fCurrent = TComponentPreviewRequest();
            fState = kWaiting;
        }
    } catch (TKRException&) {
        fCurrent = TComponentPreviewRequest();
    }
    fNormal.clear();
    fPriority.clear();
    fThreadId = 0;
    fState = kNoWorker;
}

void TComponentPreviewQueue::Store(const TComponentPreviewRequest& request, bool made,
                                   void* offscreen)
{
    // The tree may have been rebuilt during the render, so the node is looked up afresh; without
    // one the picture is dropped.
    TComponentTreeNode* node = FindRequested(request);
    if (!node)
        return;
    if (made) {
        TKRCountedPtr<TKRUIImage> image;
        KRNewUIImageFromDescription(static_cast<TKROffscreen*>(offscreen), true, &image,
                                    KRNoTintIndex);
        if (request.size == KRSmallPreviewSize) {
            node->smallPreview = image.Get();
            node->smallPreviewDone = 1;
        } else {
            node->largePreview = image.Get();
            node->largePreviewDone = 1;
        }
    } else {
        // A failure at either size empties both pictures and marks both done.
        node->smallPreview = nullptr;
        node->largePreview = nullptr;
        node->smallPreviewDone = 1;
        node->largePreviewDone = 1;
    }
    if (!request.tree->IsRebuildPending())
        request.tree->RedrawNodePreview(node);
}
