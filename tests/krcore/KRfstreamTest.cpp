/*
 * Checks streams over files, which move bytes through a window in memory or, with window size 0,
 * straight to the file, and a stream that only counts. The file tests mostly follow one path:
 * prepare a file in a temporary folder, work on it through a stream in an inner block, and compare
 * the bytes on disk once the block has closed the stream. That order matters, because a buffered
 * stream may hold written bytes until it closes. Several tests repeat the same steps with large,
 * tiny and no windows, since positions and contents must not depend on buffering.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "KRTranscoder.h"
#include "KRfstream.h"
#include "support/KRFailingFile.h"
#include "support/KRTempFolder.h"

namespace {

// Bytes that reveal misplaced data. i * 31 alone would repeat every 256 bytes; adding i / 251
// shifts later stretches, so a block read from the wrong place does not match. The seed gives a
// second pattern that differs at every position: index 0 is 1 with seed 1 and 99 with seed 99.
std::string Pattern(std::size_t n, int seed = 0)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + i / 251 + seed) & 0xFF);
    return s;
}

// Size according to the file system, without opening the file, so it can be asked while a stream
// holds it. 0xFFFFFFFF means the file is not there. Only the low 32 bits are returned, enough for
// the small files used here.
uint32_t DiskSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d))
        return 0xFFFFFFFF;
    return d.nFileSizeLow;
}

// Reads a file that a writer holds open.
std::string ReadShared(const std::string& path)
{
    // FILE_SHARE_WRITE is needed because the writer still has the file open for writing; without
    // it Windows refuses to open the file.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "(cannot open)";
    char buffer[256];
    DWORD n = 0;
    // One read of at most 256 bytes. A failed read leaves n at 0 and gives an empty string.
    ReadFile(h, buffer, sizeof buffer, &n, nullptr);
    CloseHandle(h);
    return std::string(buffer, n);
}

bool ExistsOnDisk(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(FileStream, OpeningMissingAndExistingFiles)
{
    KRTempFolder tmp;
    struct Case {
        uint32_t permission;
        KRErr result;
        bool created;
    } cases[] = {
        {1, KRErrFileNotFound, false},
        {2 + 64, KRErrFileNotFound, false},
        {2, KRNoErr, true},
        {3, KRNoErr, true},
    };
    // Each case gets its own file name, so none finds a file that an earlier one created.
    int n = 0;
    for (const Case& c : cases) {
        std::string path = tmp / ("missing" + std::to_string(n++) + ".txt");
        SCOPED_TRACE(path);
        // Starts as the opposite of the expected value, so the check fails if the call never sets
        // it.
        bool created = !c.created;
        TKRfstream s;
        EXPECT_EQ(s.OpenPath(path.c_str(), KRTranscoderUTF8, c.permission, KRFileStreamWindowSize,
                             &created),
                  c.result);
        EXPECT_EQ(created, c.created);
        EXPECT_EQ(s.Failed(), c.result != KRNoErr);
        EXPECT_EQ(ExistsOnDisk(path), c.created);
        // The mode is kept even when the opening failed. Among the cases, 2 creates the missing
        // file but 2 + 64 does not.
        EXPECT_EQ(s.GetMode(), c.permission);
    }

    // Opened to be written, an existing file is emptied; to be read, it is kept.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "full.txt", "contents"));
    {
        TKRfstreamFromPath reader((tmp / "full.txt").c_str(), KRTranscoderUTF8, 1,
                                  KRFileStreamWindowSize, nullptr);
        EXPECT_FALSE(reader.Failed());
        EXPECT_EQ(reader.GetLength(), 8u);
    }
    EXPECT_EQ(KRReadWholeFile(tmp / "full.txt"), "contents");
    {
        // Starts true, so the stream must clear it: emptying an existing file does not count as
        // creating one.
        bool created = true;
        TKRfstreamFromPath writer((tmp / "full.txt").c_str(), KRTranscoderUTF8, 2,
                                  KRFileStreamWindowSize, &created);
        EXPECT_FALSE(writer.Failed());
        EXPECT_FALSE(created);
        EXPECT_EQ(writer.GetLength(), 0u);
    }
    EXPECT_EQ(DiskSize(tmp / "full.txt"), 0u);

    // A file object handed over takes the permission first; 32 keeps its own.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "obj.txt", "abc"));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName((tmp / "obj.txt").c_str(), false);
    // The permission set on the file object is what the stream must take over, since it is opened
    // with KRFilePermissionKeep.
    file->SetPermission(1);
    {
        TKRfstreamFromFile s(file, KRFilePermissionKeep, KRTranscoderUTF8, 0, nullptr);
        EXPECT_FALSE(s.Failed());
        EXPECT_EQ(s.GetMode(), 1u);
        char b[3];
        s.Read(b, 3);
        EXPECT_EQ(std::string(b, 3), "abc");
    }
    // The stream opened the file and closes it again when it ends, although the test still holds
    // the object.
    EXPECT_FALSE(file->IsOpen());
}

TEST(FileStream, SignatureIsNotCounted)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "sig.txt", "\xEF\xBB\xBFhello"));
    // Window 2 is smaller than the three signature bytes, so the signature itself crosses a window
    // border; 0 reads without a window.
    for (int32_t window : {KRFileStreamWindowSize, 0, 2}) {
        SCOPED_TRACE(window);
        TKRfstreamFromPath s((tmp / "sig.txt").c_str(), KRTranscoderMacRoman, 1, window, nullptr);
        ASSERT_FALSE(s.Failed());
        s.ReadSignature();
        EXPECT_EQ(s.GetSignatureLength(), 3);
        // Positions count from behind the signature: the file has 8 bytes, but the stream starts
        // at 0 and is 5 long.
        EXPECT_EQ(s.Tell(), 0);
        EXPECT_EQ(s.GetLength(), 5u);
        char b[5] = {};
        s.Read(b, 5);
        EXPECT_EQ(std::string(b, 5), "hello");
        s.Seek(0, 2);
        EXPECT_EQ(s.Tell(), 5);
        EXPECT_EQ(s.MeasureLength(), 5);
        // Position 1 is byte 3 + 1 = 4 of the file, the "e". A seek that forgot the signature
        // would land inside it.
        s.Seek(1, 0);
        s.Read(b, 1);
        EXPECT_EQ(b[0], 'e');
    }
    // Writing the signature puts it first and position 0 after it.
    {
        TKRfstreamFromPath w((tmp / "out.txt").c_str(), KRTranscoderUTF8, 2, KRFileStreamWindowSize,
                             nullptr);
        w.WriteSignature();
        EXPECT_EQ(w.Tell(), 0);
        w.Write("ok", 2);
        EXPECT_EQ(w.GetLength(), 2u);
    }
    EXPECT_EQ(KRReadWholeFile(tmp / "out.txt"), "\xEF\xBB\xBFok");
}

TEST(FileStream, ShortReadsStopAtTheEnd)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "ten.bin", "0123456789"));
    for (int32_t window : {KRFileStreamWindowSize, 0, 3}) {
        SCOPED_TRACE(window);
        TKRfstreamFromPath s((tmp / "ten.bin").c_str(), KRTranscoderUTF8, 1, window, nullptr);
        s.Seek(6, 0);
        char b[10] = {};
        // Ten bytes asked for at position 6 of 10: four arrive, the end is flagged and the last
        // count says 4. No failure is raised.
        s.Read(b, 10);
        EXPECT_EQ(std::string(b, 4), "6789");
        EXPECT_TRUE(s.AtEnd());
        EXPECT_EQ(s.GetLastCount(), 4);
        // Seeking clears the end flag. Reading exactly the ten bytes there are does not set it
        // again; only asking for more does.
        s.Seek(0, 0);
        s.Read(b, 10);
        EXPECT_TRUE(s.IsClear());
        EXPECT_EQ(std::string(b, 10), "0123456789");
        // Not allowed to write: the stream fails.
        s.Write("x", 1);
        EXPECT_TRUE(s.Failed());
    }
    // The opposite restriction: a stream opened only for writing fails when it is read.
    TKRfstreamFromPath w((tmp / "w.bin").c_str(), KRTranscoderUTF8, 2, 16, nullptr);
    char b;
    w.Read(&b, 1);
    EXPECT_TRUE(w.Failed());
}

TEST(FileStream, FortyThousandBytesThroughTheWindow)
{
    KRTempFolder tmp;
    const std::string bytes = Pattern(40000);
    std::string path = tmp / "big.bin";
    {
        TKRfstreamFromPath s(path.c_str(), KRTranscoderUTF8, 2, KRFileStreamWindowSize, nullptr);
        ASSERT_EQ(s.GetBufferSize(), 32512u);
        s.Write(bytes.data(), 40000);
        // Position and length include the 40000 - 32512 = 7488 bytes that have not reached the
        // file yet.
        EXPECT_EQ(s.Tell(), 40000);
        EXPECT_EQ(s.GetLength(), 40000u);
        // One window went to the file; the rest waits in the window.
        EXPECT_EQ(DiskSize(path), 32512u);
    }
    EXPECT_EQ(KRReadWholeFile(path), bytes);

    // Read back in pieces that straddle the windows.
    TKRfstreamFromPath r(path.c_str(), KRTranscoderUTF8, 1, KRFileStreamWindowSize, nullptr);
    std::string back;
    char piece[7000];
    // 40000 bytes make five pieces of 7000 and one of 5000. The fifth covers 28000 to 35000 and so
    // crosses the window border at 32512. The short last piece sets the end flag that stops the
    // loop, and GetLastCount keeps its unused tail out of the result.
    while (!r.AtEnd() && !r.Failed()) {
        r.Read(piece, sizeof piece);
        back.append(piece, static_cast<std::size_t>(r.GetLastCount()));
    }
    EXPECT_EQ(back, bytes);
}

// Writing, seeking back inside the window and writing again must keep what was
// written beyond the second write.
struct OverwriteCase {
    const char* name;
    int32_t window;
    uint32_t permission;
    std::size_t firstLength;
    int32_t seekTo;
    std::size_t secondLength;
};

TEST(FileStream, SeekingBackInsideTheWindowKeepsWrittenBytes)
{
    KRTempFolder tmp;
    // Forty bytes fill windows of 16 as 16, 16 and 8, so position 35 lies in the last window,
    // still in memory, while 5 lies in one that has already gone to the file and must be fetched
    // back.
    const OverwriteCase cases[] = {
        {"large window", KRFileStreamWindowSize, 2, 100, 10, 5},
        {"seek to the start", KRFileStreamWindowSize, 2, 100, 0, 5},
        {"small window, back in the last one", 16, 2, 40, 35, 2},
        {"small window, back into an earlier one", 16, 2, 40, 5, 3},
        {"read and write", KRFileStreamWindowSize, 3, 100, 10, 5},
        {"unbuffered", 0, 2, 100, 10, 5},
    };
    int n = 0;
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = tmp / ("over" + std::to_string(n++) + ".bin");
        // With seeds 1 and 99 every patch byte differs from the byte it replaces, so a patch that
        // was lost or put in the wrong place shows.
        std::string expected = Pattern(c.firstLength, 1);
        std::string patch = Pattern(c.secondLength, 99);
        {
            TKRfstreamFromPath s(path.c_str(), KRTranscoderUTF8, c.permission, c.window, nullptr);
            ASSERT_FALSE(s.Failed());
            s.Write(expected.data(), static_cast<int32_t>(expected.size()));
            s.Seek(c.seekTo, 0);
            EXPECT_EQ(s.Tell(), c.seekTo);
            s.Write(patch.data(), static_cast<int32_t>(patch.size()));
            // Checked before closing: the length is the furthest byte written, not the position
            // after the patch.
            EXPECT_EQ(s.GetLength(), c.firstLength);
        }
        expected.replace(static_cast<std::size_t>(c.seekTo), patch.size(), patch);
        EXPECT_EQ(KRReadWholeFile(path), expected);
    }
}

TEST(FileStream, WritingIntoAnExistingFileKeepsTheBytesAround)
{
    KRTempFolder tmp;
    std::string original = Pattern(50000, 3);
    std::string path = tmp / "rw.bin";
    ASSERT_TRUE(KRWriteWholeFile(path, original));
    {
        // Permission 3 reads and writes and keeps what the file holds, where 2 would empty it.
        TKRfstreamFromPath s(path.c_str(), KRTranscoderUTF8, 3, KRFileStreamWindowSize, nullptr);
        s.Seek(10, 0);
        s.Write("AB", 2);
        // 10 and 40000 lie in different windows of 32512 bytes, so this seek has to save the first
        // change before the window is reused.
        s.Seek(40000, 0);
        s.Write("CD", 2);
        char b[2];
        // Reading straight after writing goes on at 40002 and must see the old bytes, not
        // leftovers of the window.
        s.Read(b, 2);
        EXPECT_EQ(std::string(b, 2), original.substr(40002, 2));
    }
    original.replace(10, 2, "AB");
    original.replace(40000, 2, "CD");
    EXPECT_EQ(KRReadWholeFile(path), original);

    // A stream that only looks writes nothing back.
    {
        TKRfstreamFromPath s(path.c_str(), KRTranscoderUTF8, 3, KRFileStreamWindowSize, nullptr);
        s.Seek(20, 0);
    }
    EXPECT_EQ(KRReadWholeFile(path), original);
}

TEST(FileStream, PutBackAcrossWindows)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "p.txt", "abcdefghijklmnop"));
    TKRfstreamFromPath s((tmp / "p.txt").c_str(), KRTranscoderUTF8, 1, 8, nullptr);
    char b[8];
    s.Read(b, 8);
    // With a window of 8 the ninth byte is the first of the second window.
    s.Read(b, 1);
    EXPECT_EQ(b[0], 'i');
    // The byte put back need not be the one that was read: the next read returns it. The file,
    // opened for reading only, is not changed.
    s.PutBack('X');
    EXPECT_EQ(s.Tell(), 8);
    s.Read(b, 1);
    EXPECT_EQ(b[0], 'X');
    // At the first byte of a window the byte goes to the window before.
    s.Seek(8, 0);
    s.PutBack('Y');
    EXPECT_TRUE(s.IsClear());
    EXPECT_EQ(s.Tell(), 7);
    // Y comes from the byte put back at 7. The "i" after it shows that the earlier X at 8 is gone:
    // it lived only in the window, which has since been read again.
    s.Read(b, 2);
    EXPECT_EQ(std::string(b, 2), "Yi");
    // Before the first byte of the file there is nothing.
    s.Seek(0, 0);
    s.PutBack('Z');
    EXPECT_TRUE(s.Failed());

    // Without a window there is no buffer to change, yet a byte put back must still move the
    // position and be read again.
    TKRfstreamFromPath u((tmp / "p.txt").c_str(), KRTranscoderUTF8, 1, 0, nullptr);
    u.Read(b, 3);
    u.PutBack('c');
    EXPECT_EQ(u.Tell(), 2);
    u.Read(b, 1);
    EXPECT_EQ(b[0], 'c');
}

TEST(FileStream, FileReferencesRelativeToTheStreamFile)
{
    KRTempFolder tmp;
    // Opening a file does not create its folders, so the stream's own folder is made first. The
    // targets need not exist, since references are only text.
    ASSERT_TRUE(CreateDirectoryA((tmp / "a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((tmp / "a\\b").c_str(), nullptr));
    std::string own = tmp / "a\\b\\file.txt";
    const std::string targets[] = {tmp / "a\\b\\y.txt", tmp / "a\\c\\x.txt", "Q:\\other\\z.txt"};
    {
        TKRfstreamFromPath w(own.c_str(), KRTranscoderUTF8, 2, KRFileStreamWindowSize, nullptr);
        for (const std::string& t : targets) {
            w.WriteFileRef(t.c_str());
            w.Write(" ", 1);
        }
    }
    std::string text = KRReadWholeFile(own);
    // Paths are written relative to the stream's folder with colons: ":y.txt" is beside it, and
    // "::c:x.txt" goes up one folder and into c. A target on another drive has no relative form
    // and is written in full, with each backslash doubled inside the quotes.
    EXPECT_EQ(text, "\":y.txt\" \"::c:x.txt\" \"Q:\\\\other\\\\z.txt\" ");

    TKRfstreamFromPath r(own.c_str(), KRTranscoderUTF8, 1, KRFileStreamWindowSize, nullptr);
    for (const std::string& t : targets) {
        char path[1024];
        // Resolved against the folder of the reading stream, so each reference gives back the full
        // path it was written from. The blank between them is skipped by the reading.
        r.ReadFileRef(path, sizeof path);
        EXPECT_EQ(std::string(path), t);
    }
}

TEST(FileStream, ContextReopensAtItsPosition)
{
    KRTempFolder tmp;
    std::string path = tmp / "ctx.bin";
    std::string bytes = Pattern(300);
    ASSERT_TRUE(KRWriteWholeFile(path, bytes));
    std::unique_ptr<TKRiostreamContext> context;
    {
        TKRfstreamFromPath s(path.c_str(), KRTranscoderUTF8, 1, KRFileStreamWindowSize, nullptr);
        s.Seek(100, 0);
        // The context belongs to the caller and outlives the stream; it holds the path, mode and
        // position needed to open the file again.
        context.reset(s.GetContext());
    }
    ASSERT_NE(context, nullptr);
    auto* fcontext = static_cast<TKRfstreamContext*>(context.get());
    EXPECT_EQ(std::string(fcontext->GetPath()), path);
    // Twice, because reopening must not use up the context: reading in the first round must not
    // move the position kept for the second.
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<TKRiostream> again(context->Reopen());
        ASSERT_FALSE(again->Failed());
        EXPECT_EQ(again->Tell(), 100);
        char b;
        again->Read(&b, 1);
        EXPECT_EQ(b, bytes[100]);
    }

    // A rename reaches the context; a stream of a missing file still comes back.
    std::string moved = tmp / "moved.bin";
    ASSERT_TRUE(MoveFileA(path.c_str(), moved.c_str()));
    // The old path is not the context's own, so the notice is ignored and the context still names
    // the file that has just been moved away.
    context->Notify("C:\\unrelated\\ctx.bin", moved.c_str(), 1);
    EXPECT_EQ(std::string(fcontext->GetPath()), path);
    {
        std::unique_ptr<TKRiostream> lost(context->Reopen());
        EXPECT_TRUE(lost->Failed());
    }
    // Selector 1 is a rename from the first path to the second; it applies only when the first is
    // the path held. Selector 2 below hands over a new mode by pointer.
    context->Notify(path.c_str(), moved.c_str(), 1);
    EXPECT_EQ(std::string(fcontext->GetPath()), moved);
    uint32_t mode = 3;
    context->Notify(nullptr, &mode, 2);
    EXPECT_EQ(fcontext->GetMode(), 3u);
    context->Notify(nullptr, &mode, 7); // other selectors do nothing
    std::unique_ptr<TKRiostream> found(context->Reopen());
    EXPECT_FALSE(found->Failed());
    EXPECT_EQ(found->Tell(), 100);
    // Mode 3 opens for writing too but keeps the contents, so position 100 still exists.
    EXPECT_EQ(found->GetMode(), 3u);
}

TEST(FileStream, UnbufferedWritesReachTheFileAtOnce)
{
    KRTempFolder tmp;
    std::string path = tmp / "direct.txt";
    TKRfstreamFromPath s(path.c_str(), KRTranscoderUTF8, 3, 0, nullptr);
    ASSERT_EQ(s.GetBufferSize(), 0u);
    s.Write("hello", 5);
    // Read while the stream is open: with no window nothing may wait for the close.
    EXPECT_EQ(ReadShared(path), "hello");
    EXPECT_EQ(s.GetLength(), 5u);
    EXPECT_EQ(s.Tell(), 5);
    s.Seek(1, 0);
    char b[4];
    s.Read(b, 4);
    EXPECT_EQ(std::string(b, 4), "ello");
    s.Seek(0, 2);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(s.Tell(), 5);
}

// Close answers how the writing went: a stream whose writes all landed answers 0,
// buffered or not; one whose window or direct write failed answers that code.
TEST(FileStream, CloseAnswersTheFirstFailedWrite)
{
    KRTempFolder tmp;
    struct Case {
        const char* label;
        int32_t bufferSize;
        // The number of the file write that fails; 0 lets all of them succeed.
        uint32_t failWriteAt;
        KRErr expected;
    };
    // With a window, both pieces wait in memory and the first real write comes in Close, so that
    // is the one to fail. Without one, "abc" and "de" are separate writes; the second fails before
    // Close, which must still remember the code.
    const Case cases[] = {
        {"buffered", KRFileStreamWindowSize, 0, KRNoErr},
        {"unbuffered", 0, 0, KRNoErr},
        {"buffered, the window fails", KRFileStreamWindowSize, 1, KRErrDiskFull},
        {"unbuffered, the second write fails", 0, 2, KRErrDiskFull},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = tmp / ("c" + std::to_string(n++) + ".txt");
        KRFailingFile* file = new KRFailingFile;
        TKRCountedPtr<IKRFile> held;
        // The counted pointer takes over the new object. The plain pointer stays valid while held
        // exists and is needed only to set the failing write.
        TKRCountedPtrOut<IKRFile>(&held).AdoptNew(file);
        file->failWriteAt = c.failWriteAt;
        ASSERT_EQ(held->SetFullPathName(path.c_str(), false), KRNoErr);
        ASSERT_EQ(held->SetPermission(KRFilePermissionWrite), KRNoErr);
        TKRfstream s;
        ASSERT_EQ(s.OpenFile(held, c.bufferSize, nullptr, KRTranscoderUTF8), KRNoErr) << c.label;
        s.Write("abc", 3);
        s.Write("de", 2);
        EXPECT_EQ(s.Close(), c.expected) << c.label;
        // After a failed write the contents are not defined, so only the successful cases compare
        // the file.
        if (c.expected == KRNoErr) {
            EXPECT_EQ(KRReadWholeFile(path), "abcde") << c.label;
        }
    }
}

TEST(CountStream, CountsTheFurthestReach)
{
    countstream c;
    c.Write("0123456789", 10);
    c.Seek(4, 0);
    c.Write("ab", 2);
    // The count is the furthest position reached, not the sum of bytes: 10 + 2 were written, but
    // the second piece ended at 6.
    EXPECT_EQ(c.GetCount(), 10);
    EXPECT_EQ(c.Tell(), 6);
    EXPECT_TRUE(c.IsClear());
    c.Seek(20, 0);
    // Seeking past the end extends the count just as writing does, and the stream then stands at
    // its end.
    EXPECT_EQ(c.GetCount(), 20);
    EXPECT_TRUE(c.AtEnd());
    c.Seek(5, 2);
    // From the end, the offset counts backwards: 20 - 5 = 15. From the current position it is
    // added with its sign: 15 - 3 = 12.
    EXPECT_EQ(c.Tell(), 15);
    EXPECT_TRUE(c.IsClear());
    c.Seek(-3, 1);
    EXPECT_EQ(c.Tell(), 12);
    c.WriteCString("abc");
    // "abc" ends at 12 + 3 = 15, short of 20, so the count stays.
    EXPECT_EQ(c.GetCount(), 20);

    struct Op {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*run)(countstream&);
    } refused[] = {
        {"read",
         [](countstream& s) {
             char b;
             s.Read(&b, 1);
         }},
        {"put back", [](countstream& s) { s.PutBack('x'); }},
        {"get byte",
         [](countstream& s) {
             char b;
             s.GetByte(b);
         }},
    };
    for (const Op& op : refused) {
        // A new stream for each operation, so that the failure of one cannot pass for the failure
        // of the next.
        countstream s;
        op.run(s);
        EXPECT_TRUE(s.Failed()) << op.name;
    }
}

} // namespace
