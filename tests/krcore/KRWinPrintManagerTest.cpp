// The Windows print manager with scripted dialogs and escapes, so that nothing waits
// for a person and nothing reaches a printer: paper and page geometry, printer names,
// the PostScript stream's blocks, documents, dialogs, and a machine without a printer.
#include <gtest/gtest.h>

#include <float.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRPostscriptGraphicContext.h"
#include "TWIN_KRPrintManager.h"
#include "support/KRTestWindow.h"

namespace {

// Escapes: the support answers per escape, and every block handed over.
struct ScriptedEscapes {
    // Support answers by escape; Query returns 0 for an escape it has no answer for. As statics
    // they outlive a test, so SetUp resets them.
    static int postscriptAnswer;
    static int patternAnswer;
    // Escape numbers in the order they were queried, so a test can check both which questions were
    // put and how often.
    static std::vector<int32_t> asked;
    // Raw blocks as handed over, with the two count bytes still in front of the text.
    static std::vector<std::string> blocks;

    static int Query(HDC, int32_t escape)
    {
        asked.push_back(escape);
        return escape == KRPostscriptEscape    ? postscriptAnswer
               : escape == KRPatternRectEscape ? patternAnswer
                                               : 0;
    }
    // Copies the block, because the caller may reuse its buffer, and returns the full size as a
    // driver that took everything would. The length comes from the size argument, so zero bytes
    // inside a block survive.
    static int PassThrough(HDC, const char* block, int32_t size)
    {
        blocks.emplace_back(block, static_cast<size_t>(size));
        return size;
    }
    // The text of every block, counts checked and taken off.
    static std::string Text()
    {
        std::string text;
        // Reads without consuming, so a test may call it more than once. A block too short for its
        // count is reported and skipped, which keeps the indexing below within bounds.
        for (const std::string& block : blocks) {
            EXPECT_GE(block.size(), 2u);
            if (block.size() < 2)
                continue;
            // The count is little-endian: bytes 0x70 0x13 give 0x1370 = 4976. The casts to uint8_t
            // keep a byte of 0x80 or more from being sign-extended into the upper bits.
            const size_t count = static_cast<uint8_t>(block[0]) | static_cast<uint8_t>(block[1])
                                                                      << 8;
            EXPECT_EQ(count + 2, block.size());
            text += block.substr(2);
        }
        return text;
    }
};
int ScriptedEscapes::postscriptAnswer = 0;
int ScriptedEscapes::patternAnswer = 0;
std::vector<int32_t> ScriptedEscapes::asked;
std::vector<std::string> ScriptedEscapes::blocks;
const KRPrinterEscapeCalls kScriptedEscapes = {ScriptedEscapes::Query,
                                               ScriptedEscapes::PassThrough};

// Builds a movable global block holding a device mode, the form in which the Windows print dialogs
// hand one back. The caller gets the handle unlocked and owns it. Fields that are not set stay
// zero, and dmFields tells the reader which of them count, so a value passed without its flag is
// meant to be ignored.
HGLOBAL NewDevMode(uint32_t fields, int16_t paper, int16_t orientation)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEW));
    auto* mode = static_cast<DEVMODEW*>(GlobalLock(block));
    wcscpy(mode->dmDeviceName, L"Chosen Printer");
    mode->dmSize = sizeof(DEVMODEW);
    mode->dmSpecVersion = DM_SPECVERSION;
    mode->dmFields = fields;
    mode->dmPaperSize = paper;
    mode->dmOrientation = orientation;
    GlobalUnlock(block);
    return block;
}

// A device-names record: its header, then driver, device and port.
std::vector<wchar_t> DevNamesUnits(const wchar_t* driver, const wchar_t* device,
                                   const wchar_t* port)
{
    // Zeroed room for the header, 8 bytes or 4 units. The header itself is copied in last, once
    // the offsets are known.
    std::vector<wchar_t> units(sizeof(DEVNAMES) / sizeof(wchar_t), 0);
    DEVNAMES header = {};
    // Offsets count characters from the start of the record, not bytes. With "winspool", "Chosen
    // Printer" and "LPT2:" the driver starts at 4, the device at 4 + 9 = 13 and the port at 13 +
    // 15 = 28, for 34 units in all. Each length includes the terminating zero.
    header.wDriverOffset = static_cast<WORD>(units.size());
    units.insert(units.end(), driver, driver + wcslen(driver) + 1);
    header.wDeviceOffset = static_cast<WORD>(units.size());
    units.insert(units.end(), device, device + wcslen(device) + 1);
    header.wOutputOffset = static_cast<WORD>(units.size());
    units.insert(units.end(), port, port + wcslen(port) + 1);
    std::memcpy(units.data(), &header, sizeof(header));
    return units;
}

