// The base window's 'Wind' section: the tokens it writes after the node part's, each
// only where it differs from a new window's, read in any order; the first responder
// named after the children; a registered window class loaded from a 'Wind' resource.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "core/KFCode.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindow.h"
#include "support/KFPartTestSupport.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "support/StreamTestSupport.h"
#include "windows/KFBaseWindow.h"

namespace {

// The window-info block of a new record, as the block's table lays it out.
const std::string kNewWindowInfo = "WInf {\r\n"
                                   "WndT 1\r\n"
                                   "Clos 0\r\n"
                                   "Resz 0\r\n"
                                   "RLim 20,20,32767,32767\r\n"
                                   "Flt 0\r\n"
                                   "Togl 0\r\n"
                                   "Zoom 0\r\n"
                                   "Dock 0\r\n"
                                   "ClkS 0\r\n"
                                   "Titl \"\"\r\n"
                                   "Bnds 20,20,500,500\r\n"
                                   "SzSt 1\r\n"
                                   "Dokd 0\r\n"
                                   "GrwS 0\r\n"
                                   "IniV 0\r\n"
                                   "}\r\n";

// A record of other values: a document window with a close box and a title.
const std::string kChangedWindowInfo = "WInf {\r\n"
                                       "WndT 3\r\n"
                                       "Clos 1\r\n"
                                       "Resz 1\r\n"
                                       "RLim 30,40,600,800\r\n"
                                       "Flt 0\r\n"
                                       "Togl 0\r\n"
                                       "Zoom 1\r\n"
                                       "Dock 0\r\n"
                                       "ClkS 0\r\n"
                                       "Titl \"Report\"\r\n"
                                       "Bnds 10,15,210,315\r\n"
                                       "SzSt 1\r\n"
                                       "Dokd 0\r\n"
                                       "GrwS 2\r\n"
                                       "IniV 1\r\n"
                                       "}\r\n";

// The caller closes the window itself, because a window counts in the window list until it is
// closed.
TKRCountedPtr<KFFakeWindow> NewWindow()
{
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window);
    return window;
}

// Collects what a write function puts on an in-memory UTF-8 stream. Taking the function as an
// argument lets one helper capture both a window's whole token list and the share that one base
// class writes.
std::string Written(const std::function<void(TKRiostream&)>& write)
{
    TKRstrstream out(KRTranscoderUTF8);
    write(out);
    return WrittenText(out);
}

// What the window writes after the node part's tokens (which must come first).
std::string WindowTokens(TKFBaseWindow* window)
{
    // This call goes through the window's own WriteTokens. The next one is qualified with
    // TKFNodePart, which bypasses the override and yields the node part's share alone. Cutting
    // that many characters off the front leaves the window's tokens, which works only while
    // writing changes nothing in the window.
    const std::string all = Written([&](TKRiostream& s) { window->WriteTokens(s); });
    const std::string node = Written([&](TKRiostream& s) { window->TKFNodePart::WriteTokens(s); });
    EXPECT_EQ(all.compare(0, node.size(), node), 0) << all;
    // A failed EXPECT_EQ doesn't stop the function, and substr throws when its start lies past the
    // end. The min keeps a short text a plain test failure.
    return all.substr(std::min(node.size(), all.size()));
}

void ReadTokens(TKFBaseWindow* window, const std::string& tokens)
{
    // The text starts at the brace, without a block name, and the closing brace is appended
    // directly. So each token passed in has to end in its own line break.
    TextInput in(" {\r\n" + tokens + "}\r\n");
    window->ReadBlock(*in);
}

// The window's tokens after 'WInf', in the section's order, each with what reading it
// sets.
struct TokenCase {
    // Serves both as the input and as the expected output, so it has to be spelled exactly as the
    // section writes it, line breaks included.
    const char* text;
    // True when the window holds the value from the text. That value has to differ from a new
    // window's, or the token would not be written back.
    std::function<bool(KFFakeWindow&)> read;
};

