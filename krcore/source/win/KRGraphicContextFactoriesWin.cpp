// The contexts on device contexts, the screen's context, and the platform's graphics
// factories that the common code uses by default.
#include "KROffscreen.h"
#include "TWIN_KRGraphicContext.h"

namespace {

HDC g_screenDC = nullptr;
TKRGraphicContext* g_screenContext = nullptr; // one reference, kept for the run

} // namespace

void KRNewWindowsGraphicContext(KRDeviceContext device, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewWindowGraphicContext(context, static_cast<HDC>(device), nullptr);
}

// The window may be null, as it is for contexts made by KRNewWindowsGraphicContext. A null context
// pointer makes the call do nothing.
void KRNewWindowGraphicContext(TKRCountedPtr<TKRGraphicContext>* context, HDC dc, HWND window)
{
    if (!context)
        return;
    TKRCountedPtrOut<TKRGraphicContext> out(context);
    out.AdoptNew(new TWIN_KRGraphicContext(dc, window));
}

// The screen's device context and graphic context are made on the first call and shared by all
// later ones.
void KRGetScreenGraphicContext(TKRCountedPtr<TKRGraphicContext>* context)
{
    if (!context)
        return;
    TKRCountedPtrOut<TKRGraphicContext> out(context);
    if (!g_screenContext) {
        if (!g_screenDC)
            g_screenDC = GetDC(nullptr);
        TKRCountedPtr<TKRGraphicContext> made;
        KRNewWindowsGraphicContext(g_screenDC, &made);
        g_screenContext = made.Get();
        // The local pointer gives up its reference at the end of this block, so the global needs
        // one of its own.
        g_screenContext->AddRef();
    }
    out.Assign(g_screenContext);
}

// Hands out the same shared screen context through its interface type.
void KRGetScreenGraphicContext(TKRCountedPtr<IKRGraphicContext>* context)
{
    if (!context)
        return;
    TKRCountedPtr<TKRGraphicContext> screen;
    KRGetScreenGraphicContext(&screen);
    TKRCountedPtrOut<IKRGraphicContext> out(context);
    out.Assign(screen.Get());
}

const KRGraphicsFactories& KRGetPlatformGraphicsFactories()
{
    // Built once, on the first call, so the returned reference stays valid for the run.
    static const KRGraphicsFactories kWindows = {KRNewOffscreen, KRNewWindowsGraphicContext,
                                                 KRNewInstalledAAContext};
    return kWindows;
}
