#include <gtest/gtest.h>

#include <string>

#include "KRColorScheme.h"
#include "core/KFCode.h"
#include "parts/KFFillAttributes.h"
#include "parts/KFSchemeColor.h"
#include "support/StreamTestSupport.h"

namespace {

std::string Written(const KFFillAttributes& record)
{
    TKRstrstream out(KRTranscoderUTF8);
    KFWriteFillAttributes(out, KFCode("Fill"), record);
    return WrittenText(out);
}

KFFillAttributes Read(const std::string& body, KFFillAttributes record = KFFillAttributes())
{
    TextInput in("{\r\n" + body + "}\r\n");
    KFReadFillAttributes(*in, record);
    return record;
}

TEST(FillAttributes, EqualityComparesChannelsOnlyWithoutARole)
{
    struct Case {
        KFFillAttributes a;
        KFFillAttributes b;
        bool equal;
    };
    const Case cases[] = {
        {KFFillAttributes(1, 2, 3), KFFillAttributes(1, 2, 3), true},
        {KFFillAttributes(1, 2, 3), KFFillAttributes(1, 2, 4), false},
        {KFFillAttributes(9, 2, 3), KFFillAttributes(1, 2, 3), false},
        {KFFillAttributes(1, 2, 3, 5), KFFillAttributes(7, 8, 9, 5), true},
        {KFFillAttributes(1, 2, 3, 0), KFFillAttributes(1, 2, 3, 5), false},
        {KFFillAttributes(1, 2, 3, 4), KFFillAttributes(1, 2, 3, 5), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.role << " " << c.b.role;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    EXPECT_TRUE(g_KFDefaultFillAttributes == KFFillAttributes(0, 0, 0, 0));
    EXPECT_FALSE(g_KFDefaultFillAttributes == KFFillAttributes(0, 0, 0, 1));
}

TEST(FillAttributes, NoRoleWritesTheChannelsARoleItsCodeAlone)
{
    EXPECT_EQ(Written(KFFillAttributes(0x1234, 0, 0xFFFF)),
              "Fill {\r\nRedT 4660\r\nGrnT 0\r\nBluT 65535\r\n}\r\n");
    const int32_t role = KRColorRoleFromCode(KFCode("BkCl"));
    ASSERT_NE(role, 0);
    EXPECT_EQ(Written(KFFillAttributes(1, 2, 3, role)), "Fill {\r\nCLID BkCl\r\n}\r\n");
    // Written and read back, a role's channels are not kept.
    const KFFillAttributes back = Read("CLID BkCl\r\n", KFFillAttributes(0, 0, 0));
    EXPECT_EQ(back.role, role);
    EXPECT_EQ(back.red, 0);
}

// A role outside the scheme's 31 has no code: it is written as the index it is, so a
// rewrite keeps the role and with it the colour the part draws.
TEST(FillAttributes, ARoleWithoutACodeIsWrittenAsItsIndexAndReadsBackTheSame)
{
    for (const int32_t role : {32, 40, -2, 32767, -32768}) {
        const KFFillAttributes record(0x1111, 0x2222, 0x3333, role);
        const std::string text = Written(record);
        EXPECT_EQ(text, "Fill {\r\nCInd " + std::to_string(role) + "\r\n}\r\n");
        // The body between the braces, read into a record that had no role.
        const std::string body = text.substr(text.find("\r\n") + 2);
        const KFFillAttributes back = Read(body.substr(0, body.rfind("}")));
        EXPECT_EQ(back.role, role);
        EXPECT_TRUE(back == record) << role;
    }
    // Beyond 16 bits the index is cut to the nearest that 'CInd' holds, still no role
    // of the scheme, so the colour drawn stays the same.
    const KFFillAttributes far(0, 0, 0, 100000);
    EXPECT_EQ(Written(far), "Fill {\r\nCInd 32767\r\n}\r\n");
    EXPECT_EQ(KFSchemeRoleColor(Read("CInd 32767\r\n").role), KFSchemeRoleColor(far.role));
    EXPECT_EQ(Written(KFFillAttributes(0, 0, 0, -100000)), "Fill {\r\nCInd -32768\r\n}\r\n");
    // A role in the table keeps its code.
    const int32_t role = KRColorRoleFromCode(KFCode("TxDa"));
    EXPECT_EQ(Written(KFFillAttributes(0, 0, 0, role)), "Fill {\r\nCLID TxDa\r\n}\r\n");
}

TEST(FillAttributes, ReadingTakesChannelsAndTheLastOfCIndAndCLID)
{
    const int32_t dark = KRColorRoleFromCode(KFCode("BkDa"));
    struct Case {
        const char* name;
        const char* body;
        KFFillAttributes expected;
    };
    const Case cases[] = {
        {"channels", "RedT 1\r\nGrnT 65535\r\nBluT 3\r\n", KFFillAttributes(1, 65535, 3, 0)},
        {"CInd after CLID", "CLID BkDa\r\nCInd 7\r\n", KFFillAttributes(0, 0, 0, 7)},
        {"CLID after CInd", "CInd 7\r\nCLID BkDa\r\n", KFFillAttributes(0, 0, 0, dark)},
        {"CInd kept as read", "CInd -2\r\n", KFFillAttributes(0, 0, 0, -2)},
        {"a code naming no role", "CInd 4\r\nCLID Zzzz\r\n", KFFillAttributes(0, 0, 0, 0)},
        {"unknown keys skipped", "Whee { 1 2 }\r\nGrnT 9\r\n", KFFillAttributes(0, 9, 0, 0)},
    };
    for (const Case& c : cases) {
        const KFFillAttributes got = Read(c.body);
        EXPECT_EQ(got.role, c.expected.role) << c.name;
        EXPECT_EQ(got.red, c.expected.red) << c.name;
        EXPECT_EQ(got.green, c.expected.green) << c.name;
        EXPECT_EQ(got.blue, c.expected.blue) << c.name;
    }
}

} // namespace
