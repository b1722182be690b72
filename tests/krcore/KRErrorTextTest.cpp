// The error text of a code comes from the 'STR#' -128 list of the open resource files.
#include <gtest/gtest.h>

#include <string>

#include "KRErrorText.h"
#include "KRFixedString.h"
#include "KRResourceFile.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// Builds a list of 32 numbered strings and checks which of them each error code selects, then
// checks that a failed lookup reports the missing resource and keeps the caller's text.
TEST(ErrorText, EachCodeReadsItsStringOfTheList)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    std::vector<std::string> texts;
    // Each string carries its own index, so a wrong text shows at once which entry was read.
    for (int i = 1; i <= 32; ++i)
        texts.push_back("text " + std::to_string(i));
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), -128, KRStringListBytes(texts));
    TKRResourceFile* file = KROpenResourceImage(tmp / "errors.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    // Several codes share a string: 0x8001753A and 0x80010006 both give 4. Codes without a string
    // of their own, such as 0 and 0xFFFFFFFF, give 31.
    const struct {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x80010002, "text 1"},  {0x8001000B, "text 32"}, {0x8001753A, "text 4"},
        {0x80010006, "text 4"},  {0x80010024, "text 12"}, {0x80010003, "text 31"},
        {0x80010081, "text 31"}, {0x80014002, "text 31"}, {0, "text 31"},
        {0xFFFFFFFF, "text 31"},
    };
    for (const auto& c : cases) {
        TKRString255 text;
        EXPECT_EQ(KRGetErrorText(KRCode(c.code), text), KRNoErr) << std::hex << c.code;
        EXPECT_STREQ(text.GetCString(), c.text) << std::hex << c.code;
    }
    // Deleted while tmp still exists, and so that the list is not left open for the next test.
    delete file;
}

TEST(ErrorText, WithoutAResourceFileTheTextIsLeftAlone)
{
    TKRString255 text("unchanged");
    EXPECT_EQ(KRGetErrorText(KRErrOutOfMemory, text), KRErrResourceNotFound);
    EXPECT_STREQ(text.GetCString(), "unchanged");
}

} // namespace
