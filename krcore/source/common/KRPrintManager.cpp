/*
 * Gives the print manager base class its default bodies. Nearly all of them end in the pure-call
 * error, so a platform class must override each operation its callers use; the destructor and the
 * floating-point pair are the exceptions that can run as they stand.
 */
#include "KRPrintManager.h"

#include "KRException.h"

TKRPrintManager::~TKRPrintManager() = default;

// Everything a platform manager must give raises the pure-call error here.
bool TKRPrintManager::ShowPrintDialog() { KRPureVirtualCalled(); }
bool TKRPrintManager::ShowPageSetupDialog() { KRPureVirtualCalled(); }
void TKRPrintManager::BeginDocument() { KRPureVirtualCalled(); }
// There is no return statement here or in the other bodies that promise a value, so they rely on
// KRPureVirtualCalled not returning.
TKRiostream* TKRPrintManager::NewPostscriptStream(TKRiostream*&) { KRPureVirtualCalled(); }
void TKRPrintManager::EndDocument() { KRPureVirtualCalled(); }
bool TKRPrintManager::IsPostscriptPrinter() { KRPureVirtualCalled(); }
bool TKRPrintManager::SupportsPatternRects() { KRPureVirtualCalled(); }
void TKRPrintManager::GetPaperSize(int32_t&, int32_t&) { KRPureVirtualCalled(); }
TKRRect& TKRPrintManager::GetPageRect(TKRRect&) { KRPureVirtualCalled(); }
uint16_t TKRPrintManager::GetResolution() { KRPureVirtualCalled(); }
IKRGraphicContext* TKRPrintManager::GetGraphicContext() { KRPureVirtualCalled(); }
bool TKRPrintManager::HasDefaultPrinter() { KRPureVirtualCalled(); }
void TKRPrintManager::SetLandscape(bool) { KRPureVirtualCalled(); }
bool TKRPrintManager::IsLandscape() { KRPureVirtualCalled(); }
void TKRPrintManager::ReservedHookA(uint32_t) { KRPureVirtualCalled(); }
bool TKRPrintManager::ReservedHookB(uint32_t) { KRPureVirtualCalled(); }
void TKRPrintManager::SetOptionFlag(bool) { KRPureVirtualCalled(); }
bool TKRPrintManager::GetPrintToFileFlag() { KRPureVirtualCalled(); }
uint16_t TKRPrintManager::GetCappedResolution() { KRPureVirtualCalled(); }
uint32_t TKRPrintManager::HasSpaceForPrintFile() { KRPureVirtualCalled(); }
void TKRPrintManager::LoadDefaultPrinter() { KRPureVirtualCalled(); }
void TKRPrintManager::GetPrinterName(TKRString&) { KRPureVirtualCalled(); }

// Saving and restoring do nothing by default instead of raising the error, so a platform with no
// such state to keep can leave both alone.
uint32_t TKRPrintManager::SaveFloatingPointControl() { return 0; }

int32_t TKRPrintManager::RestoreFloatingPointControl(uint32_t) { return 0; }