// The same record in a movable global block, as a dialog returns it. The driver name is made up,
// so no device context can be opened from it and the tests do not depend on an installed printer.
// The caller owns the handle.
HGLOBAL NewDevNames()
{
    const std::vector<wchar_t> units = DevNamesUnits(L"nodriver", L"Chosen Printer", L"LPT2:");
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), units.data(), units.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    return block;
}

// Dialogs: what each was given, and the answer.
struct ScriptedDialogs {
    // FALSE stands for a cancelled dialog: the record then goes back without handles. It is also
    // what the manager meets while it is being created, unless a test sets it earlier.
    static BOOL answer;
    // The handle itself is passed on, not a copy, so a test that confirms a second dialog sets a
    // new block first.
    static HGLOBAL devMode; // handed back when the answer is yes
    static std::vector<PRINTDLGW> printSeen;
    static std::vector<PAGESETUPDLGW> pageSeen;
    // Makes Print alter the floating-point rounding mode, whatever the answer, as a printer driver
    // may do while it loads.
    static bool changeControlWord;

    static BOOL Print(PRINTDLGW* record)
    {
        // The record is copied before anything is changed in it, so the tests see what the manager
        // passed in and not what the dialog put there.
        printSeen.push_back(*record);
        if (changeControlWord)
            _controlfp(_RC_DOWN, _MCW_RC);
        if (!answer)
            return FALSE;
        record->hDevMode = devMode;
        // A new names block for each confirmed call, unlike the device mode, which the test
        // supplies.
        record->hDevNames = NewDevNames();
        return TRUE;
    }
    static BOOL PageSetup(PAGESETUPDLGW* record)
    {
        pageSeen.push_back(*record);
        if (!answer)
            return FALSE;
        record->hDevMode = devMode;
        record->hDevNames = NewDevNames();
        return TRUE;
    }
};
BOOL ScriptedDialogs::answer = FALSE;
HGLOBAL ScriptedDialogs::devMode = nullptr;
std::vector<PRINTDLGW> ScriptedDialogs::printSeen;
std::vector<PAGESETUPDLGW> ScriptedDialogs::pageSeen;
bool ScriptedDialogs::changeControlWord = false;
const KRPrintDialogCalls kScriptedDialogs = {ScriptedDialogs::Print, ScriptedDialogs::PageSetup};

// Puts the scripted escapes and dialogs in place around each test. The manager is created on first
// use and not in SetUp, because creating it already calls the print dialog; a test can therefore
// set the answers it wants beforehand.
class WinPrintManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripts are static and keep what the previous test left, so they are reset before
        // the calls are installed.
        ScriptedEscapes::postscriptAnswer = 0;
        ScriptedEscapes::patternAnswer = 0;
        ScriptedEscapes::asked.clear();
        ScriptedEscapes::blocks.clear();
        ScriptedDialogs::answer = FALSE;
        ScriptedDialogs::devMode = nullptr;
        ScriptedDialogs::printSeen.clear();
        ScriptedDialogs::pageSeen.clear();
        ScriptedDialogs::changeControlWord = false;
        fEscapesBefore = KRSetPrinterEscapeCalls(&kScriptedEscapes);
        fDialogsBefore = KRSetPrintDialogCalls(&kScriptedDialogs);
    }
    void TearDown() override
    {
        // The manager goes first, while the scripted calls are still installed: ending an open
        // document at this point sends its last block through the escapes, and that must not reach
        // the system's own.
        fManager = nullptr;
        KRSetPrinterEscapeCalls(fEscapesBefore);
        KRSetPrintDialogCalls(fDialogsBefore);
    }
    // Creates the manager at the first call and returns the same one afterwards. The downcast
    // relies on KRNewPrintManager making the Windows class. The pointer is borrowed: fManager
    // keeps the object alive.
    TWIN_KRPrintManager* Manager()
    {
        if (fManager.Get() == nullptr)
            KRNewPrintManager(&fManager);
        return static_cast<TWIN_KRPrintManager*>(fManager.Get());
    }
    // True when the machine has a default printer, in which case the test of a printerless machine
    // has to be skipped.
    bool SkipWithPrinter() { return KRProbeDefaultPrinter().available; }

    TKRCountedPtr<TKRPrintManager> fManager;
    // The calls that were installed before SetUp, given back in TearDown so that other tests in
    // the same program see them unchanged.
    const KRPrinterEscapeCalls* fEscapesBefore = nullptr;
    const KRPrintDialogCalls* fDialogsBefore = nullptr;
};

