/*
 * Checks how file type records are built, merged into a list and looked up by type, extension,
 * code or file. The helpers turn literals into records, and records and lists back into plain
 * vectors, so whole results can be compared in order. The list tests share a global registry,
 * which the fixture frees around each test and FillRegistry loads with a fixed set of records.
 * Building a list from codes reads that registry directly, while the file type query is handed a
 * list, a file and a result to append to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFileTypeList.h"

namespace {

// Packs four characters with the first in the top byte, so "JPEG" gives 0x4A504547. The array
// reference takes only literals of four characters plus the terminator. The cast through uint8_t
// keeps a negative char from sign-extending over the other bytes.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// Goes through AddExtension and AddFileTypeCode rather than filling the arrays, so test records
// obey the same rules on zero and repeated entries as any other.
TKRFileTypeRecord MakeRecord(const char (&type)[5], uint32_t family,
                             std::vector<const char*> extensions, std::vector<uint32_t> codes)
{
    TKRFileTypeRecord record(Code(type), family);
    for (const char* e : extensions)
        record.AddExtension(TKRDynamicString(e));
    for (uint32_t c : codes)
        record.AddFileTypeCode(c);
    return record;
}

std::vector<std::string> Extensions(const TKRFileTypeRecord& record)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < record.strings.GetCount(); ++i)
        out.push_back(record.strings[i].GetCString());
    return out;
}

std::vector<uint32_t> Codes(const TKRFileTypeRecord& record)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < record.values.GetCount(); ++i)
        out.push_back(record.values[i]);
    return out;
}

std::vector<uint32_t> Types(const TKRFileTypeList& list)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i].firstCode);
    return out;
}

// A file object that is never opened: its path and its cached type code.
TKRCountedPtr<IKRFile> FileNamed(const char* path, uint32_t type)
{
    // The extension comes from the path and the code from the info set here, so no file has to
    // exist on disk. The caller must hold the returned pointer for as long as it uses the raw one
    // from Get().
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetPathName(path, false);
    TKRFileInfo info;
    info.type = type;
    file->SetInfo(info);
    return file;
}

TEST(FileTypeRecordMembers, ExtensionsIgnoreCaseAndCodesSkipZeroAndRepeats)
{
    TKRFileTypeRecord record(Code("JPEG"), Code("IMAG"));
    EXPECT_EQ(record.firstCode, Code("JPEG"));
    EXPECT_EQ(record.secondCode, Code("IMAG"));
    // The first spelling seen is the one kept: "JPG" is dropped as a repeat of "jpg" and "Jpeg" of
    // "jpeg", leaving three of the five.
    for (const char* e : {"jpg", "JPG", "jpeg", "Jpeg", "jpe"})
        record.AddExtension(TKRDynamicString(e));
    EXPECT_EQ(Extensions(record), (std::vector<std::string>{"jpg", "jpeg", "jpe"}));
    // Zero stands for no code, so it is not stored, and the second JPEG is a repeat; two of the
    // four remain.
    for (uint32_t c : {Code("JPEG"), 0u, Code("JPEG"), Code("JFIF")})
        record.AddFileTypeCode(c);
    EXPECT_EQ(Codes(record), (std::vector<uint32_t>{Code("JPEG"), Code("JFIF")}));

    EXPECT_TRUE(record.HasExtension(TKRDynamicString("JPE")));
    // Extensions are compared whole: "jp" begins all three stored ones and still does not match.
    EXPECT_FALSE(record.HasExtension(TKRDynamicString("jp")));
    EXPECT_FALSE(record.HasFileTypeCode(0));
    // Either half is enough for a match: here the code fits and the extension does not, in the
    // next check the reverse.
    EXPECT_TRUE(record.MatchesFile(TKRDynamicString("txt"), Code("JFIF")));
    EXPECT_TRUE(record.MatchesFile(TKRDynamicString("JPEG"), 0));
    EXPECT_FALSE(record.MatchesFile(TKRDynamicString("txt"), Code("TEXT")));
}

class FileTypeRegistryTest : public ::testing::Test {
protected:
    // The registry and the families outlive a single test, so they are freed on both sides;
    // otherwise records left by one test would appear in the counts and orders of the next.
    void SetUp() override { KRFreeFileTypeRegistry(); }
    void TearDown() override { KRFreeFileTypeRegistry(); }

    // Two image formats of one family, a text type, and a family of its own record.
    void FillRegistry()
    {
        // The order below matters to the tests: TEXT sits between two members of the family, and
        // GIFf comes after the family's own record.
        KRRegisterFileTypeFamily(Code("IMAG"), TKRDynamicString("Images"));
        TKRFileTypeList& registry = *KRGetFileTypeRegistry();
        registry.Add(MakeRecord("JPEG", Code("IMAG"), {"jpg", "jpeg"}, {Code("JPEG")}));
        registry.Add(MakeRecord("TEXT", 0, {"txt"}, {Code("TEXT")}));
        registry.Add(MakeRecord("PNGf", Code("IMAG"), {"png"}, {Code("PNGf")}));
        registry.Add(MakeRecord("IMAG", 0, {"img"}, {}));
        registry.Add(MakeRecord("GIFf", Code("IMAG"), {"gif"}, {}));
    }
};

TEST_F(FileTypeRegistryTest, AddMergesRecordsOfOneTypeInFirstSeenOrder)
{
    TKRFileTypeList list;
    list.Add(MakeRecord("TEXT", 0, {"txt", "asc"}, {Code("TEXT"), Code("ttro")}));
    list.Add(MakeRecord("JPEG", 0, {"jpg"}, {}));
    // Same type as the first record, so it is merged: "TXT" and ttro are repeats and are dropped,
    // "text" and utxt go to the end, and family 7 is ignored.
    list.Add(MakeRecord("TEXT", 7, {"TXT", "text"}, {Code("ttro"), Code("utxt")}));
    ASSERT_EQ(Types(list), (std::vector<uint32_t>{Code("TEXT"), Code("JPEG")}));
    EXPECT_EQ(Extensions(list[0]), (std::vector<std::string>{"txt", "asc", "text"}));
    EXPECT_EQ(Codes(list[0]), (std::vector<uint32_t>{Code("TEXT"), Code("ttro"), Code("utxt")}));
    // The entry keeps its own family.
    EXPECT_EQ(list[0].secondCode, 0u);
    // Adding an entry to its own list changes nothing.
    list.Add(list[0]);
    EXPECT_EQ(Extensions(list[0]).size(), 3u);
}

TEST_F(FileTypeRegistryTest, FindsByTypeExtensionCodeAndFile)
{
    FillRegistry();
    const TKRFileTypeList& registry = *KRGetFileTypeRegistry();
    ASSERT_NE(registry.Find(Code("PNGf")), nullptr);
    EXPECT_EQ(registry.Find(Code("PNGf"))->firstCode, Code("PNGf"));
    EXPECT_EQ(registry.Find(Code("BMPf")), nullptr);

    // The extension wins over an earlier record that has the code.
    const TKRFileTypeRecord* found =
        registry.FindByExtensionOrCode(TKRDynamicString("PNG"), Code("JPEG"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->firstCode, Code("PNGf"));
    // No record has the extension "bmp", so the code decides.
    found = registry.FindByExtensionOrCode(TKRDynamicString("bmp"), Code("TEXT"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->firstCode, Code("TEXT"));
    EXPECT_EQ(registry.FindByExtensionOrCode(TKRDynamicString("bmp"), 0), nullptr);

    struct Case {
        const char* path;
        uint32_t type;
        uint32_t expected; // 0: none
    };
    // In order: an extension in another case, a code without an extension, a code after an unknown
    // extension, an unknown pair, and neither of the two.
    const Case cases[] = {
        {"C:\\data\\photo.JPEG", 0, Code("JPEG")},
        {"C:\\data\\notes", Code("TEXT"), Code("TEXT")},
        {"C:\\data\\notes.bin", Code("PNGf"), Code("PNGf")},
        {"C:\\data\\notes.bin", Code("BINA"), 0},
        {"C:\\data\\noext", 0, 0},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<IKRFile> file = FileNamed(c.path, c.type);
        const TKRFileTypeRecord* record = registry.FindForFile(file.Get());
        EXPECT_EQ(record ? record->firstCode : 0u, c.expected) << c.path;
    }
    EXPECT_EQ(registry.FindForFile(nullptr), nullptr);
}

TEST_F(FileTypeRegistryTest, SingleFamilyAndTheRegistryLifetime)
{
    TKRFileTypeList list;
    // An empty list counts as a single family. Later the text record's family 0 differs from IMAG
    // and breaks the match.
    EXPECT_TRUE(list.IsSingleFamily());
    list.Add(MakeRecord("JPEG", Code("IMAG"), {}, {}));
    list.Add(MakeRecord("PNGf", Code("IMAG"), {}, {}));
    EXPECT_TRUE(list.IsSingleFamily());
    list.Add(MakeRecord("TEXT", 0, {}, {}));
    EXPECT_FALSE(list.IsSingleFamily());

    // The registry is made on first request and stays the same object until it is freed.
    TKRFileTypeList* registry = KRGetFileTypeRegistry();
    EXPECT_EQ(KRGetFileTypeRegistry(), registry);
    EXPECT_EQ(registry->GetCount(), 0u);
    registry->Add(MakeRecord("TEXT", 0, {"txt"}, {}));
    KRRegisterFileTypeFamily(Code("IMAG"), TKRDynamicString("Images"));
    EXPECT_TRUE(KRIsFileTypeFamily(Code("IMAG")));
    EXPECT_FALSE(KRIsFileTypeFamily(Code("TEXT")));
    // Frees the records and the registered families together. The pointer held above is dead from
    // here on, so the registry is asked for again and comes back empty.
    KRFreeFileTypeRegistry();
    EXPECT_FALSE(KRIsFileTypeFamily(Code("IMAG")));
    EXPECT_EQ(KRGetFileTypeRegistry()->GetCount(), 0u);
}

TEST_F(FileTypeRegistryTest, BuildListFromCodes)
{
    FillRegistry();
    struct Case {
        std::vector<uint32_t> codes;
        std::vector<uint32_t> expected;
    };
    // With several codes the result follows the order asked, not the registry's: TEXT, JPEG comes
    // back that way although JPEG is registered first. The IMAG walk skips TEXT, takes its own
    // record and stops, so GIFf is left out.
    const Case cases[] = {
        // No codes: the whole registry.
        {{}, {Code("JPEG"), Code("TEXT"), Code("PNGf"), Code("IMAG"), Code("GIFf")}},
        // A family's members up to its own record, which ends the walk there.
        {{Code("IMAG")}, {Code("JPEG"), Code("PNGf"), Code("IMAG")}},
        {{Code("TEXT")}, {Code("TEXT")}},
        {{Code("TEXT"), Code("JPEG")}, {Code("TEXT"), Code("JPEG")}},
        {{Code("BMPf")}, {}},
    };
    for (const Case& c : cases) {
        TKRArray<uint32_t> codes;
        for (uint32_t code : c.codes)
            ASSERT_TRUE(codes.Append(code));
        TKRFileTypeList list;
        list.Add(MakeRecord("OLDT", 0, {}, {})); // emptied first
        KRBuildFileTypeList(list, codes);
        EXPECT_EQ(Types(list), c.expected) << c.codes.size();
    }
}

TEST_F(FileTypeRegistryTest, FileTypeInfoByTypeFamilyAndAny)
{
    FillRegistry();
    const TKRFileTypeList& registry = *KRGetFileTypeRegistry();
    struct Case {
        const char* path;
        uint32_t fileType;
        uint32_t askedType;
        std::vector<uint32_t> expected;
    };
    // In the first case JPEG matches by the extension and PNGf by the code, so both are returned.
    // For notes.txt asked as IMAG, no member of the family has "txt", and the search widens to all
    // records and finds TEXT.
    const Case cases[] = {
        // '****': every record matching by extension or by code.
        {"C:\\a\\photo.jpg", Code("PNGf"), KRAnyFileType, {Code("JPEG"), Code("PNGf")}},
        {"C:\\a\\photo.bmp", 0, KRAnyFileType, {}},
        // A family: its members that match; none, then any record that matches.
        {"C:\\a\\photo.png", 0, Code("IMAG"), {Code("PNGf")}},
        {"C:\\a\\notes.txt", 0, Code("IMAG"), {Code("TEXT")}},
        // Any other type: the records of that type, matching or not, and nothing else.
        {"C:\\a\\notes.txt", 0, Code("JPEG"), {Code("JPEG")}},
        {"C:\\a\\notes.txt", 0, Code("BMPf"), {}},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<IKRFile> file = FileNamed(c.path, c.fileType);
        // Made anew for each case, because the call appends and leftovers would change the
        // outcome.
        TKRFileTypeList result;
        KRGetFileTypeInfo(registry, file.Get(), c.askedType, &result);
        EXPECT_EQ(Types(result), c.expected) << c.path << " " << c.askedType;
    }

    // The result is added to, not emptied; a record there already stops the fallback.
    TKRCountedPtr<IKRFile> file = FileNamed("C:\\a\\notes.txt", 0);
    // TEXT would match notes.txt by extension, but the result already holds OLDT, so asking for
    // any type adds nothing. Asking for TEXT by name does not depend on the result being empty and
    // appends it.
    TKRFileTypeList result;
    result.Add(MakeRecord("OLDT", 0, {}, {}));
    KRGetFileTypeInfo(registry, file.Get(), KRAnyFileType, &result);
    EXPECT_EQ(Types(result), (std::vector<uint32_t>{Code("OLDT")}));
    KRGetFileTypeInfo(registry, file.Get(), Code("TEXT"), &result);
    EXPECT_EQ(Types(result), (std::vector<uint32_t>{Code("OLDT"), Code("TEXT")}));
    // A null result is accepted; the check is only that the call returns.
    KRGetFileTypeInfo(registry, file.Get(), KRAnyFileType, nullptr);
}

} // namespace
