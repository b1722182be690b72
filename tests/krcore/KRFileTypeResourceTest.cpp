// 'FTYP' resources found through the current resource chain.
#include <gtest/gtest.h>

#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace {

TEST(FileTypeResource, LoadedThroughTheChainAndMissingOnesChangeNothing)
{
    KRStartResourceFiles();
    using records::BE16;
    using records::BE32;
    using records::Cat;
    using records::Zeroed;
    // One record: type, name, then one code and one extension, each after a count of 1. The
    // extension is written "TXT" and read back as "txt".
    const records::Bytes data = Cat({BE16(1), records::FourCC("TEXT"), Zeroed("Text"), BE16(1),
                                     BE32(FourCC("TEXT")), BE16(1), Zeroed("TXT")});
    KRTempFolder tmp;
    const std::string path = tmp / "types.rsrc";
    ResourceFileBuilder builder;
    builder.Add(FourCC("FTYP"), 1000, data);
    const std::vector<uint8_t> image = builder.Build();
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end())));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    // Loading takes only an id, so this object is what puts the file in the chain. It has to live
    // until both loads are done.
    TKRResourceFile* resources = new TKRResourceFile(file, false, false);

    TKRFileTypeList list;
    // An entry of the same type is put in first, so the load has something to merge into and the
    // count stays at one.
    list.Add(TKRFileTypeRecord(FourCC("TEXT"), 0));
    KRLoadFileTypeResource(1000, list);
    ASSERT_EQ(list.GetCount(), 1u); // merged into the entry that was there
    EXPECT_EQ(records::Texts(list[0].strings), (std::vector<std::string>{"txt"}));
    ASSERT_EQ(list[0].values.GetCount(), 1u);
    KRLoadFileTypeResource(1001, list);
    EXPECT_EQ(list.GetCount(), 1u);
    delete resources;
}

} // namespace