TEST(PrinterGeometry, PaperSizeFromTheDeviceMode)
{
    struct Case {
        const char* name;
        KRPaperSettings settings;
        uint16_t resolution;
        int32_t width;
        int32_t height;
    };
    // Settings by paper code. DM_PAPERSIZE is set every time, while orientation and scale count
    // only if their own flag comes in through more.
    auto paper = [](int16_t code, uint32_t more = 0, int16_t orientation = 0, int16_t scale = 0) {
        KRPaperSettings s;
        s.fields = DM_PAPERSIZE | more;
        s.paperSize = code;
        s.orientation = orientation;
        s.scale = scale;
        return s;
    };
    // Settings by explicit lengths in tenths of a millimetre, with no paper code, so the fields
    // decide whether the lengths are used.
    auto lengths = [](uint32_t fields, int16_t width, int16_t length) {
        KRPaperSettings s;
        s.fields = fields;
        s.paperWidth = width;
        s.paperLength = length;
        return s;
    };
    // Dots are cut off, not rounded: A4 is 210 x 297 mm, and 297 * 300 / 25.4 = 3507.9 gives 3507.
    // Scaling starts from the dots already cut, so 4960 * 100 / 50 is 9920 where the exact value
    // would give 9921. A code without a row, or incomplete lengths, falls back to Letter, 8.5 x 11
    // inches: 5100 x 6600 at 600 dpi.
    const Case cases[] = {
        {"A4 at 300 dpi", paper(9, DM_ORIENTATION, DMORIENT_PORTRAIT), 300, 2480, 3507},
        {"A4 landscape", paper(9, DM_ORIENTATION, DMORIENT_LANDSCAPE), 300, 3507, 2480},
        {"landscape without its field", paper(9, 0, DMORIENT_LANDSCAPE), 600, 4960, 7015},
        // Multiplied before the division: 4960 / 50 * 100 would give 9900.
        {"scale 50 doubles", paper(9, DM_SCALE, 0, 50), 600, 9920, 14030},
        {"scale 0 is no scale", paper(9, DM_SCALE, 0, 0), 600, 4960, 7015},
        {"negative scale is no scale", paper(9, DM_SCALE, 0, -20), 600, 4960, 7015},
        {"code 1 Letter", paper(1), 600, 5100, 6600},
        {"code 24 has no row", paper(24), 600, 5100, 6600},
        {"code 35 wider than high", paper(35), 600, 4157, 2952},
        {"code 41", paper(41), 600, 5100, 7800},
        {"code 42 has no row", paper(42), 600, 5100, 6600},
        {"lengths in tenths of a millimetre", lengths(DM_PAPERWIDTH | DM_PAPERLENGTH, 2100, 2970),
         600, 4960, 7015},
        {"one length alone is Letter", lengths(DM_PAPERLENGTH, 2100, 2970), 600, 5100, 6600},
        {"nothing is Letter", KRPaperSettings(), 1200, 10200, 13200},
    };
    for (const Case& test : cases) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(test.name);
        int32_t width = 0;
        int32_t height = 0;
        KRComputePaperSize(test.settings, test.resolution, width, height);
        EXPECT_EQ(width, test.width);
        EXPECT_EQ(height, test.height);
    }
}

TEST(PrinterGeometry, PageRectIsCentredOnThePaper)
{
    // 200 x 260 mm: 4724 x 6141 dots at 600 dpi.
    TKRRect page = KRComputePageRect(5100, 6600, 200, 260, 600);
    // Half of the spare dots plus one: (5100 - 4724) / 2 + 1 = 189 and (6600 - 6141) / 2 + 1 =
    // 230, where the odd 459 is halved to 229. The far edges add the page size again: 189 + 4724 =
    // 4913 and 230 + 6141 = 6371.
    EXPECT_EQ(page, TKRRect(189, 230, 4913, 6371));
    page = KRComputePageRect(2550, 3300, 200, 260, 300);
    // The same rule at 300 dpi, where the page is 2362 x 3070 dots: 188 / 2 + 1 = 95 and 230 / 2 +
    // 1 = 116.
    EXPECT_EQ(page, TKRRect(95, 116, 2457, 3186));
}

TEST(PrinterGeometry, ResolutionAndFreeSpace)
{
    // Zero and negative values are no usable resolution and become 600; a positive one is kept.
    EXPECT_EQ(KRPrinterResolution(0), 600);
    EXPECT_EQ(KRPrinterResolution(-1), 600);
    EXPECT_EQ(KRPrinterResolution(300), 300);
    // Clusters times bytes per sector times sectors per cluster: 1000 * 512 * 8 = 4096000.
    EXPECT_EQ(KRFreeSpaceBytes(1000, 512, 8), 4096000u);
    EXPECT_EQ(KRFreeSpaceBytes(0, 512, 8), 0u);
    // 4 GB and beyond would wrap in 32 bits.
    EXPECT_EQ(KRFreeSpaceBytes(1048576, 4096, 1), 0xFFFFFFFFu);
    // 1048576 * 4096 is exactly 2^32, which 32 bits would hold as 0, a full disk. The result stops
    // at the largest value instead.
    EXPECT_EQ(KRFreeSpaceBytes(2000000, 4096, 8), 0xFFFFFFFFu);
}

