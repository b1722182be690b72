// The part classes the framework registers, in the framework's order: part records in
// 'Node', 'Dlog' and 'Wind' resources name them. The order decides between
// registrations of one name (the first constructed wins), so rows stay in this one
// module, constructed top to bottom.
#include "KFAlert.h"
#include "KFAutoCenteringPart.h"
#include "KFAutoUpdate.h"
#include "KFButtonPart.h"
#include "KFDialog.h"
#include "KFDialogoidPart.h"
#include "KFDockAreaNodePart.h"
#include "KFDrawerPart.h"
#include "KFEditButtonPart.h"
#include "KFFramePart.h"
#include "KFGhostMenuPart.h"
#include "KFIconButtonPart.h"
#include "KFImageControlPart.h"
#include "KFImagePart.h"
#include "KFLeafPart.h"
#include "KFLinePart.h"
#include "KFNodePart.h"
#include "KFNodeReferencePart.h"
#include "KFOffscreenPart.h"
#include "KFPartRegistry.h"
#include "KFRectPart.h"
#include "KFScalableImagePart.h"
#include "KFScrollPart.h"
#include "KFScrollbarPart.h"
#include "KFStaticTextPart.h"
#include "KFTextButtonPart.h"
#include "KFToolTipWindow.h"
#include "KFToolbarDockArea.h"
#include "KFToolbarDrawer.h"
#include "KFToolbarMenu.h"
#include "KFToolbarPart.h"
#include "KFToolbarWindoid.h"
#include "KFWindoidAdornments.h"
#include "KFWindoidPart.h"
#include "KFWindow.h"
#include "KFWindowControllerPart.h"

namespace {

// Each row is a global whose construction does the registering, so the classes are registered
// during static initialisation. Within one source file the language constructs such globals in the
// order they are written, which is why moving a row can change the class that answers a shared
// name. The order against globals in other source files is not fixed, so a static initialiser
// elsewhere must not rely on these rows being present.
TClassRegister<TKFAlert> gRegisterAlert;
TClassRegister<TKFButtonPart> gRegisterButtonPart;
TClassRegister<TKFDialog> gRegisterDialog;
TClassRegister<TKFDialogButtonPart> gRegisterDialogButtonPart;
TClassRegister<TKFIconButtonPart> gRegisterIconButtonPart;
TClassRegister<TKFLeafPart> gRegisterLeafPart;
TClassRegister<TKFNodePart> gRegisterNodePart;
TClassRegister<TKFGhostMenuItemPart> gRegisterGhostMenuItemPart;
TClassRegister<TKFOffscreenPart> gRegisterOffscreenPart;
TClassRegister<TKFStaticTextPart> gRegisterStaticTextPart;
TClassRegister<TKFTextButtonPart> gRegisterTextButtonPart;
TClassRegister<TKFAutoUpdateMembersFinder> gRegisterAutoUpdateMembersFinder;
TClassRegister<TKFEditButtonPart> gRegisterEditButtonPart;
TClassRegister<TKFLinePart> gRegisterLinePart;
TClassRegister<TKFRectPart> gRegisterRectPart;
TClassRegister<TKFScrollPart> gRegisterScrollPart;
TClassRegister<TKFScrollbarPart> gRegisterScrollbarPart;
TClassRegister<TKFWindow> gRegisterWindow;
TClassRegister<TKFImagePart> gRegisterImagePart;
TClassRegister<TKFImageControlPart> gRegisterImageControlPart;
TClassRegister<TKFSharedWindoidPart> gRegisterSharedWindoidPart;
TClassRegister<TKFTitleBarIconAdornment> gRegisterTitleBarIconAdornment;
TClassRegister<TKFTitleBarAdornment> gRegisterTitleBarAdornment;
TClassRegister<TKFSideBarAdornment> gRegisterSideBarAdornment;
TClassRegister<TKFResizerAdornment> gRegisterResizerAdornment;
TClassRegister<TKFShadowAdornment> gRegisterShadowAdornment;
TClassRegister<TKFFrameAdornment> gRegisterFrameAdornment;
TClassRegister<TKFMiniDrawerAdornment> gRegisterMiniDrawerAdornment;
TClassRegister<TKFButtonBarAdornment> gRegisterButtonBarAdornment;
TClassRegister<TKFDialogoidPart> gRegisterDialogoidPart;
TClassRegister<TKFAutoCenteringPart> gRegisterAutoCenteringPart;
TClassRegister<TKFWindowControllerPart> gRegisterWindowControllerPart;
TClassRegister<TKFScalableImagePart> gRegisterScalableImagePart;
TClassRegister<TKFNodeReferencePart> gRegisterNodeReferencePart;
TClassRegister<TKFFramePart> gRegisterFramePart;
// The tip's own class only while the tip behaviour loads its window; a plain windoid
// everywhere else.
TClassRegister<TKFToolTipWindow> gRegisterToolTipWindow(false);
// Registers the plain windoid class under the tip window's class name, giving that name a second
// row. The row above starts with false and this one with true, so at start a record naming the tip
// class yields a plain windoid. This row must stay below the tip window's own: if both are on, the
// earlier one wins and the tip class is made.
TClassRegister<TKFWindoidPart> gRegisterToolTipAsWindoid(TKFToolTipWindow::kClassName, true);
TClassRegister<TKFDrawerPart> gRegisterDrawerPart;
TClassRegister<TKFToolbarPart> gRegisterToolbarPart;
TClassRegister<TKFToolbarWindoidPart> gRegisterToolbarWindoidPart;
TClassRegister<TKFToolbarMenuItemPart> gRegisterToolbarMenuItemPart;
// The same class as in the second tip row, here without a name argument, so it has a registration
// of its own that does not depend on the tip's class name.
TClassRegister<TKFWindoidPart> gRegisterWindoidPart;
TClassRegister<TKFToolbarDrawer> gRegisterToolbarDrawer;
TClassRegister<TKFDockablePart> gRegisterDockablePart;
TClassRegister<TKFDockAreaNodePart> gRegisterDockAreaNodePart;
TClassRegister<TKFToolbarDockArea> gRegisterToolbarDockArea;

} // namespace

// Hands out the row as a TClassRegistry, because the object itself is visible only in this source
// file. The caller gets a reference to a global and must not delete it.
TClassRegistry& KFToolTipWindowRegistration() { return gRegisterToolTipWindow; }

// The other row for the tip's class name, reachable separately so that each of the two can be
// switched by itself.
TClassRegistry& KFToolTipAsWindoidRegistration() { return gRegisterToolTipAsWindoid; }
