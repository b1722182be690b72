// The HTML part: a leaf part over which a platform HTML view shows a content. The view
// is made at the first content shown and covers the part's place on the screen; the
// part draws nothing itself. No section of its own: it reads and writes the leaf
// part's.
#pragma once

#include "parts/KFLeafPart.h"

class TKRHtmlWindow;

// What code asks of an HTML part. Counted as the part is.
class IKFHtmlPart : public IKRUnknown {
public:
    virtual IKFPart* GetPart() = 0;
    // Makes the view on first use; the content goes to it unchanged.
    virtual void ShowHtml(const TKRString& content) = 0;

protected:
    ~IKFHtmlPart() = default;
};

class TKFHtmlPart : public TKFLeafPart, public IKFHtmlPart {
public:
    static const char kClassName[];

    // No view yet; the mouse-moved option on.
    TKFHtmlPart();
    // Deletes a view still held.
    ~TKFHtmlPart() override;
    static void Create(TKRCountedPtr<TKFHtmlPart>& out);

    // The leaf part's answers and counting on both sides.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    const char* GetClassName() override;
    // The update, on the screen, goes to the view to show again.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- IKFPart
    // The view follows to the part's new place on the screen.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;

    // ---- the responder side
    // The view is closed and deleted; a later content makes a new one.
    void Disconnect() override;

    // ---- IKFHtmlPart
    IKFPart* GetPart() override { return AsPart(); }
    void ShowHtml(const TKRString& content) override;

    TKRHtmlWindow* GetView() const { return fView; }

private:
    TKRHtmlWindow* fView;
};
