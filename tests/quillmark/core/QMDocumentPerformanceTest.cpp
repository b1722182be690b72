// Opening a large resource file as a document until its window shows, against the
// resource file opened and every handle walked without bytes, in the same run: 30
// types, half the resources of one type in id order. The file holds as many resources as
// the format can: its map's offsets are signed 16-bit words, so the references and the
// name list must start within the first 32,767 bytes of the map, 2,708 references of 12
// bytes beside 30 types. At that size the window's own loading, the same for every file,
// outweighs the resources; what the resources add to it (the large file's document less
// an empty file's) is what is held against the file alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/RecordTestSupport.h"

#include "QMDocumentTestSupport.h"

namespace qmdocumentperformancetest {

using namespace qmtest;
using records::Code;

constexpr int32_t kResources = 2700;
constexpr int32_t kOfOneType = kResources / 2;

ResourceFileBuilder LargeFile()
{
    ResourceFileBuilder b;
    for (int16_t id = 1; id <= kOfOneType; ++id)
        b.Add(Code("Big "), id, {uint8_t(id)});
    int32_t left = kResources - kOfOneType;
    for (int32_t type = 0; type < 29; ++type) {
        const int32_t count = left / (29 - type);
        left -= count;
        const uint32_t code = Code("T000") + uint32_t(type / 10) * 256 + uint32_t(type % 10);
        // Mixed ids, so that the sort has work.
        for (int32_t i = 0; i < count; ++i)
            b.Add(code, int16_t((i * 7919) % 30011), {uint8_t(i), uint8_t(type)});
    }
    return b;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

class DocumentPerformance : public DocumentFixture {};

TEST_F(DocumentPerformance, ALargeFileOpensWithinThreeTimesTheFileAlone)
{
    const std::string path = Write("large.rsrc", LargeFile());
    const std::string emptyPath = Write("empty.rsrc", ResourceFileBuilder());
    const auto openDocument = [this](const std::string& file, int32_t rows) {
        const auto start = std::chrono::steady_clock::now();
        QMDocument* opened = Open(file);
        EXPECT_NE(opened, nullptr);
        if (!opened)
            return 1e9;
        EXPECT_TRUE(WindowOf(opened)->IsShown());
        const double took = Seconds(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(WindowOf(opened)->GetResourceList()->GetCellCount(), rows);
        opened->CloseNow();
        return took;
    };
    double fileAlone = 1e9, document = 1e9, emptyDocument = 1e9;
    for (int round = 0; round < 5; ++round) {
        {
            const auto start = std::chrono::steady_clock::now();
            TKRCountedPtr<IKRFile> file;
            KRNewFile(&file);
            file->SetFullPathName(path.c_str(), false);
            TKRResourceFile opened(file, false, false);
            ASSERT_EQ(opened.GetOpenError(), KRNoErr);
            uint32_t walked = 0;
            for (uint32_t t = 1; t <= opened.CountTypes(); ++t) {
                uint32_t type = 0;
                opened.GetIndexedType(type, t);
                const uint32_t count = opened.CountResources(type);
                for (uint32_t r = 1; r <= count; ++r) {
                    TKRResourceHandle* handle = nullptr;
                    if (opened.GetIndexedResource(type, r, handle, false) == KRNoErr && handle) {
                        ++walked;
                        handle->Release();
                    }
                }
            }
            fileAlone = std::min(fileAlone, Seconds(std::chrono::steady_clock::now() - start));
            ASSERT_EQ(walked, uint32_t(kResources));
        }
        document = std::min(document, openDocument(path, kOfOneType));
        emptyDocument = std::min(emptyDocument, openDocument(emptyPath, 0));
    }
    RecordProperty("file_alone_seconds", std::to_string(fileAlone));
    RecordProperty("document_seconds", std::to_string(document));
    RecordProperty("empty_document_seconds", std::to_string(emptyDocument));
    EXPECT_LE(document - emptyDocument, 3 * fileAlone)
        << "the resources added " << document - emptyDocument << " s to the document's "
        << emptyDocument << " s; the file alone took " << fileAlone << " s";
}

} // namespace qmdocumentperformancetest
