// Reading keeps compressed file bytes in the input buffer and inflated bytes in the
// output buffer, handed out from the read position. Writing stages bytes in the input
// buffer and deflates them into the output buffer a full buffer at a time.
#include "KRZlibStream.h"

#include <zlib.h>

#include <cstring>

#include "KRException.h"
#include "KRfstream.h"

namespace {

constexpr int kLevel = 9;
constexpr int kMemoryLevel = 8;
constexpr int kZlibWindowBits = 15;
constexpr int kGzipWindowBits = 31; // 15 and the gzip framing

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

} // namespace

// The size is at least 2 because StartNextMember needs both bytes of the gzip magic in the input
// buffer at once. The buffers stay empty until Open gives them their size.
KRZlibStream::KRZlibStream(bool gzip, int32_t bufferSize)
    : fZlib(new z_stream()), fGzip(gzip), fBufferSize(bufferSize < 2 ? 2 : bufferSize),
      fInput(0, false), fOutput(0, false)
{
}

KRZlibStream::~KRZlibStream()
{
    Close();
    // Close has already released zlib's state, and fInitialised turns this second call into a
    // no-op.
    EndZlib();
    delete fZlib;
}

// ---- opening and closing

KRErr KRZlibStream::Open(IKRFile* file, int32_t mode, int32_t kind)
{
    if (!file)
        KRThrow(KRErrBadParameter, KRZlibStreamSourcePath, KRZlibStreamLineNullFile);
    // Giving the same file again, as Seek does, skips Close: bytes still staged are dropped and no
    // trailer is written.
    if (fFile && file != fFile.Get())
        Close();
    // This must come before fMode changes, since EndZlib picks inflateEnd or deflateEnd by it, and
    // before the memset, which would lose the pointer to zlib's state.
    EndZlib();
    fFile = file;
    fMode = static_cast<uint32_t>(mode);
    fCompressedTotal = fEarlierInput = fPosition = 0;
    fFileDone = fAnyInput = fMemberEnded = fDataEnded = fBroken = false;
    // Null allocator fields make zlib use its own allocator. The zero avail_in makes the first
    // FillBuffer read the file, and the zero avail_out makes the first Compress set up the output
    // buffer.
    std::memset(fZlib, 0, sizeof *fZlib);

    KRErr result = KRNoErr;
    if (mode != KRFilePermissionRead && mode != KRFilePermissionWrite) {
        result = KRErrBadParameter;
    } else {
        // A refused permission shows in the Open that follows.
        fFile->SetPermission(static_cast<uint32_t>(mode));
        result = fFile->Exists() ? fFile->Open() : KRErrFileNotFound;
        if (result == KRErrFileNotFound && mode == KRFilePermissionWrite) {
            result = fFile->Create();
            if (result == KRNoErr)
                result = fFile->Open();
        }
    }
    if (result == KRNoErr) {
        if (mode == KRFilePermissionRead) {
            result = fFile->GetSize(fFileSize);
            if (result == KRNoErr && InitInflate() != Z_OK)
                result = KRErrFailed;
        } else {
            fFileSize = 0;
            // Without this, the tail of a longer old file would remain behind the new data.
            result = fFile->SetLength(0);
            if (result == KRNoErr && InitDeflate() != Z_OK)
                result = KRErrFailed;
        }
    }
    // CanMove asks for fInitialised, so after a failed Open reads and writes are refused, and
    // EndZlib never frees a state that was not set up.
    if (result == KRNoErr)
        fInitialised = true;
    else
        SetFail(result);

    fFillCount = fReadPosition = 0;
    // next_in and next_out are set only when data first moves, so no zlib pointer reaches into the
    // buffers yet and resizing may move them.
    fInput.SetCount(static_cast<uint32_t>(fBufferSize));
    fOutput.SetCount(static_cast<uint32_t>(fBufferSize));
    if (!GetTranscoder() || GetTranscoder()->GetEncodingKind() != kind)
        SetTranscoder(kind);
    return result;
}

// A path that is refused sets the failure bit but leaves a file already held, and its data, as
// they were. A null path counts as an empty one.
KRErr KRZlibStream::OpenFile(const char* path, int32_t mode, int32_t kind)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    KRErr result = file ? file->SetFullPathName(path ? path : "", false) : KRErrOutOfMemory;
    if (result == KRNoErr)
        return Open(file, mode, kind);
    SetFail(result);
    return result;
}

int KRZlibStream::InitInflate()
{
    // With 31 inflate accepts only gzip headers, with 15 only zlib headers. The wrong framing is
    // not noticed here but at the first FillBuffer, as damaged data.
    return inflateInit2(fZlib, fGzip ? kGzipWindowBits : kZlibWindowBits);
}

