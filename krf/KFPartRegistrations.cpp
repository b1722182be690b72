// The part classes the framework registers, in the framework's order: part records in
// 'Node', 'Dlog' and 'Wind' resources name them. The order decides between
// registrations of one name (the first constructed wins), so rows stay in this one
// module, constructed top to bottom.
#include "KFAutoCenteringPart.h"
#include "KFAutoUpdate.h"
#include "KFDialog.h"
#include "KFDockAreaNodePart.h"
#include "KFImageControlPart.h"
#include "KFImagePart.h"
#include "KFLeafPart.h"
#include "KFNodePart.h"
#include "KFNodeReferencePart.h"
#include "KFOffscreenPart.h"
#include "KFPartRegistry.h"
#include "KFScalableImagePart.h"
#include "KFScrollPart.h"
#include "KFScrollbarPart.h"
#include "KFToolbarDockArea.h"
#include "KFToolbarDrawer.h"
#include "KFWindoidPart.h"
#include "KFWindow.h"
#include "KFWindowControllerPart.h"

namespace {

TClassRegister<TKFDialog> gRegisterDialog;
TClassRegister<TKFLeafPart> gRegisterLeafPart;
TClassRegister<TKFNodePart> gRegisterNodePart;
TClassRegister<TKFOffscreenPart> gRegisterOffscreenPart;
TClassRegister<TKFAutoUpdateMembersFinder> gRegisterAutoUpdateMembersFinder;
TClassRegister<TKFScrollPart> gRegisterScrollPart;
TClassRegister<TKFScrollbarPart> gRegisterScrollbarPart;
TClassRegister<TKFWindow> gRegisterWindow;
TClassRegister<TKFImagePart> gRegisterImagePart;
TClassRegister<TKFImageControlPart> gRegisterImageControlPart;
TClassRegister<TKFAutoCenteringPart> gRegisterAutoCenteringPart;
TClassRegister<TKFWindowControllerPart> gRegisterWindowControllerPart;
TClassRegister<TKFScalableImagePart> gRegisterScalableImagePart;
TClassRegister<TKFNodeReferencePart> gRegisterNodeReferencePart;
TClassRegister<TKFWindoidPart> gRegisterWindoidPart;
TClassRegister<TKFDockAreaNodePart> gRegisterDockAreaNodePart;
TClassRegister<TKFDockablePart> gRegisterDockablePart;
TClassRegister<TKFToolbarDockArea> gRegisterToolbarDockArea;
TClassRegister<TKFToolbarDrawer> gRegisterToolbarDrawer;

} // namespace