TEST(PrinterGeometry, NamesForANewPrinterDC)
{
    const std::vector<wchar_t> chosen = DevNamesUnits(L"winspool", L"Chosen Printer", L"LPT2:");
    const size_t size = chosen.size() * sizeof(wchar_t);
    // The text form Windows keeps for the default printer: device, driver and port, separated by
    // commas. It serves only when the record gives no usable names.
    const wchar_t* profile = L"Default Printer,defdrv,LPT1:";

    // A complete record wins over the default printer for all three names.
    KRPrinterNames names = KRPrinterNamesFrom(chosen.data(), size, profile);
    EXPECT_EQ(names.device, L"Chosen Printer");
    EXPECT_EQ(names.driver, L"winspool");
    EXPECT_EQ(names.port, L"LPT2:");

    names = KRPrinterNamesFrom(nullptr, 0, profile);
    EXPECT_EQ(names.device, L"Default Printer");
    EXPECT_EQ(names.driver, L"defdrv");
    EXPECT_EQ(names.port, L"LPT1:");

    // A record cut short, or naming text beyond its end, is not read past its end.
    names = KRPrinterNamesFrom(chosen.data(), size - sizeof(wchar_t), profile);
    // One character less cuts off the terminating zero of the port, the last of the 34 units, and
    // then even the intact device name is not used.
    EXPECT_EQ(names.device, L"Default Printer");
    std::vector<wchar_t> wild = chosen;
    // Offset 5000 lies far outside the 34 units.
    reinterpret_cast<DEVNAMES*>(wild.data())->wDeviceOffset = 5000;
    EXPECT_EQ(KRPrinterNamesFrom(wild.data(), size, profile).device, L"Default Printer");
    // Four bytes do not even hold the 8-byte header, so its offsets must not be read.
    EXPECT_EQ(KRPrinterNamesFrom(chosen.data(), 4, profile).device, L"Default Printer");

    // Parts missing from the default printer's text come back empty, and so do all names when
    // there is no text.
    names = KRPrinterNamesFrom(nullptr, 0, L"Only");
    EXPECT_EQ(names.device, L"Only");
    EXPECT_EQ(names.driver, L"");
    EXPECT_EQ(names.port, L"");
    EXPECT_EQ(KRPrinterNamesFrom(nullptr, 0, L"Dev,Drv").driver, L"Drv");
    EXPECT_EQ(KRPrinterNamesFrom(nullptr, 0, nullptr).device, L"");
}

TEST_F(WinPrintManager, StreamSendsBlocksOfAtMostTheBufferLedByTheirCount)
{
    ScriptedEscapes::postscriptAnswer = 1;
    std::string written;
    TKRiostream* stream = nullptr;
    Manager()->NewPostscriptStream(stream);
    ASSERT_NE(stream, nullptr);
    // 70000 / 16 = 4375 pieces make exactly 70000 bytes. The letters repeat every 23 characters,
    // which does not divide the piece or block size, so a lost or repeated piece shows up in the
    // comparison at the end.
    char piece[16];
    for (int i = 0; i < 70000 / 16; ++i) {
        for (int j = 0; j < 16; ++j)
            piece[j] = static_cast<char>('a' + (i * 16 + j) % 23);
        stream->Write(piece, 16);
        written.append(piece, 16);
    }
    EXPECT_FALSE(stream->Failed());
    // Two full buffers have gone out, 2 * 32512 = 65024 bytes. The other 4976 wait until the
    // stream is deleted, which is why the third block is only counted afterwards.
    EXPECT_EQ(ScriptedEscapes::blocks.size(), 2u);
    delete stream;
    ASSERT_EQ(ScriptedEscapes::blocks.size(), 3u);
    // The two extra bytes are the count, which is not part of the 32512 bytes of text.
    EXPECT_EQ(ScriptedEscapes::blocks[0].size(), 32512u + 2);
    EXPECT_EQ(ScriptedEscapes::blocks[1].size(), 32512u + 2);
    EXPECT_EQ(ScriptedEscapes::blocks[2].size(), 4976u + 2);
    EXPECT_EQ(ScriptedEscapes::blocks[2].substr(0, 2), std::string("\x70\x13", 2)); // 4976
    EXPECT_EQ(ScriptedEscapes::Text(), written);
}