int KRZlibStream::InitDeflate()
{
    return deflateInit2(fZlib, kLevel, Z_DEFLATED, fGzip ? kGzipWindowBits : kZlibWindowBits,
                        kMemoryLevel, Z_DEFAULT_STRATEGY);
}

void KRZlibStream::EndZlib()
{
    if (!fInitialised)
        return;
    if (fMode == KRFilePermissionRead)
        inflateEnd(fZlib);
    else
        deflateEnd(fZlib);
    fInitialised = false;
}

void KRZlibStream::Close()
{
    const bool writer = fMode == KRFilePermissionWrite;
    if (fInitialised && writer && !fBroken && fFile && fFile->IsOpen()) {
        // The staged bytes go first, with a sync flush, and the finishing call then adds the end
        // of the data and the trailer. With nothing staged the first call does nothing, yet the
        // second still makes a complete, empty stream.
        CompressStaged(true);
        if (!fBroken)
            Compress(false, true);
    }
    EndZlib();
    if (fFile) {
        if (fFile->IsOpen()) {
            // A reader already has its bytes, so a failing close matters only to a writer, whose
            // last data may not have reached the file.
            const KRErr closed = fFile->Close();
            if (closed != KRNoErr && writer)
                Break(closed);
        }
        fFile = nullptr;
    }
    if (fBroken)
        SetFail(KRStreamNotAllowed);
    // Clearing the mode and both positions keeps GetByte's short path from handing out bytes left
    // in the output buffer.
    fMode = 0;
    fFillCount = fReadPosition = 0;
}

bool KRZlibStream::IsGzip()
{
    uint32_t position = 0;
    if (!fFile || fFile->GetPosition(position) != KRNoErr)
        return false;
    uint8_t magic[2] = {0, 0};
    uint32_t got = 0;
    const KRErr result = fFile->Read(magic, 2, &got);
    // The two bytes were read past the input buffer, so without this step inflate would start
    // behind them.
    fFile->SetPosition(static_cast<int32_t>(position), 0);
    if (result != KRNoErr || got != 2)
        return false;
    return !fGzip || (magic[0] == 0x1F && magic[1] == 0x8B);
}

// Read and Write begin with ClearState, so the failure needs a record of its own: fBroken lets
// Take, Write and Close set the bit again.
void KRZlibStream::Break(int32_t reason)
{
    fBroken = true;
    SetFail(reason);
}

bool KRZlibStream::CanMove(uint32_t mode)
{
    if (fMode == mode && fInitialised)
        return true;
    SetFail(KRStreamNotAllowed);
    return false;
}

// ---- reading

bool KRZlibStream::ReadInput(uint32_t keep)
{
    // The first keep bytes of the input buffer are unread input that the caller has moved there.
    // With a buffer of 8 and keep 1, up to 7 bytes land from index 1 on and avail_in becomes 1 +
    // got.
    const uint32_t room = static_cast<uint32_t>(fBufferSize) - keep;
    uint32_t got = 0;
    const KRErr result = fFile->Read(Input() + keep, room, &got);
    if (result != KRNoErr && result != KRErrEndOfFile) {
        Break(result);
        return false;
    }
    if (got > room) // a file object must not claim more than it was asked for
        got = room;
    // An end-of-file answer may still bring bytes, which are used. A read of no bytes counts as
    // the end too, or the loop in StartNextMember would never finish.
    if (result == KRErrEndOfFile || got == 0)
        fFileDone = true;
    fAnyInput = fAnyInput || got > 0;
    fZlib->next_in = Input();
    fZlib->avail_in = keep + got;
    return true;
}

// After a gzip member: the next one follows when the bytes behind it start one; any
// other bytes end the data, as they do for the gzip tool.
bool KRZlibStream::StartNextMember()
{
    z_stream& z = *fZlib;
    // The magic can be split, its first byte last in the buffer and its second still in the file.
    // The one byte left is moved to the front and the buffer is filled behind it.
    while (z.avail_in < 2 && !fFileDone) {
        const uint32_t keep = z.avail_in;
        if (keep)
            Input()[0] = z.next_in[0];
        if (!ReadInput(keep))
            return false;
    }
    if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B)
        return false;
    // inflateReset sets total_in back to zero, so the finished member's size is added first. After
    // members of 100 and 60 bytes fEarlierInput is 100 and the compressed total 160.
    fEarlierInput += static_cast<uint32_t>(z.total_in);
    if (inflateReset(&z) != Z_OK) {
        Break(KRErrFailed);
        return false;
    }
    fMemberEnded = false;
    return true;
}

