/*
 * Checks that a target file keeps its old bytes until a fully written temporary file is put in its
 * place. The fixture installs RecordingFiles as the resource writer's file services; it logs each
 * flush and replacement, then refuses it or passes it on to the base class. Each test writes
 * through GetTemporary, mostly calls PutInPlace, and then reads the folder to see which names and
 * bytes are left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRReplacingFile.h"
#include "KRResourceFile.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRTempFolder.h"

namespace krreplacingfiletest {

// Only names the file: nothing is opened or created, so the path need not exist yet.
TKRCountedPtr<IKRFile> FileAt(const std::string& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    return file;
}

// Leaves the file closed. The recorded "flush open" step therefore means that PutInPlace opened it
// again for the flush.
void WriteAll(IKRFile* file, const std::string& bytes)
{
    ASSERT_EQ(file->SetPermission(KRFilePermissionWrite), KRNoErr);
    ASSERT_EQ(file->Open(), KRNoErr);
    ASSERT_EQ(file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), KRNoErr);
    ASSERT_EQ(file->Close(), KRNoErr);
}

std::string PathOf(IKRFile* file)
{
    TKRDynamicString path;
    file->GetPathName(path);
    return path.GetCString();
}

// The writer's file services, recorded; the flush or the replacement refused on request.
struct RecordingFiles : TKRResourceWriterFiles {
    // KRNoErr lets the call through to the real service; any other code is returned in its place
    // and the disk is not touched.
    KRErr flushAnswer = KRNoErr;
    KRErr replaceAnswer = KRNoErr;
    std::vector<std::string> steps;
    KRErr Flush(IKRFile* file) override
    {
        // Logged before the answer is chosen, so refused calls show up in steps too.
        steps.push_back(file->IsOpen() ? "flush open" : "flush closed");
        return flushAnswer != KRNoErr ? flushAnswer : TKRResourceWriterFiles::Flush(file);
    }
    KRErr Replace(IKRFile* target, IKRFile* replacement) override
    {
        steps.push_back("replace");
        return replaceAnswer != KRNoErr ? replaceAnswer
                                        : TKRResourceWriterFiles::Replace(target, replacement);
    }
};

class ReplacingFile : public testing::Test {
protected:
    void SetUp() override { KRSetResourceWriterFiles(&fFiles); }
    // fFiles dies with the fixture, so the pointer to it must be taken back first.
    void TearDown() override { KRSetResourceWriterFiles(nullptr); }
    KRTempFolder fTmp;
    RecordingFiles fFiles;
};

TEST_F(ReplacingFile, TheNewBytesTakeTheTargetsPlaceOnlyWhenPutThere)
{
    ASSERT_TRUE(KRWriteWholeFile(fTmp / "Target.txt", "old"));
    TKRCountedPtr<IKRFile> target = FileAt(fTmp / "Target.txt");
    {
        TKRReplacingFile replacing(target);
        const std::string temporary = PathOf(replacing.GetTemporary());
        // Beside the target, with its extension.
        EXPECT_EQ(temporary.substr(0, fTmp.Path().size()), fTmp.Path());
        EXPECT_EQ(temporary.substr(temporary.size() - 4), ".txt");
        EXPECT_NE(temporary, fTmp / "Target.txt");
        // The temporary file is on disk as soon as the object is constructed.
        EXPECT_EQ(fTmp.Names().size(), 2u);
        WriteAll(replacing.GetTemporary(), "the new bytes");
        EXPECT_EQ(KRReadWholeFile(fTmp / "Target.txt"), "old");
        replacing.PutInPlace();
        EXPECT_EQ(fFiles.steps, (std::vector<std::string>{"flush open", "replace"}));
    }
    // Read after the scope, so the destructor has run too and must not have disturbed the new
    // target.
    EXPECT_EQ(KRReadWholeFile(fTmp / "Target.txt"), "the new bytes");
    EXPECT_EQ(fTmp.Names(), std::vector<std::string>{"Target.txt"});
}

TEST_F(ReplacingFile, AMissingTargetIsMade)
{
    TKRCountedPtr<IKRFile> target = FileAt(fTmp / "Fresh");
    TKRReplacingFile replacing(target);
    WriteAll(replacing.GetTemporary(), "made");
    replacing.PutInPlace();
    EXPECT_EQ(KRReadWholeFile(fTmp / "Fresh"), "made");
    EXPECT_EQ(fTmp.Names(), std::vector<std::string>{"Fresh"});
}

TEST_F(ReplacingFile, AnyFailureLeavesTheTargetAndNoTemporaryFile)
{
    struct Case {
        const char* what;
        bool put;
        KRErr flush;
        KRErr replace;
    } cases[] = {
        {"never put in place", false, KRNoErr, KRNoErr},
        {"flush refused", true, KRErrDiskFull, KRNoErr},
        {"replacement refused", true, KRNoErr, KRErrAccessDenied},
    };
    for (const Case& k : cases) {
        // Every round starts from the old bytes and an empty step list, so one case cannot pass on
        // what another left behind.
        ASSERT_TRUE(KRWriteWholeFile(fTmp / "Target.dat", "old"));
        fFiles.flushAnswer = k.flush;
        fFiles.replaceAnswer = k.replace;
        fFiles.steps.clear();
        TKRCountedPtr<IKRFile> target = FileAt(fTmp / "Target.dat");
        try {
            TKRReplacingFile replacing(target);
            WriteAll(replacing.GetTemporary(), "new");
            if (k.put)
                replacing.PutInPlace();
            // When put is true this line is reached only if PutInPlace did not throw, and that is
            // the failure being reported.
            EXPECT_FALSE(k.put) << k.what << ": no failure";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), k.flush != KRNoErr ? k.flush : k.replace) << k.what;
        }
        // A refused flush stops before the replacement.
        if (k.flush != KRNoErr) {
            EXPECT_EQ(fFiles.steps, std::vector<std::string>{"flush open"}) << k.what;
        }
        EXPECT_EQ(KRReadWholeFile(fTmp / "Target.dat"), "old") << k.what;
        EXPECT_EQ(fTmp.Names(), std::vector<std::string>{"Target.dat"}) << k.what;
    }
}

TEST_F(ReplacingFile, AFolderWhereNoNameIsFreeRefusesTheFile)
{
    KRFailingFileFactory factory;
    // Every candidate name now looks taken, so the constructor has to give up with an exception
    // instead of writing over something.
    factory.claimExists = true;
    TKRCountedPtr<IKRFile> target = FileAt(fTmp / "Target");
    try {
        TKRReplacingFile replacing(target);
        ADD_FAILURE() << "a temporary file was made";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrCannotCreate);
    }
    EXPECT_TRUE(fTmp.Names().empty());
}

} // namespace krreplacingfiletest