TEST_F(WinPrintManager, StreamDropsTheTextWithoutPassthrough)
{
    // Zero and a negative answer both mean no passthrough. The 70 * 1000 bytes would fill the
    // buffer twice, so text that was not dropped would show as blocks even before the delete.
    for (int answer : {0, -1}) {
        SCOPED_TRACE(answer);
        ScriptedEscapes::postscriptAnswer = answer;
        TKRiostream* stream = nullptr;
        Manager()->NewPostscriptStream(stream);
        const std::string text(1000, 'x');
        for (int i = 0; i < 70; ++i)
            stream->Write(text.data(), 1000);
        // Dropped text is no error: the stream stays usable, and the code that writes to it does
        // not notice.
        EXPECT_FALSE(stream->Failed());
        delete stream;
        EXPECT_TRUE(ScriptedEscapes::blocks.empty());
    }
}

TEST_F(WinPrintManager, StreamWithoutAManagerRaisesWhenItsBufferIsFull)
{
    TWIN_KRPostscriptStream stream(nullptr);
    const std::string full(KRPostscriptBufferSize, 'p');
    // Exactly one full buffer is accepted, since nothing has to be sent yet. The next byte needs
    // room, and only then is the missing manager noticed.
    stream.Write(full.data(), KRPostscriptBufferSize);
    EXPECT_FALSE(stream.Failed());
    try {
        stream.Write("q", 1);
        ADD_FAILURE() << "no error";
    } catch (const TKRException& error) {
        EXPECT_EQ(error.GetCode(), KRErrBadParameter);
        // The source name and line are those the error carries as data; they are compared as fixed
        // values.
        EXPECT_STREQ(error.GetSourceFile(), "krcore/source/win/WIN_KRPrintManager");
        EXPECT_EQ(error.GetLine(), 571);
    }
}

TEST_F(WinPrintManager, OnlyAPositiveAnswerIsSupport)
{
    const std::pair<int, bool> answers[] = {{-1, false}, {0, false}, {1, true}, {7, true}};
    for (const auto& [answer, support] : answers) {
        SCOPED_TRACE(answer);
        ScriptedEscapes::postscriptAnswer = answer;
        ScriptedEscapes::patternAnswer = answer;
        // Cleared before Manager() is first called, so the comparison below also shows that
        // creating the manager queries no escape.
        ScriptedEscapes::asked.clear();
        EXPECT_EQ(Manager()->IsPostscriptPrinter(), support);
        EXPECT_EQ(Manager()->SupportsPatternRects(), support);
        // One query per question and round, PostScript first. The same manager serves all rounds,
        // so an answer it remembered from the round before would fail here.
        EXPECT_EQ(ScriptedEscapes::asked, (std::vector<int32_t>{4115, 25}));
    }
}

TEST_F(WinPrintManager, PostscriptDocumentHandsItsContextTextToTheDriver)
{
    ScriptedEscapes::postscriptAnswer = 1;
    TWIN_KRPrintManager* manager = Manager();
    // A context exists only between BeginDocument and EndDocument.
    EXPECT_EQ(manager->GetGraphicContext(), nullptr);
    manager->BeginDocument();
    IKRGraphicContext* context = manager->GetGraphicContext();
    ASSERT_NE(context, nullptr);
    {
        // The extra reference lives in its own block, so it is released before EndDocument lets go
        // of the context.
        TKRCountedPtr<TKRPostscriptGraphicContext> postscript;
        EXPECT_EQ(context->QueryInterface(g_KRPostscriptContextInterfaceID, &postscript), 0);
        ASSERT_NE(postscript.Get(), nullptr);
        postscript->DrawRegistrationMark(1, 2);
    }
    EXPECT_TRUE(ScriptedEscapes::blocks.empty()); // all still buffered
    manager->EndDocument();
    EXPECT_EQ(manager->GetGraphicContext(), nullptr);
    const std::string text = ScriptedEscapes::Text();
    // Searching backwards from position 0 can only match there, so this checks how the text
    // starts.
    EXPECT_EQ(text.rfind("%Begin Quelmar specific setup\n", 0), 0u);
    EXPECT_NE(text.find("%End Setup\n1 2 registrationmark\nend grestore\n"), std::string::npos)
        << text;
    // "end grestore" and its line feed are 13 characters: the trailer must be the last thing sent.
    EXPECT_EQ(text.substr(text.size() - 13), "end grestore\n");
}