// On return a zero fFillCount means that no more data will come, either because it ended or
// because the stream is broken; Take relies on this. The loop is needed because inflate may use up
// input, such as a header, without giving any output.
void KRZlibStream::FillBuffer()
{
    z_stream& z = *fZlib;
    fFillCount = fReadPosition = 0;
    while (fFillCount == 0 && !fDataEnded && !fBroken) {
        if (fMemberEnded && !StartNextMember()) {
            // StartNextMember returns false both for a plain end and for a failure; fBroken tells
            // them apart.
            fDataEnded = !fBroken;
            return;
        }
        // Reading only at avail_in 0 matters, as ReadInput(0) overwrites the input buffer from its
        // start.
        if (z.avail_in == 0 && !fFileDone && !ReadInput(0))
            return;
        // With no input left zlib may still hold output of a long match.
        z.next_out = Output();
        z.avail_out = static_cast<uInt>(fBufferSize);
        const int answer = inflate(&z, Z_NO_FLUSH);
        // The count is taken before the answer is judged, so bytes inflated ahead of damage are
        // still delivered. With a buffer of 4096 and avail_out 96 it is 4000.
        fFillCount = fBufferSize - static_cast<int32_t>(z.avail_out);
        fCompressedTotal = fEarlierInput + static_cast<uint32_t>(z.total_in);
        if (answer == Z_STREAM_END) {
            if (fGzip)
                fMemberEnded = true;
            else
                fDataEnded = true;
        } else if (answer == Z_BUF_ERROR && z.avail_in == 0 && fFileDone) {
            // The file ended inside the compressed data: cut, unless it was empty.
            if (fAnyInput)
                Break(KRErrEndOfFile);
            else
                fDataEnded = true;
        } else if (answer != Z_OK) {
            // This covers damaged data and also a zlib stream that asks for a preset dictionary.
            Break(KRErrFailed);
        }
    }
}

int32_t KRZlibStream::Take(uint8_t* out, int32_t count)
{
    int32_t taken = 0;
    while (taken < count) {
        if (fReadPosition == fFillCount) {
            FillBuffer();
            if (fFillCount == 0)
                break;
        }
        // With 10 bytes left in the buffer and 25 asked for, 10 are copied, the buffer is refilled
        // and 15 follow.
        const int32_t n = Min(fFillCount - fReadPosition, count - taken);
        if (out)
            std::memcpy(out + taken, Output() + fReadPosition, static_cast<size_t>(n));
        fReadPosition += n;
        taken += n;
    }
    fPosition += static_cast<uint32_t>(taken);
    if (taken < count)
        SetEnd();
    // Damage found while refilling shows at once, even when the bytes asked for came.
    if (fBroken)
        SetFail(KRStreamNotAllowed);
    return taken;
}

