// The print behaviour over a recording print manager: the order of its calls, a
// cancelled dialog, a print target that throws, page setup, and the commands it
// enables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRPrintManager.h"
#include "core/KFPrintBehavior.h"
#include "core/KFResponder.h"
#include "parts/KFPartGlobals.h"
#include "support/KFMemoryMenuBar.h"

namespace kfprintbehaviortest {

// One list for the manager, the target and the owner, so that it gives the order of calls across
// all three objects.
std::vector<std::string> g_calls;
// The answer of both dialogs, print and page setup.
bool g_confirm = true;
bool g_hasPrinter = true;
bool g_throwInPrint = false;

// Stands in for the platform's print manager: it notes the calls that make up a print run and
// answers from the globals above, without a dialog or a printer.
class RecordingPrintManager : public TKRPrintManager {
public:
    bool ShowPrintDialog() override
    {
        g_calls.push_back("ShowPrintDialog");
        return g_confirm;
    }
    bool ShowPageSetupDialog() override
    {
        g_calls.push_back("ShowPageSetupDialog");
        return g_confirm;
    }
    void BeginDocument() override { g_calls.push_back("BeginDocument"); }
    void EndDocument() override { g_calls.push_back("EndDocument"); }
    uint32_t SaveFloatingPointControl() override
    {
        g_calls.push_back("SaveFloatingPointControl");
        // Any recognisable word will do; it comes back in the list in decimal, 0x1234 being 4660.
        return 0x1234;
    }
    int32_t RestoreFloatingPointControl(uint32_t word) override
    {
        g_calls.push_back("RestoreFloatingPointControl " + std::to_string(word));
        return 0;
    }
    // Not recorded, nor are the two size calls below, so asking for them leaves the expected lists
    // unchanged.
    bool HasDefaultPrinter() override { return g_hasPrinter; }
    void GetPaperSize(int32_t& width, int32_t& height) override
    {
        width = 8500;
        height = 11000;
    }
    TKRRect& GetPageRect(TKRRect& rect) override
    {
        rect = TKRRect(10, 20, 610, 820);
        return rect;
    }
};

// Has the form KRSetPrintManagerFactory takes, so that the behaviour gets its manager from here.
void MakeRecordingManager(TKRCountedPtr<TKRPrintManager>* manager)
{
    TKRCountedPtrOut<TKRPrintManager>(manager).AdoptNew(new RecordingPrintManager);
}

// Both bases declare the three interface methods. Forwarding them to TKRCountedObject gives one
// count, whichever base a caller holds.
class Target : public TKRCountedObject, public IKFPrintTarget {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void PrintWith(TKFPrintBehavior*) override
    {
        // Noted before the throw, so the call appears in the list in the failing case as well.
        g_calls.push_back("PrintWith");
        if (g_throwInPrint)
            KR_THROW(KRErrDiskFull);
    }
    void PageSetupChanged(TKFPrintBehavior*) override { g_calls.push_back("PageSetupChanged"); }
};

// An owner that answers the print interface and records the commands that reach it.
class PrintingOwner : public TKFResponder {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // The slot is taken for a counted pointer to the print interface, so it may be filled this
        // way for this id alone; other ids go to the base class.
        if (id == g_KFPrintTargetInterfaceID && slot) {
            *static_cast<TKRCountedPtr<IKFPrintTarget>*>(slot) = &fTarget;
            return 0;
        }
        return TKFResponder::QueryInterface(id, slot);
    }
    bool DoCommand(int32_t command) override
    {
        g_calls.push_back("owner " + std::to_string(command));
        return true;
    }
    // Part of the owner, so a pointer handed out by QueryInterface must not outlive it.
    Target fTarget;
};

class PrintBehavior : public testing::Test {
protected:
    void SetUp() override
    {
        // The globals outlast a test, so each starts from the confirmed, printer-present,
        // non-throwing case.
        g_calls.clear();
        g_confirm = true;
        g_hasPrinter = true;
        g_throwInPrint = false;
        // The previous factory is kept for TearDown to put back.
        fFactory = KRSetPrintManagerFactory(MakeRecordingManager);
        fOwner = new PrintingOwner;
        fBehavior.SetOwner(fOwner);
    }
    void TearDown() override
    {
        KRSetPrintManagerFactory(fFactory);
        // The behaviour lets go of the owner first; only then is the reference from new given up.
        fBehavior.SetOwner(nullptr);
        fOwner->Release();
    }

    KRPrintManagerFactory fFactory = nullptr;
    PrintingOwner* fOwner = nullptr;
    TKFPrintBehavior fBehavior;
};

