/*
 * Fills a node with a part tree loaded by id. Reading the section only stores the id and the flag;
 * ReadSubParts then loads the tree, while SetReferencedNodeID empties the node first, and both go
 * through LoadReferencedTree. A list of the ids under load, shared by all parts of this class and
 * held without a lock, ends the recursion when a tree refers back to itself.
 */
#include "parts/KFNodeReferencePart.h"

#include "KRArray.h"
#include "KRException.h"
#include "KRTokenValues.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"

namespace {

// The ids of the 'Node' resources being loaded now, outermost first.
TKRArray<int16_t>& LoadingPath()
{
    static TKRArray<int16_t> path;
    return path;
}

bool IsBeingLoaded(int16_t id)
{
    const TKRArray<int16_t>& path = LoadingPath();
    for (uint32_t i = 0; i < path.GetCount(); ++i)
        if (path[i] == id)
            return true;
    return false;
}

// Keeps an id on the loading path while its tree is read.
class TKFLoadingNode {
public:
    explicit TKFLoadingNode(int16_t id)
    {
        // When the append fails, the constructor throws and the destructor does not run, so no
        // other load's id is popped.
        if (!LoadingPath().Append(id))
            KR_THROW(KRErrOutOfMemory);
    }
    // Loads nest, so the last id is this object's own. It is dropped on an exception as well,
    // which keeps the id loadable later.
    ~TKFLoadingNode() { LoadingPath().SetCount(LoadingPath().GetCount() - 1); }
    TKFLoadingNode(const TKFLoadingNode&) = delete;
    TKFLoadingNode& operator=(const TKFLoadingNode&) = delete;
};

} // namespace

const char TKFNodeReferencePart::kClassName[] = "TKFNodeReferencePart";

TKFNodeReferencePart::TKFNodeReferencePart() : fReferencedNodeID(0), fResize(0) {}

void TKFNodeReferencePart::Create(TKRCountedPtr<TKFNodeReferencePart>& out)
{
    TKRCountedPtrOut<TKFNodeReferencePart>(&out).AdoptNew(new TKFNodeReferencePart);
}

TKFNodeReferencePart::~TKFNodeReferencePart() {}

KRErr TKFNodeReferencePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFNodeReferencePartInterfaceID)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKFNodeReferencePart>(
        static_cast<TKRCountedPtr<IKFNodeReferencePart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TKFNodeReferencePart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFNodeReferencePart::Release() { return TKFNodePart::Release(); }

const char* TKFNodeReferencePart::GetClassName() { return kClassName; }

void TKFNodeReferencePart::LoadReferencedTree()
{
    // If tree 5 holds a reference to 5, the outer load has put 5 on the path, so the inner part
    // returns here and gets no tree.
    if (IsBeingLoaded(fReferencedNodeID))
        return;
    TKRCountedPtr<TKFLeafPart> tree;
    {
        TKFLoadingNode loading(fReferencedNodeID);
        KFLoadPartFromResource(KFCode("Node"), fReferencedNodeID, &tree, false);
    }
    if (!tree)
        return;
    AddChild(tree);
    if (fResize) {
        // The tree takes the reference part's own size.
        TKRRect bounds;
        GetLocalBounds(bounds);
        tree->SetSize(TKRPoint(bounds.right - bounds.left, bounds.bottom - bounds.top), true, true);
    }
}

void TKFNodeReferencePart::ReadSubParts(TKRiostream& stream)
{
    TKFNodePart::ReadSubParts(stream);
    if (fReferencedNodeID != 0)
        LoadReferencedTree();
}

void TKFNodeReferencePart::SetReferencedNodeID(int16_t id)
{
    fReferencedNodeID = id;
    // RemoveChild changes the node's own list, so the loop walks a copy, whose references also
    // keep each child alive through Close and its removal.
    TKRCountedPtrArray<TKFLeafPart> children;
    children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        children[i]->Close();
        RemoveChild(children[i]);
    }
    LoadReferencedTree();
}

void TKFNodeReferencePart::WriteChildren(TKRiostream& stream)
{
    KRWriteBoolToken(stream, KFCode("CInN"), true);
}

uint32_t TKFNodeReferencePart::GetSectionKey() { return KFCode("NRef"); }

void TKFNodeReferencePart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("NRes"):
        // The low 16 bits are kept and read as signed: -1 is written as 0xFFFFFFFF, masked to
        // 0xFFFF and comes back as -1.
        fReferencedNodeID = static_cast<int16_t>(KRReadTokenLong(stream) & 0xFFFF);
        return;
    case KFCode("NRrs"):
        fResize = KRReadTokenBool(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFNodeReferencePart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteLongToken(stream, KFCode("NRes"), fReferencedNodeID);
    KRWriteBoolToken(stream, KFCode("NRrs"), fResize != 0);
}
