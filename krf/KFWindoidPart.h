// The windoid: a window the framework draws itself, a part in one of the desktop
// window's layers rather than a window of the operating system. This is the windoid's
// first form: its kind, the layer the desktop put it into, its place in the desktop's
// pane layout (the layout bin id 'BnID' and the leaf that holds it) and the hooks the
// layout calls while a pane is sized. It has no adornments and no content part of its
// own yet: its own tree is its content, and its client rectangle is its bounds on the
// screen.
#pragma once

#include <cstdint>

#include "KFBaseWindow.h"
#include "KFPartGlobals.h"

class TKFLayoutLeaf;

// The kinds of windoid; the kind chooses the desktop layer.
enum : int32_t {
    KFWindoidKindNone = -1,
    KFWindoidKindDecoration = 0,
    KFWindoidKindTool = 1,
    KFWindoidKindDocument = 2,
    KFWindoidKindDocked = 3,
    KFWindoidKindFloating = 4,
    KFWindoidKindDialog = 5,
    KFWindoidKindMenu = 6,
};

// What a windoid tells its listeners while it is sized (sender: the windoid).
constexpr uint32_t KFWindoidResizeStartedMessage = 100;
constexpr uint32_t KFWindoidResizedMessage = 101;

class TKFWindoidPart : public TKFBaseWindow {
public:
    // A hidden windoid of the kind.
    explicit TKFWindoidPart(int32_t kind);
    // The same with the record copied in (the part takes the record's bounds).
    TKFWindoidPart(const TKRWindowInfo& info, int32_t kind);
    // Leaves the layout leaf that holds it, if any: the leaf must not point at a
    // windoid that is gone.
    ~TKFWindoidPart() override;

    // A document windoid; its first reference goes to out.
    static void Create(TKRCountedPtr<TKFWindoidPart>& out);
    static void Create(TKRCountedPtr<TKFWindoidPart>& out, const TKRWindowInfo& info, int32_t kind);

    // ---- IKRUnknown
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;

    int32_t GetKind() const { return fKind; }

    // ---- the desktop layer; the desktop window sets and clears it
    void SetLayerPart(TKFNodePart* layer);
    TKFNodePart* GetLayerPart() const { return fLayer.Get(); }

    // ---- the pane layout
    // The id of the layout element the windoid belongs in, 0 for none.
    uint32_t GetLayoutBinID() const { return fLayoutBinID; }
    void SetLayoutBinID(uint32_t id) { fLayoutBinID = id; }
    // The leaf that holds the windoid, null when it is in none. Only the leaf sets the
    // link, when it attaches the windoid or lets it go.
    TKFLayoutLeaf* GetLayoutLeaf() const { return fLayoutLeaf; }
    void SetLayoutLeaf(TKFLayoutLeaf* leaf) { fLayoutLeaf = leaf; }
    // The leaf's constraint on the split of its pane (in and out); drawers keep it at
    // their minimum.
    virtual void OnDocked(int32_t orientation, int32_t& split);
    // The windoid's height for sides 1 and 3, its width otherwise.
    virtual int32_t GetEdgeInset(int32_t side);
    // The rectangle the leaf gives it, in root coordinates.
    virtual void SetBoundsFromLayout(const TKRRect& rootRect);

    // ---- the base window's operations
    int32_t GetContentOriginH() override;
    int32_t GetContentOriginV() override;
    void GetContentPartRef(TKRCountedPtr<TKFLeafPart>& out) override;
    TKFLeafPart* GetContentPartRaw() override;
    bool IsDocumentWindow() override;
    bool ActsAsDocumentWindow() override;
    bool IsDocumentKind() override;
    bool MayClose() override;
    // Tell the listeners; the pane layout calls them around a drag of its split.
    void ResizeStarted() override;
    void Resized(const TKRPoint& newSize) override;
    // A windoid shows itself when it is read, not when its document opens.
    void OpenWindow() override;

    // ---- IKFWindow
    void Show(bool show, bool activate) override;
    // To the front of its layer, unless it is closing.
    void BringToFront() override;
    // The windoid's bounds in screen coordinates.
    void GetClientRect(TKRRect& rect) override;
    // In screen coordinates; a rectangle whose right or bottom lies before its left
    // or top is first made well-formed.
    void SetPlatformBounds(const TKRRect& rect, bool invalidate, bool notify) override;
    IKFPart* AsPartAgain() override;

    // ---- the responder side
    // The leaf lets go of the windoid and the layer goes.
    void Disconnect() override;

    // ---- the stream side: 'BnID' joins the 'Wind' section
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

private:
    void Initialise(int32_t kind);
    void LeaveLayoutLeaf();

    int32_t fKind;
    TKRCountedPtr<TKFNodePart> fLayer;
    uint32_t fLayoutBinID;
    TKFLayoutLeaf* fLayoutLeaf;
};