TEST_F(PrintBehavior, PrintingRunsTheDocumentAroundTheTarget)
{
    EXPECT_TRUE(fBehavior.DoCommand(TKFPrintBehavior::kPrintCommand));
    // The floating-point word is saved once the document has begun and restored after it has
    // ended, so the target's drawing and EndDocument both lie between the two.
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "ShowPrintDialog", "BeginDocument", "SaveFloatingPointControl",
                           "PrintWith", "EndDocument", "RestoreFloatingPointControl 4660"}));
}

TEST_F(PrintBehavior, ACancelledDialogStops)
{
    g_confirm = false;
    // True although nothing was printed: the command counts as handled, and BeginDocument is not
    // reached.
    EXPECT_TRUE(fBehavior.DoCommand(TKFPrintBehavior::kPrintCommand));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ShowPrintDialog"}));
}

TEST_F(PrintBehavior, AThrowingTargetEndsTheDocumentAndTheErrorGoesOn)
{
    g_throwInPrint = true;
    try {
        fBehavior.DoCommand(TKFPrintBehavior::kPrintCommand);
        // Reached only if DoCommand returns, which would mean that the error had been swallowed.
        ADD_FAILURE() << "the target's error goes on";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrDiskFull);
    }
    // The same six calls as in a run that succeeds: the document is ended and the floating-point
    // word restored on the way out.
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "ShowPrintDialog", "BeginDocument", "SaveFloatingPointControl",
                           "PrintWith", "EndDocument", "RestoreFloatingPointControl 4660"}));
}

TEST_F(PrintBehavior, OtherCommandsReachTheOwner)
{
    EXPECT_TRUE(fBehavior.DoCommand(1175));
    // No dialog in the list: a command the behaviour does not handle goes straight on to its
    // owner.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"owner 1175"}));
}

TEST_F(PrintBehavior, PageSetupTellsTheTargetWhenConfirmed)
{
    fBehavior.PageSetup();
    g_confirm = false;
    fBehavior.PageSetup();
    // The second call is cancelled, so its dialog has no PageSetupChanged after it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ShowPageSetupDialog", "PageSetupChanged",
                                                 "ShowPageSetupDialog"}));
}

TEST_F(PrintBehavior, PaperAndPageOnlyWithAPrinter)
{
    // Neither -1 nor the rectangle of ones is a possible answer, so the zeros below must have been
    // written by the calls.
    int32_t width = -1, height = -1;
    TKRRect page(1, 1, 1, 1);
    // Before the manager exists: nothing.
    fBehavior.GetPaperSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(fBehavior.GetPageRect(page), TKRRect(0, 0, 0, 0));
    // Asking for the manager is what creates it; the same two questions get real figures from here
    // on.
    ASSERT_NE(fBehavior.GetPrintManager(), nullptr);
    fBehavior.GetPaperSize(width, height);
    EXPECT_EQ(width, 8500);
    EXPECT_EQ(height, 11000);
    EXPECT_EQ(fBehavior.GetPageRect(page), TKRRect(10, 20, 610, 820));
    g_hasPrinter = false;
    fBehavior.GetPaperSize(width, height);
    EXPECT_EQ(width, 0);
    // The rectangle still held 10, 20, 610, 820 from the call before, so losing the printer has to
    // clear it.
    EXPECT_EQ(fBehavior.GetPageRect(page), TKRRect(0, 0, 0, 0));
}

class EnablingBar : public KFMemoryMenuBar {
public:
    EnablingBar() : KFMemoryMenuBar(0) {}
    // Keeps the commands switched on, in order, and passes every call to the base class.
    void EnableCommand(int32_t command, bool on) override
    {
        if (on)
            enabled.push_back(command);
        KFMemoryMenuBar::EnableCommand(command, on);
    }
    std::vector<int32_t> enabled;
};

TEST_F(PrintBehavior, UpdatingEnablesPrintPageSetupAndOne)
{
    TKRCountedPtr<EnablingBar> bar(new EnablingBar);
    // The counted pointer holds a reference of its own; this gives up the one that came with new,
    // so the bar goes when the pointer does.
    bar->Release();
    KRRegisterMenuBar(bar, true);
    fBehavior.UpdateCommands();
    // Taken off the register before the local bar goes out of scope.
    KRRegisterMenuBar(bar, false);
    EXPECT_EQ(bar->enabled, (std::vector<int32_t>{1178, 1176, 1175}));
}

} // namespace kfprintbehaviortest