TEST_F(WinPrintManager, PlainDocumentDrawsThroughAWindowsContext)
{
    TWIN_KRPrintManager* manager = Manager();
    manager->BeginDocument();
    IKRGraphicContext* context = manager->GetGraphicContext();
    ASSERT_NE(context, nullptr);
    TKRCountedPtr<TKRPostscriptGraphicContext> postscript;
    // The escape answer is still 0 from SetUp, so the document gets a context without the
    // PostScript interface. The failed query must also leave the pointer null.
    EXPECT_EQ(context->QueryInterface(g_KRPostscriptContextInterfaceID, &postscript),
              KRErrNoInterface);
    EXPECT_EQ(postscript.Get(), nullptr);
    manager->EndDocument();
    EXPECT_EQ(manager->GetGraphicContext(), nullptr);
    EXPECT_TRUE(ScriptedEscapes::blocks.empty());
}

TEST_F(WinPrintManager, DocumentEndsAfterADrawingThatRaised)
{
    ScriptedEscapes::postscriptAnswer = 1;
    TWIN_KRPrintManager* manager = Manager();
    manager->BeginDocument();
    try {
        manager->GetGraphicContext()->DrawLine(0, 0, 5, 5);
        // Thrown whether or not the line was drawn, so the document is left open the way a failed
        // drawing leaves it.
        KR_THROW(KRErrFailed);
    } catch (const TKRException&) {
    }
    manager->EndDocument();
    EXPECT_EQ(manager->GetGraphicContext(), nullptr);
    // The finished line comes first and the trailer directly after it: what was drawn before the
    // error is still sent.
    EXPECT_NE(ScriptedEscapes::Text().find("closepath stroke grestore\nend grestore\n"),
              std::string::npos);
    manager->EndDocument(); // a second end finds nothing to end
    EXPECT_EQ(manager->GetGraphicContext(), nullptr);
}

TEST_F(WinPrintManager, ManagerGoneInADocumentStillSendsTheTrailer)
{
    ScriptedEscapes::postscriptAnswer = 1;
    Manager()->BeginDocument();
    // Dropping the last reference with a document open has to end the context before the buffer it
    // writes to goes away; in the other order the trailer would be lost.
    fManager = nullptr; // the context's trailer needs the manager's buffer
    EXPECT_EQ(ScriptedEscapes::Text().substr(0, 30), "%Begin Quelmar specific setup\n");
    EXPECT_NE(ScriptedEscapes::Text().find("end grestore\n"), std::string::npos);
}

TEST_F(WinPrintManager, ControlWordComesBack)
{
    // A mask of 0 changes nothing, so this call only reads the control word.
    const unsigned int before = _controlfp(0, 0);
    ScriptedDialogs::changeControlWord = true; // a driver that changes it while loading
    TWIN_KRPrintManager* manager = Manager();
    // Creating the manager calls the print dialog once to load the default printer, and that call
    // altered the rounding. The manager must have put the old word back by the time it is
    // returned.
    EXPECT_EQ(ScriptedDialogs::printSeen.size(), 1u);
    EXPECT_EQ(_controlfp(0, 0), before);

    const uint32_t saved = manager->SaveFloatingPointControl();
    EXPECT_EQ(saved, before);
    // Rounding and precision are changed separately, so the restore has to bring back more than
    // one field. The precision field exists on 32-bit x86 only.
    _controlfp(_RC_CHOP, _MCW_RC);
    _controlfp(_PC_24, _MCW_PC);
    EXPECT_NE(_controlfp(0, 0), before);
    EXPECT_EQ(manager->RestoreFloatingPointControl(saved), 0);
    EXPECT_EQ(_controlfp(0, 0), before);
}

TEST_F(WinPrintManager, RecordsAsTheDialogsGetThem)
{
    TWIN_KRPrintManager* manager = Manager();
    ASSERT_EQ(ScriptedDialogs::printSeen.size(), 1u);
    // A reference into the vector, used only before the next dialog call, since recording another
    // entry may move the elements.
    const PRINTDLGW& loaded = ScriptedDialogs::printSeen[0];
    // 66 here and 84 for page setup are the sizes of the Windows records in a 32-bit build; a
    // 64-bit build has larger ones.
    EXPECT_EQ(loaded.lStructSize, 66u);
    // PD_RETURNDEFAULT makes Windows fill in the default printer without opening a dialog. The
    // later call for the user has the same flags without it.
    EXPECT_EQ(loaded.Flags, 0x40112u | PD_RETURNDEFAULT); // no dialog shows
    EXPECT_EQ(loaded.nCopies, 1);
    EXPECT_EQ(loaded.nMaxPage, 1);
    // The manager travels in the record so that the dialog hook, a plain function, can find it.
    EXPECT_EQ(loaded.lCustData, reinterpret_cast<LPARAM>(manager));

    EXPECT_FALSE(manager->ShowPrintDialog());
    ASSERT_EQ(ScriptedDialogs::printSeen.size(), 2u);
    EXPECT_EQ(ScriptedDialogs::printSeen[1].Flags, 0x40112u);
    EXPECT_FALSE(manager->ShowPageSetupDialog());
    ASSERT_EQ(ScriptedDialogs::pageSeen.size(), 1u);
    EXPECT_EQ(ScriptedDialogs::pageSeen[0].lStructSize, 84u);
    EXPECT_EQ(ScriptedDialogs::pageSeen[0].Flags, 24u);
    EXPECT_EQ(ScriptedDialogs::pageSeen[0].lCustData, reinterpret_cast<LPARAM>(manager));
}

