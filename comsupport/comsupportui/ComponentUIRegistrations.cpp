// The part classes of the component user-interface parts, in their table's order: part
// records in 'Node', 'Dlog' and 'Wind' resources name them. The rows stay in this one
// module, constructed top to bottom; further classes join at their rows as they are
// built.
#include "comsupportui/AutoPMAPPart.h"
#include "comsupportui/ComponentTreeExplorerPart.h"
#include "comsupportui/ComponentTreePart.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/KFVectorPart.h"
#include "comsupportui/MultipleComponentChooser.h"
#include "comsupportui/ParameterPart.h"
#include "comsupportui/PopupFamilyID.h"
#include "comsupportui/SingleCompChooserWithPreview.h"
#include "comsupportui/SingleComponentChooser.h"
#include "parts/KFPartRegistry.h"

namespace {

TClassRegister<TComponentUIPart> gRegisterComponentUIPart;
TClassRegister<TSingleComponentChooser> gRegisterSingleComponentChooser;
TClassRegister<TSingleCompChooserWithPreview> gRegisterSingleCompChooserWithPreview;
TClassRegister<TComponentListPartElement> gRegisterComponentListPartElement;
TClassRegister<TComponentListPart> gRegisterComponentListPart;
TClassRegister<TMultipleComponentChooser> gRegisterMultipleComponentChooser;
TClassRegister<TMultiCompChooserWithSCC> gRegisterMultiCompChooserWithSCC;
TClassRegister<TPopupFamilyID> gRegisterPopupFamilyID;
TClassRegister<TComponentTreePart> gRegisterComponentTreePart;
TClassRegister<TComponentTreeExplorerTreePart> gRegisterComponentTreeExplorerTreePart;
TClassRegister<TComponentTreeExplorerAreaPart> gRegisterComponentTreeExplorerAreaPart;
TClassRegister<TComponentTreeExplorerPart> gRegisterComponentTreeExplorerPart;
TClassRegister<TParameterPart> gRegisterParameterPart;
TClassRegister<TAutoPMAPPart> gRegisterAutoPMAPPart;
TClassRegister<TKFVectorPart> gRegisterVectorPart;

} // namespace
