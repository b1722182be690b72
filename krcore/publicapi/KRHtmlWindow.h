// The platform's window that shows a text or an address for the framework's HTML part.
// On Windows it only keeps its bounds: it shows nothing, and never opens, fetches or
// launches what it is given.
#pragma once

#include "KRObject.h"
#include "KRRect.h"

class TKRPlatformWindow;
class TKRString;

class TKRHtmlWindow : public TKRObject {
public:
    TKRHtmlWindow() : fBounds(0, 0, 0, 0) {}
    TKRHtmlWindow(const TKRHtmlWindow&) = delete;
    TKRHtmlWindow& operator=(const TKRHtmlWindow&) = delete;
    virtual ~TKRHtmlWindow() = default;

    virtual void SetBounds(const TKRRect& bounds)
    {
        fBounds.left = bounds.left;
        fBounds.right = bounds.right;
        fBounds.top = bounds.top;
        fBounds.bottom = bounds.bottom;
    }
    // The text or address to show.
    virtual void ShowContent(const TKRString& text) { (void)text; }
    virtual void SpareHookA(void* argument) = 0;
    virtual void SpareHookB() = 0;

    const TKRRect& GetBounds() const { return fBounds; }

private:
    TKRRect fBounds;
};

// A new window for the caller to delete; null when memory runs out (nothing raised).
// The platform window it is to appear in is not used.
TKRHtmlWindow* KRNewHtmlWindow(TKRPlatformWindow* window);
