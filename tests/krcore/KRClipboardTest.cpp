// Text on the system's clipboard, put there by the test as another program would.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRSystemUtilities.h"
#include "KRWideTextWin.h"
#include "support/KRWatchdog.h"

namespace {

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The clipboard's owner is a window of the test's own (a message-only one): without
// an owner the system may refuse the data.
class Clipboard : public testing::Test {
protected:
    void SetUp() override
    {
        fOwner = CreateWindowExW(0, L"STATIC", L"clipboard owner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(fOwner, nullptr);
    }
    void TearDown() override
    {
        Put(0, nullptr, 0);
        DestroyWindow(fOwner);
    }
    // Empties the clipboard, then puts the bytes in a block of exactly their size
    // (format 0: nothing).
    bool Put(UINT format, const void* bytes, std::size_t size)
    {
        if (!OpenClipboard(fOwner))
            return false;
        bool put = EmptyClipboard() != 0;
        if (put && format) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
            put = block != nullptr;
            if (put) {
                std::memcpy(GlobalLock(block), bytes, size);
                GlobalUnlock(block);
                put = SetClipboardData(format, block) != nullptr;
                if (!put)
                    GlobalFree(block);
            }
        }
        CloseClipboard();
        return put;
    }
    HWND fOwner = nullptr;
};

TEST_F(Clipboard, OtherProgramsTextArrivesWholeAsUTF8)
{
    const wchar_t text[] = L"Gr\u00FC\u00DFe \u2014 \u65E5\u672C \u00BD";
    ASSERT_TRUE(Put(CF_UNICODETEXT, text, sizeof text));
    EXPECT_TRUE(KRHasClipboardText());
    TKRDynamicString read("stale");
    ASSERT_TRUE(KRGetClipboardText(read));
    EXPECT_EQ(Text(read), "Gr\xC3\xBC\xC3\x9F"
                          "e \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xC2\xBD");
    EXPECT_EQ(read.GetCharCount(), 12u);
}

// Another program's block need not hold a NUL (this system's clipboard ends every text
// block with one itself, so the reader is given the blocks directly). Each block ends
// where an inaccessible page begins: a read past it ends the program.
TEST(ClipboardBlocks, TheTextStaysWithinItsBlock)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    auto* pages = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string expected;
    } cases[] = {
        {"no NUL", {'x', 0, 'y', 0, 'z', 0}, "xyz"},
        {"no NUL and half a unit", {'b', 0, 'c', 0, 'd'}, "bc"},
        {"non-ASCII at the very end", {'a', 0, 0xE9, 0x00, 0xAC, 0x20}, "a\xC3\xA9\xE2\x82\xAC"},
        {"a NUL inside", {'a', 0, 'b', 0, 0, 0, 'c', 0}, "ab"},
        {"an empty block", {}, ""},
    };
    for (const auto& c : cases) {
        // An odd block starts a byte earlier, so that its units stay aligned.
        uint8_t* block = pages + page - c.bytes.size() - c.bytes.size() % 2;
        if (!c.bytes.empty())
            std::memcpy(block, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(KRUTF8FromUTF16Block(reinterpret_cast<const wchar_t*>(block), c.bytes.size()),
                  c.expected)
            << c.what;
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST_F(Clipboard, TheTextEndsAtItsFirstNUL)
{
    const wchar_t text[] = L"first\0second";
    ASSERT_TRUE(Put(CF_UNICODETEXT, text, sizeof text));
    TKRDynamicString read("stale");
    ASSERT_TRUE(KRGetClipboardText(read));
    EXPECT_EQ(Text(read), "first");
}

TEST_F(Clipboard, EightBitTextIsReadThroughItsUnicodeForm)
{
    const char text[] = "plain text";
    ASSERT_TRUE(Put(CF_TEXT, text, sizeof text));
    EXPECT_TRUE(KRHasClipboardText());
    TKRDynamicString read;
    ASSERT_TRUE(KRGetClipboardText(read));
    EXPECT_EQ(Text(read), "plain text");
}

TEST_F(Clipboard, NoTextLeavesTheStringAlone)
{
    ASSERT_TRUE(Put(0, nullptr, 0));
    EXPECT_FALSE(KRHasClipboardText());
    TKRDynamicString read("kept");
    EXPECT_FALSE(KRGetClipboardText(read));
    EXPECT_EQ(Text(read), "kept");
}

TEST_F(Clipboard, AClipboardHeldOpenByAnotherThreadIsNotRead)
{
    const wchar_t text[] = L"held";
    ASSERT_TRUE(Put(CF_UNICODETEXT, text, sizeof text));
    ASSERT_TRUE(OpenClipboard(fOwner));
    auto result = std::make_shared<std::pair<bool, std::string>>(true, "");
    const bool finished = KRRunWithTimeout(
        [result] {
            TKRDynamicString read("kept");
            result->first = KRGetClipboardText(read);
            result->second = Text(read);
        },
        20000);
    CloseClipboard();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(result->first);
    EXPECT_EQ(result->second, "kept");

    TKRDynamicString read;
    EXPECT_TRUE(KRGetClipboardText(read)) << "closed again";
    EXPECT_EQ(Text(read), "held");
}

} // namespace