// The order of the entries matters: the reverse-order test joins the texts from first to last and
// expects the window to write just that. 'HasM' and 'MnuI' share an entry because the menu bar ID
// is written only with the menu bar flag. 'Frce' and 'CDoc' use 0 because both are on in a new
// window.
const std::vector<TokenCase>& TokenTable()
{
    static const std::vector<TokenCase> table = {
        {"HSpd 1\r\n", [](KFFakeWindow& w) { return w.GetHideOnSuspend(); }},
        {"HasM 1\r\nMnuI 130\r\n",
         [](KFFakeWindow& w) { return w.HasMenuBar() && w.GetMenuBarID() == 130; }},
        {"WinM 1\r\n", [](KFFakeWindow& w) { return w.GetWindowMenuFlag(); }},
        {"UZmS 300,200\r\n", [](KFFakeWindow& w) { return w.GetUserSize() == TKRPoint(300, 200); }},
        {"UZmP 4,5\r\n", [](KFFakeWindow& w) { return w.GetUserPosition() == TKRPoint(4, 5); }},
        {"ZomS 800,600\r\n",
         [](KFFakeWindow& w) { return w.GetZoomedSize() == TKRPoint(800, 600); }},
        {"ZomP 10,12\r\n",
         [](KFFakeWindow& w) { return w.GetZoomedPosition() == TKRPoint(10, 12); }},
        {"HCtr 1\r\n", [](KFFakeWindow& w) { return w.GetCentersHorizontally(); }},
        {"VCtr 1\r\n", [](KFFakeWindow& w) { return w.GetCentersVertically(); }},
        {"Frce 0\r\n", [](KFFakeWindow& w) { return !w.GetForcesPlacement(); }},
        {"FitW 1\r\n", [](KFFakeWindow& w) { return w.GetFitsWindow(); }},
        {"Strg 1\r\n", [](KFFakeWindow& w) { return w.GetStaggers(); }},
        // Named once read, even as 0.
        {"FRsp ''''\r\n",
         [](KFFakeWindow& w) { return w.HasFirstResponderID() && w.GetFirstResponderID() == 0; }},
        {"prkw wpos\r\n", [](KFFakeWindow& w) { return w.GetPrefsKey() == KFCode("wpos"); }},
        {"HCls 1\r\n", [](KFFakeWindow& w) { return w.HidesOnClose(); }},
        {"CDoc 0\r\n", [](KFFakeWindow& w) { return !w.ClosesDocument(); }},
    };
    return table;
}

class WindowSection : public testing::Test {
protected:
    // Also runs after a failed ASSERT has left a test before its Close, so a window left open
    // can't disturb the list counts of the next test.
    void TearDown() override { KFClearWindowList(); }
};

TEST_F(WindowSection, ANewWindowWritesOnlyItsRecordAfterTheNodePartsTokens)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    TKRCountedPtr<TKFLeafPart> child;
    TKFLeafPart::Create(child);
    window->AddChild(child);
    // The leaf part's tokens and the child's record are taken from the live objects, so the
    // expected text pins down only the layout around them.
    const std::string leafTokens =
        Written([&](TKRiostream& s) { window->TKFLeafPart::WriteTokens(s); });
    const std::string childRecord = KFWrittenRecord(child);
    // After the node part's last token, 'CInN', comes the 'WInf' block and nothing more. The two
    // closing braces end 'Wind' and 'PCls'.
    EXPECT_EQ(KFWrittenRecord(window),
              "PCls {\r\nClsN \"TKFNodePart\"\r\nPExt ''''\r\nRClN \"TKFNodePart\"\r\n"
              "Wind {\r\n" +
                  leafTokens + "ImgT {\r\n}\r\ntile 0\r\nDynS 0\r\nOtoF 0\r\nChld {\r\n" +
                  childRecord + "}\r\nCInN 1\r\n" + kNewWindowInfo + "}\r\n}\r\n");
    window->Close();
}

