// The desktop window's layout holder: the root of the pane layout and what the
// desktop and its windoids ask of the whole tree. A windoid is placed by the layout
// id it carries; the tree is laid out over the desktop's layout area.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "kflayout/KFLayoutElement.h"

class TKFDesktopWindow;
class TKFWindoidPart;

// Where the holder's errors are raised from.
constexpr const char* KFLayoutSourcePath = "krf/kflayout/KFLayout";
enum : int32_t {
    KFLayoutLineCanAttach = 37,
    KFLayoutLineAttach = 54,
    KFLayoutLineDetach = 69,
    KFLayoutLineToDesktop = 111,
};

class TKFLayout {
public:
    TKFLayout();
    // The root goes, and with it the tree.
    ~TKFLayout();
    TKFLayout(const TKFLayout&) = delete;
    TKFLayout& operator=(const TKFLayout&) = delete;

    // Whether the tree has an element for the window's layout id; false for a window
    // already in a leaf or without an id. A null window raises KRErrBadParameter, as
    // in the next two.
    bool CanAttachWindow(TKFWindoidPart* window);
    // Into the element named by its layout id, when it is in no leaf yet.
    void AttachWindowToLayout(TKFWindoidPart* window);
    // Out of its leaf, when it is in one.
    void DetachWindowFromLayout(TKFWindoidPart* window);
    // The window of the element with the id, or null.
    TKFWindoidPart* GetWindowForID(uint32_t id);
    // The element's bounds, or the empty rectangle.
    void GetBoundsForID(uint32_t id, TKRRect& out);
    // The root over the desktop's layout area (root coordinates), then its children.
    // Raises KRErrBadParameter when there is no desktop window.
    void LayoutToDesktop();
    // Counted; null empties the holder.
    void SetRootElement(TKFLayoutElement* element);
    TKFLayoutElement* GetRootElement() const { return fRootElement.Get(); }

private:
    TKFLayoutElement* Find(uint32_t id);

    TKRCountedPtr<TKFLayoutElement> fRootElement;
};

// The holder's root laid out over the desktop's layout area (converted to root
// coordinates), then its children; nothing without a root. The holder's own
// LayoutToDesktop and the desktop's ApplyLayout both come here, so the tree follows
// one area whoever asks.
void KFRelayoutDesktop(TKFLayout& layout, TKFDesktopWindow& desktop);
