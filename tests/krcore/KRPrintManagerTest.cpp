// The common print manager: the two floating-point hooks do nothing, every operation a
// platform manager must give raises the pure-call error.
#include <gtest/gtest.h>

#include <functional>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRPrintManager.h"

namespace {

// Adds nothing to the common print manager, so each call on it lands in the base's own body. One
// test puts it on the heap to check the floating-point hooks and the reference count. The other
// runs a table of named calls on a single stack object and expects each to throw a TKRException
// with the pure-call code. That it can be instantiated at all shows that the base defines these
// operations itself and does not leave them pure in C++.
class TBareManager : public TKRPrintManager {};

TEST(PrintManagerBase, FloatingPointHooksAnswerZeroAndKeepNothing)
{
    // A new manager starts with one reference. The Release at the end gives it up, so the pointer
    // must not be used after that.
    TBareManager* manager = new TBareManager;
    EXPECT_EQ(manager->SaveFloatingPointControl(), 0u);
    EXPECT_EQ(manager->RestoreFloatingPointControl(0x12345678u), 0);
    // If the hook had kept the word just restored, 0x12345678 would come back here instead of 0.
    EXPECT_EQ(manager->SaveFloatingPointControl(), 0u);
    EXPECT_EQ(manager->GetRefCount(), 1u);
    EXPECT_EQ(manager->Release(), 0u);
}

TEST(PrintManagerBase, EveryAbstractOperationRaisesThePureCallError)
{
    TBareManager manager;
    int32_t width = 0;
    int32_t height = 0;
    TKRRect rect(0, 0, 0, 0);
    TKRDynamicString name;
    // Null at the start, so the check after the loop shows that the refused call left it alone.
    TKRiostream* stream = nullptr;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"ShowPrintDialog", [&] { manager.ShowPrintDialog(); }},
        {"ShowPageSetupDialog", [&] { manager.ShowPageSetupDialog(); }},
        {"BeginDocument", [&] { manager.BeginDocument(); }},
        {"NewPostscriptStream", [&] { manager.NewPostscriptStream(stream); }},
        {"EndDocument", [&] { manager.EndDocument(); }},
        {"IsPostscriptPrinter", [&] { manager.IsPostscriptPrinter(); }},
        {"SupportsPatternRects", [&] { manager.SupportsPatternRects(); }},
        {"GetPaperSize", [&] { manager.GetPaperSize(width, height); }},
        {"GetPageRect", [&] { manager.GetPageRect(rect); }},
        {"GetResolution", [&] { manager.GetResolution(); }},
        {"GetGraphicContext", [&] { manager.GetGraphicContext(); }},
        {"HasDefaultPrinter", [&] { manager.HasDefaultPrinter(); }},
        {"SetLandscape", [&] { manager.SetLandscape(true); }},
        {"IsLandscape", [&] { manager.IsLandscape(); }},
        {"ReservedHookA", [&] { manager.ReservedHookA(1); }},
        {"ReservedHookB", [&] { manager.ReservedHookB(1); }},
        {"SetOptionFlag", [&] { manager.SetOptionFlag(true); }},
        {"GetPrintToFileFlag", [&] { manager.GetPrintToFileFlag(); }},
        {"GetCappedResolution", [&] { manager.GetCappedResolution(); }},
        {"HasSpaceForPrintFile", [&] { manager.HasSpaceForPrintFile(); }},
        {"LoadDefaultPrinter", [&] { manager.LoadDefaultPrinter(); }},
        {"GetPrinterName", [&] { manager.GetPrinterName(name); }},
    };
    for (const auto& [operation, call] : cases) {
        SCOPED_TRACE(operation);
        // Only TKRException is caught: a return or a wrong code is recorded and the loop goes on,
        // while another exception type ends the test.
        try {
            call();
            ADD_FAILURE() << "returned";
        } catch (const TKRException& error) {
            EXPECT_EQ(error.GetCode(), KRErrPureVirtualCall);
        }
    }
    EXPECT_EQ(stream, nullptr);
}

} // namespace