TEST_F(WindowSection, EachChangedValueWritesItsOneTokenAndReadsBack)
{
    for (const TokenCase& c : TokenTable()) {
        // A fresh window for each case, since a value left from an earlier case would add its own
        // token to the output.
        TKRCountedPtr<KFFakeWindow> window = NewWindow();
        ReadTokens(window, c.text);
        EXPECT_TRUE(c.read(*window)) << c.text;
        // The 'WInf' block is expected although the input had none: it is written even when it
        // holds only a new window's values.
        EXPECT_EQ(WindowTokens(window), kNewWindowInfo + c.text);
        window->Close();
    }
    // Set by the program rather than read: the same tokens.
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    window->SetForcesPlacement(false);
    window->SetClosesDocument(false);
    EXPECT_EQ(WindowTokens(window), kNewWindowInfo + "Frce 0\r\nCDoc 0\r\n");
    window->Close();
}

// Reading keeps the ID whether or not the flag is set, but writing depends on the flag, so an ID
// of 130 without 'HasM' is lost once the window is written.
TEST_F(WindowSection, AMenuBarIdWithoutTheMenuBarIsReadButNotWritten)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    ReadTokens(window, "MnuI 130\r\n");
    EXPECT_EQ(window->GetMenuBarID(), 130);
    EXPECT_FALSE(window->HasMenuBar());
    EXPECT_EQ(WindowTokens(window), kNewWindowInfo);
    window->Close();
}

TEST_F(WindowSection, TokensInReverseOrderReadBackAndWriteInTheSectionsOrder)
{
    std::string inOrder = kChangedWindowInfo;
    // The 'WInf' block goes in as a single entry, because its inner lines have to stay between its
    // braces. After the reversal it is read last.
    std::vector<std::string> lines = {kChangedWindowInfo};
    for (const TokenCase& c : TokenTable()) {
        inOrder += c.text;
        // 'HasM' and 'MnuI' go in as two lines as well.
        std::string text = c.text;
        // Cuts off one line at a time, keeping its two line-break characters. "HasM 1\r\nMnuI
        // 130\r\n" has its first break at 6, so 8 characters move out and "MnuI 130\r\n" remains
        // for the next pass. Once reversed, the menu bar ID is read before the flag it depends on.
        for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n")) {
            lines.push_back(text.substr(0, end + 2));
            text.erase(0, end + 2);
        }
    }
    std::reverse(lines.begin(), lines.end());
    std::string reversed;
    for (const std::string& line : lines)
        reversed += line;

    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    ReadTokens(window, reversed);
    for (const TokenCase& c : TokenTable())
        EXPECT_TRUE(c.read(*window)) << c.text;
    const TKRWindowInfo& info = window->GetWindowInfo();
    EXPECT_EQ(info.kind, 3u);
    // Each pair of 'Bnds' is swapped on its way into the rectangle: 10,15,210,315 becomes (15, 10,
    // 315, 210). The points of 'UZmS' and its like keep the order of the text.
    EXPECT_EQ(info.bounds, TKRRect(15, 10, 315, 210));
    TKRString255 name, title;
    window->CopyName(name);
    window->CopyTitle(title);
    // The one 'Titl' token supplies both the name and the title.
    EXPECT_STREQ(name.GetCString(), "Report");
    EXPECT_STREQ(title.GetCString(), "Report");
    EXPECT_TRUE(window->IsDocumentWindow());
    EXPECT_EQ(WindowTokens(window), inOrder);
    window->Close();
}

// ---- records of a registered window class

class RegisteredWindows : public WindowSection {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    // The counter is static and so shared by all tests, hence the reset before each one.
    void SetUp() override { KFRegisteredFakeWindow::sTryCloseCount = 0; }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test, including each read that has to find the class by the name in a record.
    TClassRegister<KFRegisteredFakeWindow> fRegistration;
    KRTempFolder fTmp;
};