TEST_F(WinPrintManager, CancelledDialogKeepsNothing)
{
    TWIN_KRPrintManager* manager = Manager();
    EXPECT_FALSE(manager->ShowPrintDialog());
    EXPECT_FALSE(manager->ShowPageSetupDialog());
    EXPECT_EQ(manager->GetDevMode(), nullptr);
    EXPECT_EQ(manager->GetDevNames(), nullptr);
    EXPECT_FALSE(manager->IsLandscape());
    int32_t width = 0;
    int32_t height = 0;
    manager->GetPaperSize(width, height);
    // With no device mode kept, the size is Letter at the fallback of 600 dpi.
    EXPECT_EQ(width, 5100);
    EXPECT_EQ(height, 6600);
    EXPECT_EQ(manager->GetGraphicContext(), nullptr);
}

TEST_F(WinPrintManager, ConfirmedDialogsKeepTheChosenSettings)
{
    TWIN_KRPrintManager* manager = Manager();
    // Set after the manager exists, so that only the dialogs shown below are confirmed and not the
    // call that loads the default printer.
    ScriptedDialogs::answer = TRUE;
    ScriptedDialogs::devMode = NewDevMode(DM_PAPERSIZE | DM_ORIENTATION, 9, DMORIENT_LANDSCAPE);
    EXPECT_TRUE(manager->ShowPrintDialog());
    // The manager keeps the very handle the dialog returned.
    EXPECT_EQ(manager->GetDevMode(), ScriptedDialogs::devMode);
    EXPECT_NE(manager->GetDevNames(), nullptr);
    EXPECT_TRUE(manager->IsLandscape());
    int32_t width = 0;
    int32_t height = 0;
    manager->GetPaperSize(width, height); // no DC from the made-up driver: 600 dpi
    // A4 turned on its side: the portrait size 4960 x 7015 with its sides exchanged.
    EXPECT_EQ(width, 7015);
    EXPECT_EQ(height, 4960);
    TKRDynamicString name;
    manager->GetPrinterName(name);
    EXPECT_STREQ(name.GetCString(), "Chosen Printer");

    // The next dialog starts from the kept orientation; page setup changes it back.
    ScriptedDialogs::devMode = NewDevMode(DM_PAPERSIZE | DM_ORIENTATION, 9, DMORIENT_PORTRAIT);
    // Set on purpose against the portrait mode about to be returned, so the result shows that the
    // confirmed dialog decides.
    manager->SetLandscape(true);
    EXPECT_TRUE(manager->ShowPageSetupDialog());
    EXPECT_FALSE(manager->IsLandscape());
    manager->GetPaperSize(width, height);
    EXPECT_EQ(width, 4960);
    EXPECT_EQ(height, 7015);
}

TEST_F(WinPrintManager, WithoutAPrinter)
{
    // The defaults checked below hold only where no printer is installed.
    if (SkipWithPrinter())
        GTEST_SKIP() << "this machine has a default printer";
    // The system's own escapes on the manager's missing DC.
    KRSetPrinterEscapeCalls(nullptr);
    TWIN_KRPrintManager* manager = Manager();
    EXPECT_FALSE(manager->HasDefaultPrinter());
    EXPECT_FALSE(manager->IsPostscriptPrinter());
    EXPECT_FALSE(manager->SupportsPatternRects());
    int32_t width = 0;
    int32_t height = 0;
    manager->GetPaperSize(width, height);
    EXPECT_EQ(width, 5100);
    EXPECT_EQ(height, 6600);
    EXPECT_EQ(manager->GetResolution(), 600);
    EXPECT_EQ(manager->GetGraphicContext(), nullptr);
    TKRRect page(1, 2, 3, 4);
    // Without a printer the rectangle comes back as it was given, hence four distinct values. The
    // name below is emptied instead of left alone.
    EXPECT_EQ(manager->GetPageRect(page), TKRRect(1, 2, 3, 4));
    TKRDynamicString name("left over");
    manager->GetPrinterName(name);
    EXPECT_STREQ(name.GetCString(), "");
    EXPECT_GT(manager->HasSpaceForPrintFile(), 0u);
    // Unlike GetResolution, which falls back to 600, the capped resolution is 0 here.
    EXPECT_EQ(manager->GetCappedResolution(), 0);
    EXPECT_FALSE(manager->IsLandscape());
    manager->SetLandscape(true);
    // The orientation can be set and read back even though there is no printer to take it.
    EXPECT_TRUE(manager->IsLandscape());
    manager->SetLandscape(false);
    EXPECT_FALSE(manager->IsLandscape());
    EXPECT_FALSE(manager->ReservedHookB(3));
}

