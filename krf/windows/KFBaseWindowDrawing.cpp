// The base window's drawing: the background of its colour role, the guard that keeps
// a window whose tree fails to draw from reporting the same failure for ever, and the
// veil over a highlighted window that is not the active one.
#include "windows/KFBaseWindow.h"

#include "KRColorScheme.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRPlatformWindow.h"
#include "windows/KFDesktopWindow.h"

namespace {

// The scheme's role of a window's background.
constexpr int32_t kBackgroundRole = 22;

// Drawing errors a window records between two clean passes.
constexpr int32_t kRecordedDrawingErrors = 2;

// The veil: a light grey at opacity 0.6.
constexpr float kVeilTransparency = 0.4f;
const TKRColorRGB16 kVeilColour(0xDDDD, 0xDDDD, 0xDDDD);

} // namespace

void TKFBaseWindow::DrawInContext(IKRGraphicContext* context, const TKRRect& update)
{
    if (fClosing)
        return;
    if (context)
        context->SetBackColor(g_KRColorScheme.GetRoleColor(kBackgroundRole));
    try {
        TKFNodePart::DrawInContext(context, update);
        fDrawingErrorCount = 0;
    } catch (const TKRException& e) {
        if (fDrawingErrorCount < kRecordedDrawingErrors) {
            KFAppendDrawingError(e.GetCode());
            if (context) {
                TKRSaveOriginAndClip saved(context);
                BindGraphicContext(context);
                context->EraseRect(update);
            }
            ++fDrawingErrorCount;
        }
    }
    DrawVeil(context, update);
}

void TKFBaseWindow::DrawVeil(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context || !IsVisible() || fActive || !fHighlighted)
        return;
    const TKRRect window = LocalWindowRect();
    TKRRect covered = window;
    if (!covered.Intersect(update, true))
        return;
    TKRSaveOriginAndClip saved(context);
    BindGraphicContext(context);
    TKRRect clip = update;
    LocalToRootRect(clip);
    context->ClipToRect(clip);
    const float before = context->GetTransparency();
    context->SetTransparency(kVeilTransparency);
    context->FillRectWithColor(window, kVeilColour);
    context->SetTransparency(before);
}

void KFGetDesktopDrawingContext(TKRCountedPtr<IKRGraphicContext>& out)
{
    out = nullptr;
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (TKRPlatformWindow* platform = desktop ? desktop->GetPlatformWindowPtr() : nullptr)
        platform->GetGraphicContext(out);
    if (!out)
        KRGetScreenGraphicContext(&out);
}
