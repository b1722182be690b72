// The clipboard's text, images and private flavours, opened for the main window, with
// a hidden window standing in for another program that writes and reads raw formats.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KRClipboard.h"
#include "KRClipboardImageWin.h"
#include "KRDynamicString.h"
#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "TWIN_KRPlatformEvent.h"
#include "support/KRGuardedPage.h"

namespace {

// Packs four characters into one number, the first in the top byte: "abcd" becomes 0x61626364. The
// parameter type takes four characters and the NUL, so a literal of another length does not
// compile. The casts through uint8_t keep a negative char from spreading its sign over the other
// bytes.
constexpr uint32_t Flavor(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// The main window the clipboard is opened for, and another program's window.
class SystemClipboard : public testing::Test {
protected:
    void SetUp() override
    {
        // Message-only windows are never shown, yet they can own the clipboard, which is all these
        // tests need of them.
        fMain = CreateWindowExW(0, L"STATIC", L"main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
        fOther = CreateWindowExW(0, L"STATIC", L"other", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(fMain, nullptr);
        ASSERT_NE(fOther, nullptr);
        // The main frame window is state of the whole process, so the earlier one is kept and put
        // back in TearDown.
        fMainBefore = KRGetMainFrameWindow();
        KRSetMainFrameWindow(fMain);
    }
    void TearDown() override
    {
        // This goes first, so that the main frame is never a window already destroyed.
        KRSetMainFrameWindow(fMainBefore);
        DestroyWindow(fOther);
        DestroyWindow(fMain);
    }

    // The other program puts one block on the clipboard.
    void OtherWrites(UINT format, const void* bytes, std::size_t size)
    {
        ASSERT_TRUE(OpenClipboard(fOther));
        // Emptying also makes the opening window the clipboard's owner, which is how a later read
        // can report fOther.
        EmptyClipboard();
        // The clipboard takes only movable global memory.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        ASSERT_NE(block, nullptr);
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        // Once this succeeds the block belongs to the system, so it is not freed here.
        EXPECT_NE(SetClipboardData(format, block), nullptr);
        CloseClipboard();
    }
    // What the other program reads of a format.
    std::string OtherReads(UINT format)
    {
        std::string bytes;
        // The marker keeps a clipboard that could not be opened apart from a format that is not
        // there, which gives an empty string.
        if (!OpenClipboard(fOther))
            return "<not open>";
        if (HANDLE block = GetClipboardData(format)) {
            const char* at = static_cast<const char*>(GlobalLock(block));
            // The block stays the clipboard's, so its bytes are copied out before closing.
            // GlobalSize may be more than the writer asked for; callers therefore stop at a NUL or
            // compare only the bytes they know.
            bytes.assign(at, GlobalSize(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return bytes;
    }

    HWND fMain = nullptr;
    HWND fOther = nullptr;
    HWND fMainBefore = nullptr;
};

std::string Text(const TKRString& text)
{
    return std::string(text.GetCString(), text.GetByteLength());
}

std::unique_ptr<TKROffscreen> Image(int32_t width, int32_t height, uint32_t depth = 32)
{
    return std::unique_ptr<TKROffscreen>(KRNewOffscreen(width, height, depth, 0, 0, true, true));
}

// Reads a pixel with y counted from the top, whichever way the rows are stored. In a bottom-up
// image of height 2, y = 0 is stored row 1. Four bytes are read for each pixel, so the image must
// be 32-bit.
uint32_t Pixel(TKROffscreen& image, int32_t x, int32_t y)
{
    const int32_t row = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
    uint32_t value;
    std::memcpy(&value, static_cast<uint8_t*>(image.GetBits()) + row * image.GetRowBytes() + x * 4,
                4);
    return value;
}

void SetPixel(TKROffscreen& image, int32_t x, int32_t y, uint32_t value)
{
    // The same row mapping as in Pixel, so a pixel written here is read back at the same
    // coordinates.
    const int32_t row = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
    std::memcpy(static_cast<uint8_t*>(image.GetBits()) + row * image.GetRowBytes() + x * 4, &value,
                4);
}

// Builds only the 40 header bytes; the caller appends the colour table and the rows. A positive
// height means the bottom row comes first, and a colour count of 0 stands for the full table of
// the depth.
std::vector<uint8_t> Header(int32_t width, int32_t height, uint16_t bits, uint32_t colours = 0)
{
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = BI_RGB;
    h.biClrUsed = colours;
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

} // namespace

TEST_F(SystemClipboard, TextRoundTripsAndOtherProgramsSeeItInTheirCodePage)
{
    // The three texts need one, two and three bytes for a character in UTF-8.
    for (const char* utf8 : {"abc", "Caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}) {
        KRClipboardOwner owner = nullptr;
        ASSERT_EQ(KRWriteClipboardText(TKRDynamicString(utf8), owner), 0);
        EXPECT_EQ(owner, fMain);
        EXPECT_TRUE(KRClipboardHasText());
        TKRDynamicString back;
        ASSERT_EQ(KRReadClipboardText(back, owner), 0);
        EXPECT_EQ(Text(back), utf8);
        // An 8-bit reader gets the characters in the system's own code page.
        wchar_t wide[16] = {};
        // The expected bytes are computed because the system's code page differs between machines,
        // and a character it lacks is replaced.
        MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 16);
        char ansi[32] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr);
        // Taking c_str() cuts both sides at the first NUL, since the block read may be longer than
        // the text.
        EXPECT_EQ(std::string(OtherReads(CF_TEXT).c_str()), std::string(ansi)) << utf8;
    }
}

TEST_F(SystemClipboard, AnotherProgramsTextArrivesAsUTF8AndStopsAtItsBlock)
{
    const wchar_t japanese[] = L"\u65E5\u672C";
    // The size includes the NUL here: three units, 6 bytes.
    OtherWrites(CF_UNICODETEXT, japanese, sizeof japanese);
    TKRDynamicString text;
    KRClipboardOwner owner = nullptr;
    ASSERT_EQ(KRReadClipboardText(text, owner), 0);
    EXPECT_EQ(Text(text), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(owner, fOther);
    // No NUL inside the block: the text ends with it.
    const wchar_t unended[4] = {L'a', L'b', L'c', L'd'};
    OtherWrites(CF_UNICODETEXT, unended, sizeof unended);
    ASSERT_EQ(KRReadClipboardText(text, owner), 0);
    // The system may put a NUL of its own into the last unit, so the fourth character is not
    // required. Both "abc" and "abcd" pass.
    EXPECT_EQ(Text(text).substr(0, 3), "abc");
    EXPECT_LE(text.GetByteLength(), 4u) << "never past the block";
}

TEST_F(SystemClipboard, ATwoByTwoImageGoesOutAsABottomUpDIBAndComesBack)
{
    std::unique_ptr<TKROffscreen> image = Image(2, 2);
    ASSERT_TRUE(image && image->GetBits());
    // Each byte of the first three pixels is different, so swapped rows, columns or bytes cannot
    // go unnoticed. The fourth byte has to survive as well.
    const uint32_t pixels[2][2] = {{0x11223344, 0x55667788}, {0x99AABBCC, 0xDDEEFF00}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            SetPixel(*image, x, y, pixels[y][x]);
    KRClipboardOwner owner = nullptr;
    ASSERT_EQ(KRWriteClipboardImage(image.get(), owner), 0);
    EXPECT_EQ(owner, fMain);
    EXPECT_TRUE(KRClipboardHasImage());

    const std::string dib = OtherReads(CF_DIB);
    // 40 bytes of header and 2 x 2 pixels of 4 bytes make 56.
    ASSERT_GE(dib.size(), 56u);
    std::vector<uint8_t> expected = Header(2, 2, 32);
    BITMAPINFOHEADER h;
    std::memcpy(&h, expected.data(), sizeof h);
    // The writer fills in the image size, 2 rows of 8 bytes, which the plain header leaves at 0.
    h.biSizeImage = 16;
    h.biXPelsPerMeter = 3780;
    h.biYPelsPerMeter = 3780;
    std::memcpy(expected.data(), &h, sizeof h);
    // The bottom row goes first and each pixel low byte first, so the pixel data begins with CC BB
    // AA 99 from 0x99AABBCC.
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 2; ++x)
            for (int b = 0; b < 4; ++b)
                expected.push_back(uint8_t(pixels[y][x] >> (8 * b)));
    EXPECT_EQ(std::vector<uint8_t>(dib.begin(), dib.begin() + 56), expected);

    TKROffscreen* read = nullptr;
    ASSERT_EQ(KRReadClipboardImage(read, owner), 0);
    // The reader hands over a new image, and the caller has to delete it.
    std::unique_ptr<TKROffscreen> back(read);
    ASSERT_EQ(back->GetWidth(), 2);
    ASSERT_EQ(back->GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(Pixel(*back, x, y), pixels[y][x]) << x << ", " << y;
}

TEST_F(SystemClipboard, DIBsOfOtherProgramsAreReadRowByRow)
{
    // 24 bits, width 3: rows of 12 bytes (9 rounded up), bottom-up.
    std::vector<uint8_t> dib = Header(3, 2, 24);
    // The three 0xEE bytes are padding; a reader that walked rows of 9 bytes would take them for
    // pixels.
    const uint8_t bottom[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE};
    const uint8_t top[12] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
    dib.insert(dib.end(), bottom, bottom + 12);
    dib.insert(dib.end(), top, top + 12);
    OtherWrites(CF_DIB, dib.data(), dib.size());
    std::unique_ptr<TKROffscreen> fresh = Image(3, 2);
    // A 24-bit pixel has no fourth byte, so the result is expected to keep the one a new image
    // starts with.
    const uint32_t fourth = Pixel(*fresh, 0, 0) & 0xFF000000;
    TKROffscreen* read = nullptr;
    KRClipboardOwner owner = nullptr;
    ASSERT_EQ(KRReadClipboardImage(read, owner), 0);
    std::unique_ptr<TKROffscreen> image(read);
    // The top row is stored second and begins 10, 11, 12, that is 0A 0B 0C with the low byte
    // first, hence 0x0C0B0A.
    EXPECT_EQ(Pixel(*image, 0, 0), fourth | 0x0C0B0A);
    EXPECT_EQ(Pixel(*image, 2, 0), fourth | 0x121110);
    EXPECT_EQ(Pixel(*image, 1, 1), fourth | 0x060504);

    // 8 bits with no colour count: 256 entries, the pixels after them.
    std::vector<uint8_t> indexed = Header(4, 1, 8, 0);
    for (int i = 0; i < 256; ++i) {
        // An entry is stored blue, green, red. Index 200 gives C8, 37 and 40, so 0x4037C8; index 7
        // gives 07, F8 and 40, so 0x40F807.
        const uint8_t entry[4] = {uint8_t(i), uint8_t(255 - i), 0x40, 0};
        indexed.insert(indexed.end(), entry, entry + 4);
    }
    const uint8_t row[4] = {200, 7, 200, 7};
    indexed.insert(indexed.end(), row, row + 4);
    OtherWrites(CF_DIB, indexed.data(), indexed.size());
    ASSERT_EQ(KRReadClipboardImage(read, owner), 0);
    image.reset(read);
    EXPECT_EQ(Pixel(*image, 0, 0) & 0xFFFFFF, 0x4037C8u);
    EXPECT_EQ(Pixel(*image, 1, 0) & 0xFFFFFF, 0x40F807u);
}

TEST_F(SystemClipboard, MalformedDIBsAreRefusedWithinTheirBlock)
{
    std::vector<uint8_t> shortHeader = Header(2, 2, 32);
    shortHeader.resize(20);
    // The rows need 16 x 16 x 4 = 1024 bytes, and only 100 follow the header.
    std::vector<uint8_t> rowsPastEnd = Header(16, 16, 32);
    rowsPastEnd.resize(rowsPastEnd.size() + 100);
    // The header claims a table of 400000 bytes. What follows would do for 256 colours and two
    // rows of 4 bytes, so the count itself has to be the reason for the refusal.
    std::vector<uint8_t> manyColours = Header(2, 2, 8, 100000);
    manyColours.resize(manyColours.size() + 1024 + 8);
    std::vector<uint8_t> negativeWidth = Header(-1, 2, 32);
    negativeWidth.resize(negativeWidth.size() + 64);
    // The pixels would take 2 to the power 34 bytes, which is 0 in 32 bits; a size worked out that
    // narrowly would seem to fit.
    std::vector<uint8_t> huge = Header(65536, 65536, 32);
    huge.resize(huge.size() + 64);
    const struct {
        const char* name;
        const std::vector<uint8_t>* dib;
    } cases[] = {
        {"short header", &shortHeader},   {"rows past the end", &rowsPastEnd},
        {"100000 colours", &manyColours}, {"width -1", &negativeWidth},
        {"65536 x 65536", &huge},
    };
    TGuardedPage page;
    ASSERT_TRUE(page.Ready());
    TFaultReporter reporter("a DIB read past its block");
    for (const auto& c : cases) {
        // Laid against a page that may not be touched: a read past the block faults.
        ASSERT_LE(c.dib->size(), page.Size());
        // The block's last byte lies directly before the guarded page, so even one byte too many
        // is noticed.
        uint8_t* at = page.EndingAtGuard(c.dib->size());
        std::memcpy(at, c.dib->data(), c.dib->size());
        EXPECT_EQ(KRNewImageFromDIB(at, c.dib->size()), nullptr) << c.name;
        // On the clipboard: the DIB is refused; the system's own bitmap form of it may
        // still give an image, but never one of the header's sizes.
        OtherWrites(CF_DIB, c.dib->data(), c.dib->size());
        // The pointer starts out as something other than null, so the check below proves that a
        // failed read resets it.
        TKROffscreen* read = reinterpret_cast<TKROffscreen*>(1);
        KRClipboardOwner owner = nullptr;
        const KRErr result = KRReadClipboardImage(read, owner);
        std::unique_ptr<TKROffscreen> image(read);
        if (result == 0) {
            ASSERT_NE(read, nullptr) << c.name;
            EXPECT_LT(read->GetWidth(), 65536) << c.name;
        } else {
            EXPECT_EQ(result, KRErrClipboard) << c.name;
            EXPECT_EQ(read, nullptr) << c.name;
        }
    }
    // A well-formed block against the guard reads whole.
    std::vector<uint8_t> good = Header(2, 1, 32);
    // The 8 added bytes are exactly the two pixels of the single row, and all four bytes of each
    // are 0x5A.
    good.resize(good.size() + 8, 0x5A);
    uint8_t* at = page.EndingAtGuard(good.size());
    std::memcpy(at, good.data(), good.size());
    std::unique_ptr<TKROffscreen> whole(KRNewImageFromDIB(at, good.size()));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Pixel(*whole, 1, 0), 0x5A5A5A5Au);
    // One byte short of its last row.
    EXPECT_EQ(KRNewImageFromDIB(at + 1, good.size() - 1), nullptr);
}

TEST_F(SystemClipboard, OnlyThirtyTwoBitImagesWithPixelsAreWritten)
{
    const char text[] = "kept";
    // The text is there to show that a refused image is turned down before the clipboard is
    // emptied.
    OtherWrites(CF_TEXT, text, sizeof text);
    std::unique_ptr<TKROffscreen> shallow = Image(4, 4, 16);
    KRClipboardOwner owner = nullptr;
    EXPECT_EQ(KRWriteClipboardImage(shallow.get(), owner), KRErrBadParameter);
    EXPECT_EQ(KRWriteClipboardImage(nullptr, owner), KRErrBadParameter);
    EXPECT_EQ(std::string(OtherReads(CF_TEXT).c_str()), "kept");
}

TEST_F(SystemClipboard, PrivateFlavoursTravelUnderTheirOwnFormat)
{
    // Looking a flavour up does not register it. The check relies on nothing in this process
    // having asked for "abcd" before.
    uint32_t format = 0;
    EXPECT_FALSE(KRFindClipboardFormat(Flavor("abcd"), format));
    format = KRGetClipboardFormat(Flavor("abcd"));
    ASSERT_NE(format, 0u);
    wchar_t name[32] = {};
    // The length returned leaves out the NUL: 7 characters of prefix and 4 of the flavour.
    ASSERT_EQ(GetClipboardFormatNameW(format, name, 32), 11);
    EXPECT_STREQ(name, L"KRClip_abcd");
    uint32_t found = 0;
    EXPECT_TRUE(KRFindClipboardFormat(Flavor("abcd"), found));
    EXPECT_EQ(found, format);
    EXPECT_EQ(KRGetClipboardFormat(Flavor("abcd")), format);

    const char payload[] = "private bytes";
    KRClipboardOwner owner = nullptr;
    ASSERT_EQ(KRWriteClipboardData(Flavor("abcd"), payload, sizeof payload, owner), 0);
    EXPECT_EQ(owner, fMain);
    void* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(KRReadClipboardData(Flavor("abcd"), data, size, owner), 0);
    // The size may be that of the memory block, which can exceed what was written, so only the
    // payload's own length is compared.
    ASSERT_GE(size, sizeof payload);
    EXPECT_EQ(std::memcmp(data, payload, sizeof payload), 0);
    // The data read is a copy that belongs to the caller and goes back through KRFree.
    KRFree(data);
    // A flavour this process never registered is not found.
    EXPECT_EQ(KRReadClipboardData(Flavor("zzzz"), data, size, owner), KRErrClipboard);
    // The variable still held the freed address, so null here shows that the failing call cleared
    // it.
    EXPECT_EQ(data, nullptr);
}

TEST(ClipboardFlavors, TextOrImageIsChosen)
{
    TKRArray<uint32_t> flavors;
    flavors.Append(Flavor("part"));
    uint32_t chosen = 0;
    // "part" is neither text nor image, so alone it gives an error. Once both are added the image
    // is chosen, which stands ahead of the text in the list.
    EXPECT_EQ(KRChooseClipboardFlavor(flavors, chosen), KRErrClipboard);
    flavors.Append(Flavor("imag"));
    flavors.Append(Flavor("text"));
    EXPECT_EQ(KRChooseClipboardFlavor(flavors, chosen), 0);
    EXPECT_EQ(chosen, Flavor("imag"));
}
