// Parts as a clipping: their records between the continuation bytes, and new parts
// read back from them.
#include <gtest/gtest.h>

#include <string>

#include "KRException.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartClipping.h"
#include "support/KFPartTestSupport.h"

namespace kfpartclippingtest {

// Version 1 is set because parts read from a record carry it. With another version, the record of
// a part read back would differ from the original's.
TKRCountedPtr<TKFLeafPart> Part(int32_t id)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetPartID(id);
    part->SetPartVersion(1);
    return part;
}

// The size is passed explicitly because the data can contain zero bytes, at which a plain C string
// would end.
std::string Bytes(IKFClipping* c)
{
    return std::string(static_cast<const char*>(c->GetData()), c->GetDataSize());
}

TEST(PartClipping, RecordsBetweenContinuationBytes)
{
    TKRCountedPtr<TKFLeafPart> first = Part(11), second = Part(22);
    // A byte of 1 stands before each part's record, and a zero byte follows when the list ends
    // with a part. With {first, nullptr} the data stops after a second 1, and reading it must
    // still give one part. The zero is built with std::string(1, '\0') because the literal "\0"
    // would append nothing.
    const struct {
        const char* name;
        std::vector<TKFLeafPart*> list;
        std::string expected;
    } cases[] = {
        {"no part", {}, ""},
        {"only null", {nullptr, nullptr}, ""},
        {"two parts",
         {first, second},
         "\x01" + KFWrittenRecord(first) + "\x01" + KFWrittenRecord(second) + std::string(1, '\0')},
        {"a part, then null", {first, nullptr}, "\x01" + KFWrittenRecord(first) + "\x01"},
        {"null, then a part",
         {nullptr, second},
         "\x01" + KFWrittenRecord(second) + std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        TKRCountedPtrArray<TKFLeafPart> parts;
        // Nulls are appended too, so skipping them is left to the clipping.
        for (TKFLeafPart* p : c.list)
            parts.Append(p);
        TKRCountedPtr<IKFClipping> clipping;
        try {
            KFNewPartClipping(clipping, parts);
        } catch (const TKRException& e) {
            // FAIL leaves the whole test, so the cases after this one don't run.
            FAIL() << c.name << " make " << std::hex << e.GetCode() << " " << e.GetSourceFile()
                   << ":" << std::dec << e.GetLine();
        }
        EXPECT_EQ(clipping->GetFlavor(), KFFlavorParts) << c.name;
        EXPECT_EQ(Bytes(clipping), c.expected) << c.name;

        TKRCountedPtrArray<TKFLeafPart> back;
        try {
            static_cast<TKFPartClipping*>(clipping.Get())->GetParts(back);
        } catch (const TKRException& e) {
            FAIL() << c.name << " read " << std::hex << e.GetCode() << " " << e.GetSourceFile()
                   << ":" << std::dec << e.GetLine();
        }
        // Null entries leave no part behind, so they are not counted. For the same reason k below
        // moves on only for real parts, keeping back[k] paired with p.
        uint32_t expectedCount = 0;
        for (TKFLeafPart* p : c.list)
            expectedCount += p ? 1 : 0;
        ASSERT_EQ(back.GetCount(), expectedCount) << c.name;
        uint32_t k = 0;
        for (TKFLeafPart* p : c.list) {
            if (!p)
                continue;
            // The pointers must differ while the written records match: reading makes copies and
            // never hands out the originals.
            EXPECT_NE(back[k], p) << "a new part";
            EXPECT_EQ(KFWrittenRecord(back[k]), KFWrittenRecord(p)) << c.name;
            ++k;
        }
        // The clipping is unchanged and reads again alike.
        EXPECT_EQ(Bytes(clipping), c.expected) << c.name;
        // A second read into a fresh array shows that the first one used nothing up.
        TKRCountedPtrArray<TKFLeafPart> again;
        static_cast<TKFPartClipping*>(clipping.Get())->GetParts(again);
        EXPECT_EQ(again.GetCount(), expectedCount) << c.name;
        // It stands for itself when converted.
        TKRCountedPtr<IKFClipping> converted;
        EXPECT_TRUE(clipping->Convert(converted, 0));
        EXPECT_EQ(converted.Get(), clipping.Get());
    }
}

TEST(PartClipping, OnTheClipboardItIsNeverExported)
{
    TKRCountedPtr<TKFClipboard> clipboard;
    KFNewClipboard(clipboard);
    TKRCountedPtrArray<TKFLeafPart> parts;
    TKRCountedPtr<TKFLeafPart> part = Part(5);
    parts.Append(part);
    TKRCountedPtr<IKFClipping> clipping;
    KFNewPartClipping(clipping, parts);
    clipboard->SetClipping(clipping, 0);
    TKRCountedPtr<IKFClipping> out;
    ASSERT_EQ(clipboard->GetClipping(KFFlavorParts, out, 0), 0);
    // The clipboard hands back the same clipping object, not a copy of it.
    EXPECT_EQ(out.Get(), clipping.Get());
    // Asking for text fails with an error code, as the parts are not turned into text. Only the
    // code is checked, since out was already filled by the call before.
    EXPECT_EQ(clipboard->GetClipping(KFFlavorText, out, 0), KRErrClipboard);
}

} // namespace kfpartclippingtest
