// The tests' own resource-file reader against files laid out by the builder: every layout
// read alike, only this system's layout taken as written by it, and damaged files
// reported without a read past their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ResourceFileBuilder.h"
#include "support/ResourceFileReader.h"

namespace {

// Turns the builder's own list into what the reader should return, in the order the resources were
// added. The map groups resources by type, so a caller comparing whole images has to regroup the
// result first.
std::vector<ReadResource> Expected(const ResourceFileBuilder& b)
{
    std::vector<ReadResource> out;
    for (const TestResource& r : b.Resources()) {
        ReadResource want = r.hasName
                                ? MakeNamedReadResource(r.type, r.id, r.name, r.data, r.attributes)
                                : MakeReadResource(r.type, r.id, r.data, r.attributes);
        // Neither Make call takes this flag, so it is set afterwards. The data is then emptied,
        // because a resource marked this way is expected to come back without bytes whatever the
        // builder's entry holds.
        want.noData = r.noData;
        if (r.noData)
            want.data.clear();
        out.push_back(want);
    }
    return out;
}

} // namespace

TEST(ResourceFileReader, ReadsEveryLayoutAlike)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each one changes
        // only the builder it is given.
        void (*knob)(ResourceFileBuilder&);
        bool written;
    } cases[] = {
        {"this system's layout", [](ResourceFileBuilder&) {}, true},
        {"data area not at 256", [](ResourceFileBuilder& b) { b.gapAfterHeader = 40; }, false},
        {"map first, gaps, reversed lists",
         [](ResourceFileBuilder& b) {
             b.mapBeforeData = true;
             b.gapBetweenRecords = 3;
             b.recordsReversed = true;
             b.refListsReversed = true;
             b.namesReversed = true;
             b.typeListOffset = 32;
         },
         false},
        {"bytes after the map", [](ResourceFileBuilder& b) { b.trailingBytes = 2; }, false},
        {"header copy zero", [](ResourceFileBuilder& b) { b.headerCopyZero = true; }, false},
    };
    for (const Case& c : cases) {
        ResourceFileBuilder b = GoldenSeveralTypes();
        // Odd values go into the reserved fields before the knob runs, so each layout has to carry
        // them through. The first case keeps them and still expects a written layout, so they must
        // not count against it.
        b.mapReserved = 0x01020304;
        b.fileReference = 0xBEEF;
        b.mapAttributes = 0x0080;
        b.headerReservedFill = 0x5A;
        c.knob(b);
        const ResourceFileImage image = ReadResourceFile(b.Build());
        ASSERT_TRUE(image.Ok()) << c.what << ": " << image.error;
        EXPECT_EQ(image.mapReserved, 0x01020304u) << c.what;
        EXPECT_EQ(image.fileReference, 0xBEEF) << c.what;
        EXPECT_EQ(image.mapAttributes, 0x0080) << c.what;
        // The header's offsets and lengths take 16 bytes, and the 240 after them bring it to 256.
        EXPECT_EQ(image.HeaderTail(), std::vector<uint8_t>(240, 0x5A)) << c.what;
        EXPECT_EQ(image.types, b.Types()) << c.what;
        // Map order is type by type in type-list order.
        std::vector<ReadResource> want;
        // Resources added as TEXT, ICON, TEXT are expected as TEXT, TEXT, ICON, with adding order
        // kept inside a type. The reversed layouts are held to the same order.
        for (uint32_t type : b.Types())
            for (const ReadResource& r : Expected(b))
                if (r.type == type)
                    want.push_back(r);
        EXPECT_EQ(image.resources, want) << c.what;
        EXPECT_EQ(bool(IsWrittenLayout(image)), c.written) << c.what;
    }
}

