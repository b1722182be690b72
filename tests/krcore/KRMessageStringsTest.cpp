/*
 * Checks the shared list of message strings that KRLoadMessageStrings fills from the current
 * resource file and KRGetMessageString reads by a number counted from 1. A test opens a built
 * file, which becomes current, loads the list and reads it back through At. Without a loaded list
 * the answer is null, while a loaded one answers a number outside it with an empty string. The
 * list outlives a test, so TearDown frees it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRMessageStrings.h"
#include "KRResourceFile.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

class MessageStrings : public testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void TearDown() override { KRFreeMessageStrings(); }

    // Opens a file holding 'STR#' 12003 with these strings; it becomes current.
    TKRResourceFile* Open(const std::string& name, const std::vector<std::string>& strings)
    {
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), KRMessageStringsId, KRStringListBytes(strings));
        // A second list under another id, whose text would show up if the load ignored the id.
        b.Add(FourCC("STR#"), 100, KRStringListBytes({"not these"}));
        return KROpenResourceImage(fTmp / name, b.Build());
    }

    static std::string At(int32_t n)
    {
        // "(null)" keeps a missing list apart from an empty string.
        const TKRDynamicString* s = KRGetMessageString(n);
        return s ? std::string(s->GetCString(), s->GetByteLength()) : "(null)";
    }

    KRTempFolder fTmp;
};

TEST_F(MessageStrings, LoadedFromTheCurrentFileAndBoundsChecked)
{
    KRFreeMessageStrings();
    EXPECT_EQ(KRGetMessageString(1), nullptr);

    TKRResourceFile* file = Open("messages.rsrc", {"alpha", "", "gamma"});
    KRLoadMessageStrings();
    const struct {
        int32_t n;
        const char* text;
    } cases[] = {{1, "alpha"}, {2, ""}, {3, "gamma"}, {0, ""}, {4, ""}, {-1, ""}, {100000, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(At(c.n), c.text) << c.n;
    // One past the last of three entries still gives a string object, not null.
    EXPECT_NE(KRGetMessageString(4), nullptr);

    // Loaded again from another current file: only that file's strings remain.
    TKRResourceFile* other = Open("other.rsrc", {"other"});
    KRLoadMessageStrings();
    EXPECT_EQ(At(1), "other");
    EXPECT_EQ(At(2), "");
    delete other;
    delete file;

    // No current file: an empty list, not a missing one.
    KRLoadMessageStrings();
    EXPECT_EQ(At(1), "");
    KRFreeMessageStrings();
    EXPECT_EQ(KRGetMessageString(1), nullptr);
}

TEST_F(MessageStrings, AFileWithoutTheResourceGivesAnEmptyList)
{
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 100, KRStringListBytes({"elsewhere"}));
    TKRResourceFile* file = KROpenResourceImage(fTmp / "none.rsrc", b.Build());
    KRLoadMessageStrings();
    EXPECT_EQ(At(1), "");
    delete file;
}

} // namespace
