/*
 * Checks KRZlibStream with real content: files made by the gzip tool, objects and tokens as text,
 * and references to other files. The plain file stream serves as the measure: the same calls go to
 * both, and the inflated text, the tokens and the resolved paths have to agree. Writers are
 * closed, and mostly out of scope, before their files are read, since the compressed file is whole
 * only after Close. The last test leaves a pair of files behind for a check outside the program.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRColorScheme.h"
#include "KRStreamBased.h"
#include "KRToken.h"
#include "KRZlibTestSupport.h"
#include "KRfstream.h"
#include "support/KRTempFolder.h"
#include "support/KRTokenTextSample.h"

using namespace zlibtest;

namespace {

// The names are added straight behind this, so the value has to end with a path separator.
const std::string kFixtures = KR_ZLIB_FIXTURES;

// ---- files made by the gzip tool

TEST(ZlibStreamFixtures, GzipToolFilesReadBackWhole)
{
    const std::string text = KRReadWholeFile(kFixtures + "harbour.txt");
    // Makes sure there is a text to compare with; with an empty one the comparisons below would
    // say little.
    ASSERT_GT(text.size(), 20000u);
    // One member whose header names the file; two members, the text split between them.
    for (const char* name : {"harbour.txt.gz", "two-members.gz"}) {
        for (int32_t size : {kBuffer, 5}) {
            for (bool byByte : {false, true}) {
                SCOPED_TRACE(std::string(name) + ", " + std::to_string(size) +
                             (byByte ? ", GetByte" : ", Read"));
                const std::string path = kFixtures + name;
                KRZlibStream in(true, size);
                ASSERT_EQ(KRNoErr, in.OpenFile(path.c_str(), KRFilePermissionRead, 1));
                // The look at the magic comes before the first read and must not use up any bytes
                // of the header.
                EXPECT_TRUE(in.IsGzip());
                const ReadBack back = ReadThrough(in, byByte);
                EXPECT_FALSE(back.failed);
                EXPECT_TRUE(back.data == text) << back.data.size() << " bytes";
            }
        }
    }
    std::string first;
    // Here zlib reads the fixture without the stream, which tells a wrong fixture from a wrong
    // reader.
    EXPECT_TRUE(Inflated(KRReadWholeFile(kFixtures + "harbour.txt.gz"), true, first));
    EXPECT_TRUE(first == text);
}

// ---- token text

std::vector<TKRColorScheme> Schemes(int32_t count)
{
    std::vector<TKRColorScheme> schemes(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TKRColorScheme& s = schemes[std::size_t(i)];
        s.SetMajorColor(TKRColorRGB16(uint16_t(i * 211), uint16_t(i * 7), uint16_t(65535 - i)));
        s.SetHighlightColor(TKRColorRGB16(uint16_t(i), 0, uint16_t(i * 97)));
        s.SetTextBaseColor(TKRColorRGB16(0, uint16_t(i * 13), 0));
        s.SetRampValue(i % KRColorRoleCount, float(i % 100) / 100.0f);
    }
    return schemes;
}

// The ramp values are compared as exact floats, so the text has to carry them without loss. A
// failed assertion leaves only this helper, and the calling test goes on.
void ExpectSameSchemes(const std::vector<TKRColorScheme>& a, const std::vector<TKRColorScheme>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int32_t role = 0; role < KRColorRoleCount; ++role) {
            ASSERT_EQ(a[i].GetRoleColor(role), b[i].GetRoleColor(role)) << i << " " << role;
            ASSERT_EQ(a[i].GetRampValue(role), b[i].GetRampValue(role)) << i << " " << role;
        }
        ASSERT_EQ(a[i].GetMajorColor(), b[i].GetMajorColor()) << i;
        ASSERT_EQ(a[i].GetTextBaseColor(), b[i].GetTextBaseColor()) << i;
    }
}

// The signature has to be taken first, or its bytes would become part of the first token. The
// objects are then read in the order in which they were written.
std::vector<TKRColorScheme> ReadSchemes(TKRiostream& in, int32_t count)
{
    in.ReadSignature();
    EXPECT_EQ(3, in.GetSignatureLength());
    std::vector<TKRColorScheme> schemes(static_cast<std::size_t>(count));
    for (TKRColorScheme& s : schemes)
        KRReadStreamBasedToken(s, in);
    char token[KRTokenBufferSize];
    // After the last object there must be nothing but the end, so a leftover or doubled token
    // shows here.
    EXPECT_EQ(KRErrEndOfFile, KRReadRawToken(in, token, false));
    return schemes;
}

// Stream-based objects as UTF-8 token text with its signature: the gzip stream holds
// exactly what the plain file stream writes and reads back the same objects.
TEST(ZlibStreamTokenText, ObjectsReadBackAsThroughThePlainFileStream)
{
    KRTempFolder tmp;
    const int32_t count = 250; // some 150 KB: many buffers
    const std::vector<TKRColorScheme> schemes = Schemes(count);
    const std::string plain = tmp / "schemes.txt", packed = tmp / "schemes.gz";
    {
        TKRfstreamFromPath out(plain.c_str(), KRTranscoderUTF8, KRFilePermissionWrite,
                               KRFileStreamWindowSize, nullptr);
        out.WriteSignature();
        for (TKRColorScheme s : schemes)
            KRWriteStreamBasedBlock(s, out, krsample::Code("CSch"));
        ASSERT_EQ(KRNoErr, out.Close());
    }
    {
        KRZlibStream out(true, kBuffer);
        ASSERT_EQ(KRNoErr, out.OpenFile(packed.c_str(), KRFilePermissionWrite, KRTranscoderUTF8));
        out.WriteSignature();
        for (TKRColorScheme s : schemes)
            KRWriteStreamBasedBlock(s, out, krsample::Code("CSch"));
        out.Close();
        // Close of this stream is not checked by a result, as with the plain stream above; its
        // failure shows in the state, which therefore has to be asked after Close.
        ASSERT_FALSE(out.Failed());
    }
    const std::string text = KRReadWholeFile(plain);
    // A lower limit for the text, so that the comparison really goes over many buffers.
    ASSERT_GT(text.size(), 100000u);
    std::string inflated;
    EXPECT_TRUE(Inflated(KRReadWholeFile(packed), true, inflated));
    EXPECT_TRUE(inflated == text);

    // The text is UTF-8, but the stream is opened with another encoding, so reading it rightly
    // depends on the signature.
    TKRfstreamFromPath plainIn(plain.c_str(), KRTranscoderMacRoman, KRFilePermissionRead,
                               KRFileStreamWindowSize, nullptr);
    const std::vector<TKRColorScheme> fromPlain = ReadSchemes(plainIn, count);
    ExpectSameSchemes(schemes, fromPlain);

    KRZlibStream packedIn(true, kBuffer);
    ASSERT_EQ(KRNoErr, packedIn.OpenFile(packed.c_str(), KRFilePermissionRead, 1));
    ASSERT_TRUE(packedIn.IsGzip());
    const std::vector<TKRColorScheme> fromPacked = ReadSchemes(packedIn, count);
    EXPECT_FALSE(packedIn.Failed());
    // The plain objects already equal the originals, so this comparison ties the packed ones to
    // the originals as well.
    ExpectSameSchemes(fromPlain, fromPacked);
}

// The token reader takes the same tokens from both streams.
TEST(ZlibStreamTokenText, TheTokenReaderSeesTheSameTokens)
{
    KRTempFolder tmp;
    const std::string text = krsample::TokenText(300000, 30);
    const std::string plain = tmp / "tokens.txt", packed = tmp / "tokens.gz";
    ASSERT_TRUE(KRWriteWholeFile(plain, text));
    ASSERT_TRUE(WriteThrough(packed, text, true));
    TKRfstreamFromPath plainIn(plain.c_str(), KRTranscoderUTF8, KRFilePermissionRead,
                               KRFileStreamWindowSize, nullptr);
    KRZlibStream packedIn(true, kBuffer);
    ASSERT_EQ(KRNoErr, packedIn.OpenFile(packed.c_str(), KRFilePermissionRead, 2));
    int32_t tokens = 0;
    // Both readers move on by one token per round. The results are compared before the texts,
    // since the buffers are meaningful only after a success, and at the end both must give the
    // same code.
    for (;;) {
        char a[KRTokenBufferSize], b[KRTokenBufferSize];
        const KRErr ra = KRReadRawToken(plainIn, a, true);
        const KRErr rb = KRReadRawToken(packedIn, b, true);
        ASSERT_EQ(ra, rb) << "token " << tokens;
        if (ra != KRNoErr)
            break;
        ASSERT_STREQ(a, b) << "token " << tokens;
        ++tokens;
    }
    // If both readers stopped early with the same error, the loop would end without a complaint.
    // The count shows that they really went through the text.
    EXPECT_GT(tokens, 30000);
    EXPECT_FALSE(packedIn.Failed());
}

// ---- file references

// References are relative to the held file, word for word as the file stream writes
// them, and resolve against it when read.
TEST(ZlibStreamTokenText, FileReferencesAreRelativeToTheHeldFile)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"docs", nullptr}, {"docs\\art", nullptr}}));
    const std::string target = tmp / "docs\\art\\logo.png";
    // Both files lie in the same folder, so the way from each to the target is the same and the
    // written texts can be compared whole.
    const std::string plain = tmp / "docs\\doc.txt", packed = tmp / "docs\\doc.gz";
    {
        TKRfstreamFromPath out(plain.c_str(), KRTranscoderUTF8, KRFilePermissionWrite,
                               KRFileStreamWindowSize, nullptr);
        out.WriteFileRef(target.c_str());
        ASSERT_EQ(KRNoErr, out.Close());
        KRZlibStream zout(true, kBuffer);
        ASSERT_EQ(KRNoErr, zout.OpenFile(packed.c_str(), KRFilePermissionWrite, 2));
        zout.WriteFileRef(target.c_str());
        zout.Close();
        ASSERT_FALSE(zout.Failed());
    }
    const std::string written = KRReadWholeFile(plain);
    // An absolute reference would contain the path of the temporary folder, so its absence shows
    // that the reference is relative.
    EXPECT_EQ(std::string::npos, written.find(tmp.Path())) << written;
    std::string inflated;
    EXPECT_TRUE(Inflated(KRReadWholeFile(packed), true, inflated));
    EXPECT_EQ(written, inflated);

    KRZlibStream in(true, kBuffer);
    ASSERT_EQ(KRNoErr, in.OpenFile(packed.c_str(), KRFilePermissionRead, 2));
    char path[1024] = {};
    in.ReadFileRef(path, sizeof path);
    EXPECT_FALSE(in.Failed());
    TKRfstreamFromPath plainIn(plain.c_str(), KRTranscoderUTF8, KRFilePermissionRead,
                               KRFileStreamWindowSize, nullptr);
    char plainPath[1024] = {};
    plainIn.ReadFileRef(plainPath, sizeof plainPath);
    EXPECT_STREQ(plainPath, path);
    // Both buffers start out as zeros, so two reads that delivered nothing would also compare
    // equal. The name of the target rules that out.
    EXPECT_NE(nullptr, std::strstr(path, "logo.png"));
}

// ---- a file for the host's gzip tool

// The build folder's check runs the gzip tool on this file after the program.
TEST(ZlibStreamHostOutput, WritesAFileForTheGzipTool)
{
    // As with the fixtures, the file names follow directly, so the value must end with a
    // separator. No temporary folder is used, because the files have to outlive the program.
    const std::string folder = KR_ZLIB_HOST_OUTPUT;
    // The result is not looked at: the folder may be there from an earlier run, and if it cannot
    // be made, the first write below fails and reports it.
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string data = krsample::TokenText(150000, 31) + RandomWithZeros(60000, 32);
    // The plain data is written next to the packed file, so there is something to hold the
    // unpacked result against.
    ASSERT_TRUE(KRWriteWholeFile(folder + "written.txt", data));
    ASSERT_TRUE(WriteThrough(folder + "written.txt.gz", data, true));
}

} // namespace