// A window holding a button-like leaf part 'Btn1', which the window names as its first
// responder.
TKRCountedPtr<KFRegisteredFakeWindow> NewWindowWithButton()
{
    TKRCountedPtr<KFRegisteredFakeWindow> window;
    KFRegisteredFakeWindow::Create(window);
    TKRCountedPtr<TKFLeafPart> button;
    TKFLeafPart::Create(button);
    button->SetPartID(static_cast<int32_t>(KFCode("Btn1")));
    window->AddChild(button);
    // The flag is separate from the ID because 0 is also an ID that can be named.
    window->SetHasFirstResponderID(true);
    window->SetFirstResponderID(KFCode("Btn1"));
    window->SetName(TKRDynamicString("Tools"));
    window->SetHidesOnClose(true);
    return window;
}

TEST_F(RegisteredWindows, AReadWindowIsListedOnceAndItsNamedPartBecomesItsFirstResponder)
{
    TKRCountedPtr<KFRegisteredFakeWindow> original = NewWindowWithButton();
    const std::string record = KFWrittenRecord(original);
    // Closed before the record is read, so that the count of 1 further down can come only from the
    // window that was read.
    original->Close();
    ASSERT_EQ(TKFBaseWindow::CountWindowList(), 0u);

    TextInput in(record);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(*in, part);
    ASSERT_TRUE(part);
    // Guards the static_cast below, which would be undefined if the reader had built a part of
    // another class.
    ASSERT_STREQ(part->GetClassName(), KFRegisteredFakeWindow::kClassName);
    auto* window = static_cast<KFRegisteredFakeWindow*>(part.Get());
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), 1u);
    EXPECT_EQ(TKFBaseWindow::GetWindowListEntry(0), window);
    TKFLeafPart* button = window->FindPartByIDPtr(static_cast<int32_t>(KFCode("Btn1")), nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(window->GetFirstResponderPart(), button->AsResponder());
    EXPECT_TRUE(window->HidesOnClose());

    // The window side answers its own identifier, with a reference of its own.
    const uint32_t references = window->GetRefCount();
    {
        // The inner scope ends the life of this pointer, and with it the extra reference, before
        // the count is compared again.
        TKRCountedPtr<IKFWindow> side;
        ASSERT_EQ(window->QueryInterface(g_KFWindowInterfaceID, &side), KRNoErr);
        EXPECT_EQ(side.Get(), static_cast<IKFWindow*>(window));
        EXPECT_EQ(window->GetRefCount(), references + 1);
        EXPECT_EQ(side->AsPart(), window->AsPart());
    }
    EXPECT_EQ(window->GetRefCount(), references);
    window->Close();
}

TEST_F(RegisteredWindows, AWindowLoadedFromAWindResourceWritesItBackByteForByte)
{
    TKRCountedPtr<KFRegisteredFakeWindow> original = NewWindowWithButton();
    // Parts read from a record are of version 1.
    original->SetPartVersion(1);
    // The child carries a version of its own, so setting the window's alone would not make the two
    // records match.
    original->GetChildren()[0]->SetPartVersion(1);
    const std::string record = KFWrittenRecord(original);
    original->Close();

    ResourceFileBuilder b;
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(record.begin(), record.end()));
    TKRResourceFile* file = KROpenResourceImage(fTmp / "windows.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    TKRCountedPtr<TKFLeafPart> part;
    KFLoadPartFromResource(KFCode("Wind"), 128, &part, true);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), KFRegisteredFakeWindow::kClassName);
    EXPECT_EQ(KFWrittenRecord(part), record);
    auto* window = static_cast<KFRegisteredFakeWindow*>(part.Get());
    // A successful TryClose also closes the window and takes it off the list, so no separate Close
    // follows.
    EXPECT_TRUE(window->TryClose());
    EXPECT_TRUE(window->IsClosing());
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), 0u);
    // Releases the part before its resource file goes away. The raw window pointer must not be
    // used from here on.
    part = nullptr;
    delete file;
    // SetUpTestSuite runs only once for the suite, so the resource files are started again here
    // for whichever test comes next.
    KRStartResourceFiles();
}

} // namespace
