/*
 * Holds the counted pointers to the shared drawer and palettes, finds the ones on screen, opens
 * the drawer and closes them all at the end.
 */
#include "editors/visual/QMVisualEditorPanels.h"

#include "KRException.h"
#include "editors/visual/QMWindowPartEditor.h"

TKRCountedPtr<TQMPartEditorWindow> g_QMPropertyDrawer;
TKRCountedPtr<TQMPartPalette> g_QMPartPalette;
TKRCountedPtr<TQMFontPalette> g_QMFontPalette;

TQMPartEditorWindow* QMShownPropertyDrawer()
{
    TQMPartEditorWindow* drawer = g_QMPropertyDrawer.Get();
    return drawer && drawer->IsShown() ? drawer : nullptr;
}

TQMFontPalette* QMShownFontPalette()
{
    TQMFontPalette* palette = g_QMFontPalette.Get();
    return palette && palette->IsShown() ? palette : nullptr;
}

void QMShowDrawerOpen(TKFDrawerPart* drawer)
{
    if (!drawer)
        return;
    if (!drawer->IsDocked()) {
        if (!drawer->IsShown())
            drawer->Show(true, true);
        return;
    }
    // The qualified call goes straight to the windoid's Show and so passes over the drawer's own,
    // toggling one.
    if (!drawer->IsShown())
        drawer->TKFWindoidPart::Show(true, false);
    if (drawer->GetDrawerState() == KFDrawerStateClosed)
        drawer->SetDrawerState(KFDrawerStateOpen);
    drawer->BringToFront();
}

namespace {

template <class W> void CloseAndRelease(TKRCountedPtr<W>& window)
{
    // The global is cleared before Close, so code that runs during closing already finds null,
    // while held keeps the window alive until the call returns.
    TKRCountedPtr<W> held(window);
    window = nullptr;
    if (!held)
        return;
    try {
        held->Close();
    } catch (const TKRException&) {
        // At program end nothing is left to report to.
    }
}

} // namespace

void QMCloseVisualEditorPanels()
{
    CloseAndRelease(g_QMPartPalette);
    CloseAndRelease(g_QMPropertyDrawer);
    CloseAndRelease(g_QMFontPalette);
}
