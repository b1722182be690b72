// The part classes the framework registers, in the framework's order: part records in
// 'Node', 'Dlog' and 'Wind' resources name them. The order decides between
// registrations of one name (the first constructed wins), so rows stay in this one
// module, constructed top to bottom.
#include "compositeparts/KFChooserPart.h"
#include "compositeparts/KFCmdBindingsEditPart.h"
#include "compositeparts/KFSynchronizerPart.h"
#include "controls/KFBalloonPart.h"
#include "controls/KFButtonPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFCircularSliderPart.h"
#include "controls/KFClockPart.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFCurveDisplayPart.h"
#include "controls/KFCurveEditorPart.h"
#include "controls/KFCurvePart.h"
#include "controls/KFDialPart.h"
#include "controls/KFEditButtonPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFFramePart.h"
#include "controls/KFGradientPart.h"
#include "controls/KFHtmlPart.h"
#include "controls/KFIconButtonPart.h"
#include "controls/KFIconPopupPart.h"
#include "controls/KFImageControlPart.h"
#include "controls/KFImageControlTextPart.h"
#include "controls/KFLanguagePopupMenu.h"
#include "controls/KFLinePart.h"
#include "controls/KFLinearSliderPart.h"
#include "controls/KFMonitorChooserPart.h"
#include "controls/KFOverlayImageControlPart.h"
#include "controls/KFProgressPart.h"
#include "controls/KFRadioCluster.h"
#include "controls/KFRadioPart.h"
#include "controls/KFRectPart.h"
#include "controls/KFSolidColorPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "controls/KFTextPopupPart.h"
#include "lists/KFAutoCenteringPart.h"
#include "lists/KFCollapsibleListPart.h"
#include "lists/KFCollapsiblePart.h"
#include "lists/KFEditableCollapsibleListPart.h"
#include "lists/KFHierarchicalListPart.h"
#include "lists/KFListPart.h"
#include "lists/KFNameListPart.h"
#include "lists/KFPartSwitcher.h"
#include "lists/KFPreviewControlerPart.h"
#include "lists/KFScrollPart.h"
#include "lists/KFScrollbarPart.h"
#include "lists/KFSelectableCollapsiblePart.h"
#include "lists/KFSplit3Part.h"
#include "lists/KFSplitBarPart.h"
#include "lists/KFStackingPart.h"
#include "lists/KFStringListPart.h"
#include "lists/KFTabArea.h"
#include "lists/KFTabPart.h"
#include "lists/KFWindowControllerPart.h"
#include "menus/KFGhostMenuPart.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFImagePart.h"
#include "parts/KFLeafPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFNodeReferencePart.h"
#include "parts/KFOffscreenPart.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFScalableImagePart.h"
#include "toolbars/KFDockAreaNodePart.h"
#include "toolbars/KFToolbarDockArea.h"
#include "toolbars/KFToolbarDrawer.h"
#include "toolbars/KFToolbarMenu.h"
#include "toolbars/KFToolbarPart.h"
#include "toolbars/KFToolbarWindoid.h"
#include "windows/KFAlert.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFDrawerPart.h"
#include "windows/KFProgressWindow.h"
#include "windows/KFToolTipWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"
#include "windows/KFWindow.h"

