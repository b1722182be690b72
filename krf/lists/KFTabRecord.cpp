/*
 * Draws one tab either as named artwork or as an icon in an oval, asking the owning tab part at
 * each call which of the two applies. Layout comes first: SetRect stores the rectangle and, for
 * named tabs, makes the images that DrawNamed uses. ForgetLayout has to run before a change of
 * side shows, because SetRect does not replace an image it already holds. The page is independent
 * of layout and drawing and is loaded when GetPage first needs it.
 */
#include "lists/KFTabRecord.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRTextStyle.h"
#include "core/KFCode.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"

namespace {

// The lines the images' errors name.
enum : int32_t {
    kLineSelectedImage = 1580,
    kLineNormalImage = 1587,
};

// A named tab's text: standard style 2, shortened at its end to the rectangle.
constexpr int32_t kNameStyle = 2;
constexpr uint32_t kNameAlignment = 0x21;
constexpr uint32_t kAcrossFlags = 2;
constexpr uint32_t kAlongSideFlags = 0x12;

// An icon tab's outline, and how see-through a disabled or a resting tab draws.
constexpr uint32_t kOutlineMode = 4;
constexpr uint32_t kOutlinePattern = 0;
constexpr uint32_t kOutlineWidth = 2;
constexpr float kDisabledTransparency = 0.8f;
constexpr float kRestingIconTransparency = 0.6f;

} // namespace

KFTabRecord::KFTabRecord(TKFTabPart* owner, int16_t pageNodeID, TKFLeafPart* page,
                         const TKRString& name, int16_t iconID)
    : fID(-1), fName(name), fPageNodeID(pageNodeID), fPage(page), fSelected(false), fHover(false),
      fEnabled(true), fRect(0, 0, 0, 0), fOwner(owner)
{
    fIcon.SetImageID(iconID, KRNoTintIndex, 1.0f, 1.0f);
}

KFTabRecord::~KFTabRecord() = default;

TKFLeafPart* KFTabRecord::GetPage()
{
    // The node id is cleared only after the load returns, so a load that throws is tried again by
    // the next call. Once it is cleared, a page let go by ReleasePage is not loaded a second time
    // and the result is null.
    if (!fPage && fPageNodeID != KFTabNoPageNode) {
        TKRCountedPtr<TKFLeafPart> loaded;
        KFLoadPartFromResource(KFCode("Node"), fPageNodeID, &loaded, false);
        // Looked for once: a missing resource leaves the tab without a page.
        fPageNodeID = KFTabNoPageNode;
        fPage = loaded;
    }
    return fPage.Get();
}

void KFTabRecord::ForgetLayout()
{
    fSelectedImage = nullptr;
    fNormalImage = nullptr;
    fRect = TKRRect(0, 0, 0, 0);
}

void KFTabRecord::LoadImage(TKRCountedPtr<TKFScalableImage>& image, int16_t id, int32_t line)
{
    // An out-of-memory error from Create goes out as a bad parameter with the caller's line; its
    // other errors pass unchanged. LoadFromResource stands outside the try, so its errors are not
    // translated.
    try {
        TKFScalableImage::Create(image);
    } catch (const TKRException& e) {
        if (e.GetCode() == KRErrOutOfMemory)
            KRThrow(KRErrBadParameter, KFTabPartSourcePath, line);
        throw;
    }
    image->LoadFromResource(id);
}

void KFTabRecord::SetRect(const TKRRect& rect)
{
    // This also stops 0, 0, 0, 0 on a new or forgotten tab, so such a call loads no image.
    if (rect == fRect)
        return;
    fRect = rect;
    if (fOwner->HasIconTabs())
        return;
    const bool top = fOwner->GetTabSide() == KFTabSideTop;
    if (!fSelectedImage)
        LoadImage(fSelectedImage, top ? KFTabSelectedBody : KFTabSideSelectedBody,
                  kLineSelectedImage);
    if (!fNormalImage)
        LoadImage(fNormalImage, top ? KFTabNormalBody : KFTabSideNormalBody, kLineNormalImage);
    fSelectedImage->SetBounds(rect);
    fNormalImage->SetBounds(rect);
}

// ---- drawing

void KFTabRecord::Draw(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    // Being current is decided by the tab part's current id, not by fSelected.
    const bool current = fOwner->GetCurrentTab() == fID;
    if (fOwner->HasIconTabs())
        DrawIcon(context, update, current);
    else
        DrawNamed(context, update, current);
}

void KFTabRecord::DrawNamed(IKRGraphicContext* context, const TKRRect& update, bool current)
{
    TKRSaveFont savedFont(context);
    if (fSelectedImage && fNormalImage)
        (current ? fSelectedImage : fNormalImage)->Draw(context, update);
    uint32_t role = KFCode("TxVL");
    if (current)
        role = KFCode("TxVD");
    else if (fHover)
        role = KFCode("HlCl");
    context->SetTextColor(KFSchemeColor(role));
    if (const TKRTextStyle* style = KRGetStandardTextStyle(kNameStyle))
        context->SetTextStyle(*style);
    if (fOwner->IsVertical()) {
        const TKRRect text(fRect.left + 7, fRect.top + 4, fRect.right, fRect.bottom - 7);
        context->DrawTextInRect(text, fName, kNameAlignment, kAlongSideFlags);
    } else {
        // A tab at 0, 0, 100, 24 gets its text in 7, 7, 96, 24.
        const TKRRect text(fRect.left + 7, fRect.top + 7, fRect.right - 4, fRect.bottom);
        context->DrawTextInRect(text, fName, kNameAlignment, kAcrossFlags);
    }
}

void KFTabRecord::DrawIcon(IKRGraphicContext* context, const TKRRect& update, bool current)
{
    if (!fEnabled)
        context->SetTransparency(kDisabledTransparency);
    TKRRect oval = fRect;
    oval.Inset(1, 1);
    context->FillOvalWithColor(oval, KFSchemeColor(current ? KFCode("CtCl") : KFCode("CtDa")));
    if (fIcon.HasImage()) {
        float transparency = kRestingIconTransparency;
        // Disabled wins over current and hover: a disabled current tab draws its icon at 0.8, an
        // enabled current one at 0 and an enabled resting one at 0.6.
        if (!fEnabled)
            transparency = kDisabledTransparency;
        else if (current || fHover)
            transparency = 0.0f;
        fIcon.SetTransparency(transparency);
        fIcon.Draw(context, fRect, &update);
    }
    context->SetPen(kOutlineMode, kOutlinePattern, kOutlineWidth, KFSchemeColor(KFCode("MADa")));
    context->FrameOval(oval);
    // Without these two resets, later drawing in the same context would keep a disabled tab's 0.8
    // and the outline's pen.
    context->SetTransparency(0.0f);
    context->SetDefaultPen();
}
