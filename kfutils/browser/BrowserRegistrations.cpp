// The part classes of the browser, in their table's order: part records in 'Node',
// 'Dlog' and 'Wind' resources name them. The rows stay in this one module, constructed
// top to bottom; further classes join at their rows as they are built.
#include "browser/BrowserContentPart.h"
#include "browser/BrowserDialog.h"
#include "browser/BrowserPart.h"
#include "browser/CommonBrowserPart.h"
#include "browser/ComponentDocumentWindow.h"
#include "browser/KFNewOptions.h"
#include "browser/PresetPart.h"
#include "parts/KFPartRegistry.h"

namespace {

TClassRegister<TCommonBrowserPart> gRegisterCommonBrowserPart;
TClassRegister<TBrowserPart> gRegisterBrowserPart;
TClassRegister<TBrowserContentPart> gRegisterBrowserContentPart;
TClassRegister<TPresetPart> gRegisterPresetPart;
TClassRegister<TKFNewOptions> gRegisterNewOptions;
TClassRegister<TBrowserDialog> gRegisterBrowserDialog;
TClassRegister<TComponentDocumentWindow> gRegisterComponentDocumentWindow;

} // namespace
