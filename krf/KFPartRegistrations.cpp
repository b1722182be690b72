// The part classes the framework registers, in the framework's order: part records in
// 'Node', 'Dlog' and 'Wind' resources name them. The order decides between
// registrations of one name (the first constructed wins), so rows stay in this one
// module, constructed top to bottom.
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
#include "KFToolbarDockArea.h"
#include "KFToolbarDrawer.h"
#include "KFWindow.h"

namespace {

TClassRegister<TKFDialog> gRegisterDialog;
TClassRegister<TKFLeafPart> gRegisterLeafPart;
TClassRegister<TKFNodePart> gRegisterNodePart;
TClassRegister<TKFOffscreenPart> gRegisterOffscreenPart;
TClassRegister<TKFAutoUpdateMembersFinder> gRegisterAutoUpdateMembersFinder;
TClassRegister<TKFWindow> gRegisterWindow;
TClassRegister<TKFImagePart> gRegisterImagePart;
TClassRegister<TKFImageControlPart> gRegisterImageControlPart;
TClassRegister<TKFScalableImagePart> gRegisterScalableImagePart;
TClassRegister<TKFNodeReferencePart> gRegisterNodeReferencePart;
TClassRegister<TKFDockAreaNodePart> gRegisterDockAreaNodePart;
TClassRegister<TKFDockablePart> gRegisterDockablePart;
TClassRegister<TKFToolbarDockArea> gRegisterToolbarDockArea;

} // namespace