TEST(ResourceFileReader, SavedWithOnlyNamesEveryDifference)
{
    const ResourceFileImage original = ReadResourceFile(GoldenSeveralTypes().Build());
    ResourceFileBuilder changed = GoldenSeveralTypes();
    EXPECT_TRUE(SavedWithOnly(original, ReadResourceFile(changed.Build()), {}));

    ResourceFileBuilder other;
    const ResourceFileBuilder golden = GoldenSeveralTypes();
    for (const TestResource& r : golden.Resources())
        if (r.type == FourCC("TEXT") && r.id == 1000)
            other.Add(r.type, r.id, {'b', 'y', 'e'}, r.attributes);
        else if (r.hasName)
            other.AddNamed(r.type, r.id, r.name, r.data, r.attributes);
        else
            other.Add(r.type, r.id, r.data, r.attributes);
    const ResourceFileImage edited = ReadResourceFile(other.Build());
    EXPECT_FALSE(SavedWithOnly(original, edited, {}));
    EXPECT_TRUE(SavedWithOnly(
        original, edited,
        {{{FourCC("TEXT"), 1000}, MakeReadResource(FourCC("TEXT"), 1000, {'b', 'y', 'e'}, 0x20)}}));
    // A wrong attribute in the edit, a removal that did not happen.
    EXPECT_FALSE(SavedWithOnly(
        original, edited,
        {{{FourCC("TEXT"), 1000}, MakeReadResource(FourCC("TEXT"), 1000, {'b', 'y', 'e'}, 0)}}));
    // An edit maps a type and id to the resource expected after the save, and nullopt stands for a
    // removal.
    EXPECT_FALSE(SavedWithOnly(original, ReadResourceFile(GoldenSeveralTypes().Build()),
                               {{{FourCC("ICON"), 0}, std::nullopt}}));

    // The same resources, a type taken out and put back at the end of the map.
    ResourceFileBuilder reordered;
    for (int last = 0; last < 2; ++last)
        for (const TestResource& r : golden.Resources()) {
            // Pass 0 skips TEXT and pass 1 skips the rest, so TEXT is added last and its type
            // moves to the end of the list.
            if ((r.type == FourCC("TEXT")) != (last == 1))
                continue;
            if (r.hasName)
                reordered.AddNamed(r.type, r.id, r.name, r.data, r.attributes);
            else
                reordered.Add(r.type, r.id, r.data, r.attributes);
        }
    const ResourceFileImage moved = ReadResourceFile(reordered.Build());
    // If TEXT were already the last type, the rebuild would change nothing and the next check
    // would prove nothing.
    ASSERT_NE(moved.types, original.types);
    EXPECT_FALSE(SavedWithOnly(original, moved, {}));

    ResourceFileBuilder header = GoldenSeveralTypes();
    header.headerReservedFill = 1;
    EXPECT_FALSE(SavedWithOnly(original, ReadResourceFile(header.Build()), {}));
    ResourceFileBuilder reserved = GoldenSeveralTypes();
    reserved.mapReserved = 9;
    EXPECT_FALSE(SavedWithOnly(original, ReadResourceFile(reserved.Build()), {}));
}

TEST(ResourceFileReader, DamagedFilesAreReportedNotReadPast)
{
    ResourceFileBuilder b = GoldenSeveralTypes();
    const std::vector<uint8_t> good = b.Build();
    // Taken after Build, so the offsets belong to the bytes in good.
    const ResourceFileBuilder::Layout layout = b.GetLayout();
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&, const ResourceFileBuilder::Layout&);
    } cases[] = {
        {"shorter than the header", [](std::vector<uint8_t>& f, const auto&) { f.resize(100); }},
        {"map cut off", [](std::vector<uint8_t>& f, const auto&) { f.resize(f.size() - 3); }},
        {"map length below 28", [](std::vector<uint8_t>& f, const auto&) { PutBE32(f, 12, 27); }},
        {"type count too large",
         [](std::vector<uint8_t>& f, const auto& l) {
             // The map stores the count less one, so 0x7000 claims 28,673 entries of 8 bytes,
             // 229,384 bytes in all.
             PutBE16(f, l.mapOffset + l.typeList, 0x7000);
         }},
        {"reference list outside",
         [](std::vector<uint8_t>& f, const auto& l) {
             // An entry holds the type in 4 bytes, the count in 2 and then, at 6, the offset of
             // its reference list.
             PutBE16(f, l.mapOffset + l.typeEntry[0] + 6, 0x7FF0);
         }},
        {"name outside",
         [](std::vector<uint8_t>& f, const auto& l) {
             // The name offset follows the 2-byte id. 0xFFFF would mean no name, so a different
             // value is needed to send the reader outside.
             PutBE16(f, l.mapOffset + l.reference[0] + 2, 0x7FF0);
         }},
        {"record longer than the file",
         [](std::vector<uint8_t>& f, const auto& l) {
             // A bounds check done in 32 bits would wrap here: for data starting at 260, 260 +
             // 0xFFFFFFF0 comes to 244, which looks like it is inside the file.
             PutBE32(f, l.dataOffset + l.record[0], 0xFFFFFFF0u);
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from hiding another.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes, layout);
        EXPECT_FALSE(ReadResourceFile(bytes).Ok()) << c.what;
    }
}