void KRZlibStream::Read(void* buffer, int32_t count)
{
    if (!CanMove(KRFilePermissionRead))
        return;
    ClearState();
    fLastCount = 0;
    if (count <= 0)
        return;
    if (!buffer) {
        SetFail(KRStreamNullBuffer);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    fLastCount = Take(out, count);
    // The zero byte stays inside the caller's count: 3 bytes delivered of 8 put it at index 3, and
    // a full read stores none.
    if (fLastCount < count)
        out[fLastCount] = 0;
}

// The short path checks the mode because a writer's fFillCount counts staged bytes, not inflated
// ones. A broken stream takes the long way, where Take sets the failure bit.
TKRiostream& KRZlibStream::GetByte(char& byte)
{
    // The token reader's path: a byte already inflated needs no call of Read.
    if (fReadPosition < fFillCount && fMode == KRFilePermissionRead && !fBroken) {
        ClearState();
        byte = static_cast<char>(Output()[fReadPosition++]);
        ++fPosition;
        fLastCount = 1;
        return *this;
    }
    ClearState();
    Read(&byte, 1);
    return *this;
}

// The argument is ignored, as the byte comes from the output buffer again. A read that ran into
// the end has emptied that buffer, so no step back is possible after it.
void KRZlibStream::PutBack(char)
{
    if (!CanMove(KRFilePermissionRead))
        return;
    if (fReadPosition == 0) {
        SetFail(KRStreamOutOfRange);
        return;
    }
    // The output buffer still holds the byte.
    --fReadPosition;
    --fPosition;
}

// ---- writing

void KRZlibStream::Write(const void* buffer, int32_t count)
{
    if (!CanMove(KRFilePermissionWrite))
        return;
    ClearState();
    if (count <= 0)
        return;
    if (!buffer) {
        SetFail(KRStreamNullBuffer);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    while (count > 0 && !fBroken) {
        // Between calls fFillCount is below fBufferSize, so n is at least 1. With a buffer of
        // 4096, 4000 bytes staged and 200 to write, 96 are copied and compressed and 104 stay
        // staged.
        const int32_t n = Min(fBufferSize - fFillCount, count);
        std::memcpy(Input() + fFillCount, in, static_cast<size_t>(n));
        fFillCount += n;
        fPosition += static_cast<uint32_t>(n);
        in += n;
        count -= n;
        if (fFillCount == fBufferSize)
            CompressStaged(false);
    }
    if (fBroken)
        SetFail(KRStreamNotAllowed);
}

void KRZlibStream::CompressStaged(bool syncFlush)
{
    fZlib->next_in = Input();
    fZlib->avail_in = static_cast<uInt>(fFillCount);
    if (fFillCount > 0)
        Compress(syncFlush, false);
}

// Without a flush, compressed bytes stay in the output buffer until it is full.
void KRZlibStream::Compress(bool syncFlush, bool finish)
{
    if (!CanMove(KRFilePermissionWrite))
        return;
    z_stream& z = *fZlib;
    const int flush = syncFlush ? Z_SYNC_FLUSH : finish ? Z_FINISH : Z_NO_FLUSH;
    // A zero avail_out means the output buffer holds nothing to keep, as after Open or a flush.
    // Otherwise deflate goes on behind the compressed bytes already waiting there.
    if (z.avail_out == 0) {
        z.next_out = Output();
        z.avail_out = static_cast<uInt>(fBufferSize);
    }
    fFillCount = 0; // the staged bytes are zlib's now
    int answer = Z_OK;
    // Room left in the output tells that deflate has taken all the input and, with a flush, put
    // out all it held. Until then each full buffer is written and deflate is called again with the
    // same flush value.
    for (;;) {
        answer = deflate(&z, flush);
        // Z_BUF_ERROR with room left means there was nothing more to do.
        const bool idle = answer == Z_BUF_ERROR && z.avail_in == 0 && z.avail_out > 0;
        if (answer != Z_OK && answer != Z_STREAM_END && !idle) {
            Break(KRErrFailed);
            return;
        }
        if (z.avail_out > 0)
            break;
        if (!WriteOutput(static_cast<uint32_t>(fBufferSize)))
            return;
        z.next_out = Output();
        z.avail_out = static_cast<uInt>(fBufferSize);
    }
    if (finish && answer != Z_STREAM_END) {
        Break(KRErrFailed);
        return;
    }
    if (flush != Z_NO_FLUSH) {
        // Only the used part is written: 4096 less an avail_out of 4000 gives 96 bytes.
        if (!WriteOutput(static_cast<uint32_t>(fBufferSize) - z.avail_out))
            return;
        z.avail_out = 0; // the next call starts on an empty output buffer
    }
    // total_out includes compressed bytes still waiting in the output buffer, so it can run ahead
    // of the file's size.
    fCompressedTotal = static_cast<uint32_t>(z.total_out);
}

bool KRZlibStream::WriteOutput(uint32_t count)
{
    // A flush whose last byte just filled the buffer has nothing left to write.
    if (count == 0)
        return true;
    uint32_t written = 0;
    const KRErr result = fFile->Write(Output(), count, &written);
    if (result != KRNoErr) {
        Break(result);
        return false;
    }
    // A short write counts as lost data even when the file reports no error.
    if (written != count) {
        Break(KRErrFailed);
        return false;
    }
    return true;
}

// ---- positions

int32_t KRZlibStream::Tell() { return static_cast<int32_t>(fPosition) - fSignatureLength; }

void KRZlibStream::Seek(int32_t offset, int32_t origin)
{
    if (origin == 0 && offset == 0) {
        if (!fFile || (fMode != KRFilePermissionRead && fMode != KRFilePermissionWrite))
            return;
        ClearState();
        // Open sets no file position itself, and a reader has to start again at the first
        // compressed byte.
        fFile->SetPosition(0, 0);
        const ITranscoder* transcoder = GetTranscoder();
        const int32_t kind = transcoder ? transcoder->GetEncodingKind() : KRTranscoderMacRoman;
        if (Open(fFile, static_cast<int32_t>(fMode), kind) != KRNoErr)
            return;
        if (fMode == KRFilePermissionRead) {
            // The skipped signature counts in fPosition and Tell subtracts it: after a signature
            // of 3 bytes fPosition is 3 and Tell gives 0.
            if (fSignatureLength > 0)
                Take(nullptr, fSignatureLength);
        } else if (fSignatureLength > 0) {
            WriteSignature();
        }
        return;
    }
    // Compressed data allows no jump, so the bytes are inflated and thrown away. Skipping past the
    // end sets the end bit, as a short read does.
    if (origin == 1 && offset > 0 && fMode == KRFilePermissionRead && CanMove(fMode)) {
        ClearState();
        Take(nullptr, offset);
    }
}

// ---- file references

void KRZlibStream::ReadFileRef(char* path, uint32_t pathSize)
{
    KRReadFileRefRelativeTo(*this, fFile, path, pathSize);
}

void KRZlibStream::WriteFileRef(const char* path) { KRWriteFileRefRelativeTo(*this, fFile, path); }