// The hook's two controls, on a window in place of the print dialog.
bool AddHookControls(HWND host)
{
    return CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_AUTOCHECKBOX, 5, 5, 60, 12, host,
                           reinterpret_cast<HMENU>(1040), GetModuleHandleW(nullptr),
                           nullptr) != nullptr &&
           CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWN, 5, 25, 60, 80, host,
                           reinterpret_cast<HMENU>(1041), GetModuleHandleW(nullptr),
                           nullptr) != nullptr;
}

// Text of a control, at most 31 characters. The buffer starts zeroed, so a missing control gives
// an empty string.
std::wstring ItemText(HWND dialog, int item)
{
    wchar_t text[32] = {};
    GetDlgItemTextW(dialog, item, text, 32);
    return text;
}

TEST_F(WinPrintManager, PrintDialogHookKeepsTheResolutionInRange)
{
    TWIN_KRPrintManager* manager = Manager();
    PRINTDLGW record = {};
    // The hook gets its manager from here at WM_INITDIALOG; the later messages carry only a
    // control's handle.
    record.lCustData = reinterpret_cast<LPARAM>(manager);
    KRTestWindow host(L"KRPrintHookHost", DefWindowProcW, 0, WS_POPUP, 0, 0, 200, 100);
    HWND dialog = host.Get();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(AddHookControls(dialog));
    HWND box = GetDlgItem(dialog, 1040);
    HWND combo = GetDlgItem(dialog, 1041);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(KRPrintDialogHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record)), 0u);
    // The upper limit depends on the machine and is 0 without a printer, so it is asked for and
    // not written as a number.
    const std::wstring most = std::to_wstring(manager->GetCappedResolution());
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1040) == BST_CHECKED, manager->GetPrintToFileFlag());
    // The resolution matters only when printing to a file, so the combo is enabled exactly when
    // the box is checked.
    EXPECT_EQ(IsWindowEnabled(combo) != 0, manager->GetPrintToFileFlag());
    EXPECT_EQ(ItemText(dialog, 1041), most);

    // CheckDlgButton sets the mark but sends no BN_CLICKED, so the hook is called directly with
    // the message a click would send.
    CheckDlgButton(dialog, 1040, BST_CHECKED);
    KRPrintDialogHook(dialog, WM_COMMAND, MAKEWPARAM(1040, BN_CLICKED),
                      reinterpret_cast<LPARAM>(box));
    EXPECT_TRUE(IsWindowEnabled(combo));
    CheckDlgButton(dialog, 1040, BST_UNCHECKED);
    KRPrintDialogHook(dialog, WM_COMMAND, MAKEWPARAM(1040, BN_CLICKED),
                      reinterpret_cast<LPARAM>(box));
    EXPECT_FALSE(IsWindowEnabled(combo));

    // Too large, no number, and below 1: each is replaced by the upper limit when the field loses
    // the focus.
    for (const wchar_t* typed : {L"9999", L"abc", L"0"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(typed)));
        SetDlgItemTextW(dialog, 1041, typed);
        KRPrintDialogHook(dialog, WM_COMMAND, MAKEWPARAM(1041, CBN_KILLFOCUS),
                          reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(ItemText(dialog, 1041), most);
    }
    // With a limit of 0 no value is in range and even 1 would be replaced, so the accepted case
    // needs a printer.
    if (manager->GetCappedResolution() > 0) {
        SetDlgItemTextW(dialog, 1041, L"1");
        KRPrintDialogHook(dialog, WM_COMMAND, MAKEWPARAM(1041, CBN_KILLFOCUS),
                          reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(ItemText(dialog, 1041), L"1");
    }
}

TEST_F(WinPrintManager, DefaultDialogsAnswerAtOnce)
{
    // Null puts the default calls back in place of the script. They must answer no without waiting
    // for a person.
    KRSetPrintDialogCalls(nullptr);
    TWIN_KRPrintManager* manager = Manager();
    EXPECT_FALSE(manager->ShowPrintDialog());
    EXPECT_FALSE(manager->ShowPageSetupDialog());
}

} // namespace