namespace {

// Fills the class registry as a side effect of constructing static objects; nothing here is called
// to start it. Each object upper-cases its name and appends itself to the hash bucket of that
// name, and the first registration in the process also creates the bucket table. A part reader
// later looks up a record's class name there and gets a new part from the matching object, which
// then reads the part's own data. The two functions at the end hand out the tooltip registrations,
// whose enabled flags decide what a tooltip record becomes.
TClassRegister<TKFGradientPart> gRegisterGradientPart;
TClassRegister<TKFAlert> gRegisterAlert;
TClassRegister<TKFCircularSliderPart> gRegisterCircularSliderPart;
// An alias adds a second key, TKFCIRCULARSLIDER, for the same class. A part read under it keeps
// the alias as its stored name, so writing it again gives the alias as 'ClsN' and the class's own
// name as 'RClN'. Dropping this row would make records with the short name fail to load.
TClassRegister<TKFCircularSliderPart> gRegisterCircularSlider("TKFCircularSlider", true);
TClassRegister<TKFBalloonPart> gRegisterBalloonPart;
TClassRegister<TKFButtonPart> gRegisterButtonPart;
TClassRegister<TKFDialog> gRegisterDialog;
TClassRegister<TKFDialogButtonPart> gRegisterDialogButtonPart;
TClassRegister<TKFIconButtonPart> gRegisterIconButtonPart;
TClassRegister<TKFIconPopupPart> gRegisterIconPopupPart;
// The object passes the new part on as a TKFLeafPart pointer, so a class listed here must be
// TKFLeafPart or derive from it, and must bring kClassName and a static Create.
TClassRegister<TKFLeafPart> gRegisterLeafPart;
TClassRegister<TKFLinearSliderPart> gRegisterLinearSliderPart;
// The flag has to be spelled out after an alias. With the string alone, the pointer would convert
// to bool and select the constructor that takes only a flag: the row would still compile, but
// register the class's own name a second time and leave the alias unknown.
TClassRegister<TKFLinearSliderPart> gRegisterSliderPart("TKFSliderPart", true);
TClassRegister<TKFLinearSliderPart> gRegisterLinearSlider("TKFLinearSlider", true);
// The framework's own reader looks up only 'ClsN'. A reader installed through the factory hook can
// fall back to the ancestor name in 'RClN', and such a name resolves only if its class has a row
// too.
TClassRegister<TKFNodePart> gRegisterNodePart;
TClassRegister<TKFGhostMenuItemPart> gRegisterGhostMenuItemPart;
TClassRegister<TKFOffscreenPart> gRegisterOffscreenPart;
TClassRegister<TKFProgressPart> gRegisterProgressPart;
TClassRegister<TKFProgressWindow> gRegisterProgressWindow;
TClassRegister<TKFStaticTextPart> gRegisterStaticTextPart;
TClassRegister<TKFTextButtonPart> gRegisterTextButtonPart;
TClassRegister<TKFHtmlPart> gRegisterHtmlPart;
TClassRegister<TKFAutoUpdateMembersFinder> gRegisterAutoUpdateMembersFinder;
TClassRegister<TKFCheckboxPart> gRegisterCheckboxPart;
TClassRegister<TKFEditButtonPart> gRegisterEditButtonPart;
TClassRegister<TKFColorPart> gRegisterColorPart;
TClassRegister<TKFColorGradientPart> gRegisterColorGradientPart;
TClassRegister<TKFCurvePart> gRegisterCurvePart;
TClassRegister<TKFCurveEditorPart> gRegisterCurveEditorPart;
TClassRegister<TKFCurveDisplayPart> gRegisterCurveDisplayPart;
TClassRegister<TKFDialPart> gRegisterDialPart;
TClassRegister<TKFLinePart> gRegisterLinePart;
// Lookup ignores case, so "tkflistpart" finds this row as well. Different names may share one of
// the 256 buckets; the whole key is compared after hashing, so a shared bucket never mixes up
// classes.
TClassRegister<TKFListPart> gRegisterListPart;
TClassRegister<TKFNameListPart> gRegisterNameListPart;
TClassRegister<TKFRadioPart> gRegisterRadioPart;
TClassRegister<TKFRadioCluster> gRegisterRadioCluster;
TClassRegister<TKFRectPart> gRegisterRectPart;
TClassRegister<TKFScrollPart> gRegisterScrollPart;
TClassRegister<TKFScrollbarPart> gRegisterScrollbarPart;
TClassRegister<TKFSplitBarPart> gRegisterSplitBarPart;
TClassRegister<TKFEditTextPart> gRegisterEditTextPart;
TClassRegister<TKFWindow> gRegisterWindow;
TClassRegister<TKFImagePart> gRegisterImagePart;
TClassRegister<TKFImageControlPart> gRegisterImageControlPart;
TClassRegister<TKFTextPopupPart> gRegisterTextPopupPart;
TClassRegister<TKFLanguagePopupMenu> gRegisterLanguagePopupMenu;
TClassRegister<TKFSharedWindoidPart> gRegisterSharedWindoidPart;
// A row makes a class creatable by name and says nothing about saving. The writer asks the part's
// IsPersistent, and a part that answers false leaves no record.
TClassRegister<TKFTitleBarIconAdornment> gRegisterTitleBarIconAdornment;
TClassRegister<TKFTitleBarAdornment> gRegisterTitleBarAdornment;
TClassRegister<TKFSideBarAdornment> gRegisterSideBarAdornment;
TClassRegister<TKFResizerAdornment> gRegisterResizerAdornment;
TClassRegister<TKFShadowAdornment> gRegisterShadowAdornment;
TClassRegister<TKFFrameAdornment> gRegisterFrameAdornment;
TClassRegister<TKFMiniDrawerAdornment> gRegisterMiniDrawerAdornment;
TClassRegister<TKFButtonBarAdornment> gRegisterButtonBarAdornment;
TClassRegister<TKFDialogoidPart> gRegisterDialogoidPart;
TClassRegister<TKFTabPart> gRegisterTabPart;
TClassRegister<TKFTabArea> gRegisterTabArea;
TClassRegister<TKFCollapsiblePart> gRegisterCollapsiblePart;
TClassRegister<TKFCollapsibleListPart> gRegisterCollapsibleListPart;
TClassRegister<TKFSelectableCollapsiblePart> gRegisterSelectableCollapsiblePart;
TClassRegister<TKFEditableCollapsibleListPart> gRegisterEditableCollapsibleListPart;
TClassRegister<TKFAutoCenteringPart> gRegisterAutoCenteringPart;
TClassRegister<TKFSolidColorPart> gRegisterSolidColorPart;
TClassRegister<TKFStackingPart> gRegisterStackingPart;
TClassRegister<TKFWindowControllerPart> gRegisterWindowControllerPart;
TClassRegister<TKFScalableImagePart> gRegisterScalableImagePart;
TClassRegister<TKFNodeReferencePart> gRegisterNodeReferencePart;
TClassRegister<TKFOverlayImageControlPart> gRegisterOverlayImageControlPart;
TClassRegister<TKFImageControlTextPart> gRegisterImageControlTextPart;
TClassRegister<TKFFramePart> gRegisterFramePart;
// The tip's own class only while the tip behaviour loads its window; a plain windoid
// everywhere else.
TClassRegister<TKFToolTipWindow> gRegisterToolTipWindow(false);
// Shares its key, and so its bucket, with the tooltip row above, and must stay below it. While
// that row is disabled, a stream lookup skips it and creates a TKFWindoidPart here; once it is
// enabled, it is met first and wins without this row being touched. In the opposite order,
// enabling it would change nothing while this row is enabled. KFCreateDefaultPart ignores the
// flags and takes the upper row in both cases.
TClassRegister<TKFWindoidPart> gRegisterToolTipAsWindoid(TKFToolTipWindow::kClassName, true);
TClassRegister<TKFRuledListPart> gRegisterRuledListPart;
TClassRegister<TKFClockPart> gRegisterClockPart;
TClassRegister<TKFMonitorChooserPart> gRegisterMonitorChooserPart;
TClassRegister<TKFPreviewControlerPart> gRegisterPreviewControlerPart;
TClassRegister<TKFPartSwitcher> gRegisterPartSwitcher;
TClassRegister<TKFSplit3Part> gRegisterSplit3Part;
TClassRegister<TKFDrawerPart> gRegisterDrawerPart;
TClassRegister<TKFToolbarPart> gRegisterToolbarPart;
TClassRegister<TKFToolbarWindoidPart> gRegisterToolbarWindoidPart;
TClassRegister<TKFToolbarMenuItemPart> gRegisterToolbarMenuItemPart;
// The windoid under its own name. The tooltip alias above has a different key, so the order of
// these two rows does not matter.
TClassRegister<TKFWindoidPart> gRegisterWindoidPart;
TClassRegister<TKFToolbarDrawer> gRegisterToolbarDrawer;
TClassRegister<TKFDockablePart> gRegisterDockablePart;
TClassRegister<TKFDockAreaNodePart> gRegisterDockAreaNodePart;
TClassRegister<TKFToolbarDockArea> gRegisterToolbarDockArea;
TClassRegister<TKFChooserPart> gRegisterChooserPart;
TClassRegister<TKFSynchronizerPart> gRegisterSynchronizerPart;
TClassRegister<TKFCmdBindingsEditPart> gRegisterCmdBindingsEditPart;
TClassRegister<TKFCmdEditTextPart> gRegisterCmdEditTextPart;
TClassRegister<TKFHierarchicalListPart> gRegisterHierarchicalListPart;
// A further row for a name already listed is reached by stream lookups only while the earlier ones
// are disabled. At exit the objects are destroyed in reverse order, this one first, and each takes
// its entry out of the bucket.
TClassRegister<TKFStringListPart> gRegisterStringListPart;

} // namespace

// The object is local to this module, so code elsewhere switches it through this reference with
// SetEnabled. The flag is process-wide: while it is on, each record naming the tooltip class loads
// as TKFToolTipWindow, so a caller that turns it on for one load must turn it off afterwards, also
// when the load throws.
TClassRegistry& KFToolTipWindowRegistration() { return gRegisterToolTipWindow; }

// Disabling this row while the tooltip's own row is off leaves the name without an enabled
// registration: the lookup gives null, and the framework's reader then shows its alert and raises
// KFErrPartNotCreated.
TClassRegistry& KFToolTipAsWindoidRegistration() { return gRegisterToolTipAsWindoid; }
