// The image library's part classes, in the library's order: part records name them.
// The order decides between registrations of one name (the first constructed wins), so
// rows stay in this one module, constructed top to bottom. The colour-management panel
// registers itself in its own unit.
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/BitmapSliderPart.h"
#include "sharedimplementation/ColorPickerPart.h"
#include "sharedimplementation/ColorPickerSwatch.h"
#include "sharedimplementation/GradientBitmapPart.h"
#include "sharedimplementation/GradientPickerPart.h"
#include "sharedimplementation/ImagePart.h"
#include "sharedimplementation/MovieController.h"
#include "sharedimplementation/PageSetupUI.h"
#include "sharedimplementation/PrintPreviewPart.h"
#include "sharedimplementation/ScratchDiskPopup.h"

namespace {

TClassRegister<TImagePart> gRegisterImagePart;
TClassRegister<TStandardMovieController> gRegisterMovieController;
TClassRegister<TStandardMovieDisplay> gRegisterMovieDisplay;
TClassRegister<TColorPickerSwatch> gRegisterColorPickerSwatch;
TClassRegister<TColorPickerPart> gRegisterColorPickerPart;
TClassRegister<TGradientPickerPart> gRegisterGradientPickerPart;
TClassRegister<TGradientBitmapPart> gRegisterGradientBitmapPart;
TClassRegister<TBitmapSliderPart> gRegisterBitmapSliderPart;
TClassRegister<TKFScratchDiskPopup> gRegisterScratchDiskPopup;
TClassRegister<TPrintPreviewPart> gRegisterPrintPreviewPart;
TClassRegister<TPageSetupNodePart> gRegisterPageSetupNodePart;

} // namespace
