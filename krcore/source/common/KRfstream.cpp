// The file stream and its window. The window holds the file bytes from the
// window offset on; the stream position is window offset + window index.
#include "KRfstream.h"

#include <cstring>
#include <new>
#include <string>

#include "KRFixedString.h"
#include "KRMemMgr.h"

namespace {

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }
uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }

// Bytes of the file from offset on, none when the offset is at or past its end.
uint32_t Remaining(uint32_t length, uint32_t offset)
{
    // Tested first because the subtraction is unsigned: length 10 less offset 12 would wrap to a
    // huge count.
    return offset < length ? length - offset : 0;
}

std::string PathOf(IKRFile* file)
{
    TKRDynamicString path;
    if (file)
        file->GetPathName(path);
    return std::string(path.GetCString(), path.GetByteLength());
}

} // namespace

// ---- construction and opening

TKRfstream::TKRfstream()
    : fBuffer(nullptr), fBufferSize(0), fWindowLength(0), fWindowIndex(0), fWindowOffset(0),
      fFileLength(0), fDirty(false), fLoaded(false), fWrittenEnd(0), fWriteError(KRNoErr)
{
}

// Errors of this last flush are lost, so whoever needs to know them must call Close first. Close
// sets the mode to 0 and drops the file, which leaves nothing to flush or close here.
TKRfstream::~TKRfstream()
{
    if (fMode & KRFilePermissionWrite)
        FlushWindow();
    if (fFile)
        fFile->Close();
    KRFree(fBuffer);
    fBuffer = nullptr;
    fFile = nullptr;
}

// Runs as a chain in which each step needs the former one to have succeeded. A failure at any
// point after the null check ends in one place, which clears the created flag and marks the stream
// failed.
KRErr TKRfstream::OpenFile(IKRFile* file, int32_t bufferSize, bool* created, int32_t kind)
{
    if (created)
        *created = false;
    if (!file) {
        SetFail(KRStreamNullBuffer);
        return KRErrBadParameter;
    }
    // The first open adopts the file object and sets the transcoder. A later open keeps both and
    // has the held object take over from the given file.
    if (!fFile) {
        SetTranscoder(kind);
        fFile = file;
    }
    KRErr result = fFile->SetFromFile(file);
    if (result == KRNoErr) {
        // The mode is read from the file object, so a wanted permission must be set on it before
        // this call, as OpenPath does.
        uint32_t permission = 0;
        fFile->GetPermission(permission);
        fMode = permission;
        fFileLength = 0;
        fDirty = fLoaded = false;
        fWrittenEnd = 0;
        fWriteError = KRNoErr;
        // A missing file is the one error that leads to creation, and then just with write
        // permission and without the no-create bit.
        result = fFile->Exists() ? fFile->Open() : KRErrFileNotFound;
        if (result == KRErrFileNotFound && (fMode & KRFilePermissionWrite) &&
            !(fMode & KRFilePermissionNoCreate)) {
            result = fFile->Create();
            if (result == KRNoErr) {
                if (created)
                    *created = true;
                result = fFile->Open();
            }
        }
    }
    if (result == KRNoErr) {
        // Read permission takes precedence: a file opened for both reading and writing keeps its
        // content.
        if (fMode & KRFilePermissionRead)
            result = fFile->GetSize(fFileLength);
        else if (fMode & KRFilePermissionWrite)
            result = fFile->SetLength(0); // a file opened to be written is emptied
    }
    if (result == KRNoErr) {
        KRFree(fBuffer);
        fBuffer = nullptr;
        fBufferSize = fWindowLength = fWindowIndex = fWindowOffset = 0;
        // A size below 1 leaves fBuffer null, and reads and writes then go straight to the file.
        if (bufferSize >= 1) {
            uint32_t size = static_cast<uint32_t>(bufferSize);
            // Halves the request until an allocation succeeds: 8192, 4096, 2048 and so on.
            // Reaching 0 means out of memory. The size obtained is the one kept.
            while (size > 0 && !fBuffer) {
                try {
                    fBuffer = static_cast<uint8_t*>(KRAllocate(size));
                } catch (...) {
                    fBuffer = nullptr;
                }
                if (!fBuffer)
                    size /= 2;
            }
            if (!fBuffer)
                result = KRErrOutOfMemory;
            else {
                fBufferSize = size;
                // The window has a length here but no bytes yet. fLoaded is still false, which
                // makes the first Read or Write fill it.
                fWindowLength = Min(fBufferSize, fFileLength);
            }
        }
    }
    if (result != KRNoErr) {
        if (created)
            *created = false;
        SetFail(KRStreamNotAllowed);
    }
    return result;
}

// Errors before OpenFile is reached are marked here; OpenFile marks its own. The created flag is
// cleared at the start for the same reason.
KRErr TKRfstream::OpenPath(const char* path, int32_t kind, uint32_t permission, int32_t bufferSize,
                           bool* created)
{
    SetTranscoder(kind);
    if (created)
        *created = false;
    TKRCountedPtr<IKRFile> file;
    KRErr result = KRNoErr;
    try {
        KRNewFile(&file);
    } catch (...) {
        result = KRErrOutOfMemory;
    }
    if (result == KRNoErr)
        result = file->SetFullPathName(path ? path : "", false);
    if (result == KRNoErr)
        result = file->SetPermission(permission);
    if (result == KRNoErr)
        result = OpenFile(file, bufferSize, created, kind);
    else
        SetFail(KRStreamNotAllowed);
    return result;
}

TKRfstreamFromPath::TKRfstreamFromPath(const char* path, int32_t kind, uint32_t permission,
                                       int32_t bufferSize, bool* created)
{
    OpenPath(path, kind, permission, bufferSize, created);
}

TKRfstreamFromFile::TKRfstreamFromFile(IKRFile* file, uint32_t permission, int32_t kind,
                                       int32_t bufferSize, bool* created)
{
    if (created)
        *created = false;
    // With KRFilePermissionKeep the file's own permission stands. A null file passes through to
    // OpenFile, which reports it.
    if (file && permission != KRFilePermissionKeep) {
        KRErr result = file->SetPermission(permission);
        if (result != KRNoErr) {
            SetFail(KRStreamNotAllowed);
            return;
        }
    }
    OpenFile(file, bufferSize, created, kind);
}

// ---- the window

void TKRfstream::FlushWindow()
{
    // Only bytes that were written go back: a window never filled from the file
    // holds nothing the file should get.
    if (!fBuffer || !(fMode & KRFilePermissionWrite) || !fFile || !fDirty)
        return;
    // Writing starts at the front of the window, not at the first changed byte, so the bytes
    // before a change must already be valid. The larger end counts: after writing 10 bytes and
    // seeking back to 4, all 10 still go out. The dirty flag stays set, so another flush writes
    // them again at the same place.
    uint32_t end = Max(fWindowIndex, fWrittenEnd);
    if (end == 0)
        return;
    // Reading the window moved the file's own position, so it is set back to the window start
    // before writing.
    NoteWriteResult(fFile->SetPosition(static_cast<int32_t>(fWindowOffset), 0), 0, 0);
    // The count is read after the call: arguments have no order of evaluation.
    uint32_t written = 0;
    const KRErr result = fFile->Write(fBuffer, end, &written);
    NoteWriteResult(result, end, written);
}

void TKRfstream::NoteWriteResult(KRErr result, uint32_t wanted, uint32_t written)
{
    // The first error is kept until the next OpenFile, so later successes cannot hide it. A short
    // count without an error, say 100 of 512, is noted as a full disk.
    if (fWriteError != KRNoErr)
        return;
    if (result != KRNoErr)
        fWriteError = result;
    else if (written < wanted)
        fWriteError = KRErrDiskFull;
}

// Returns the remembered error, which may come from a much earlier write and not from this flush.
KRErr TKRfstream::Flush()
{
    FlushWindow();
    if (fWriteError != KRNoErr)
        SetFail(KRStreamNotAllowed);
    return fWriteError;
}

// Goes on to close the file and free the buffer even if the flush failed; the flush error is then
// the one returned. With the mode at 0, later reads and writes are refused.
KRErr TKRfstream::Close()
{
    KRErr result = Flush();
    if (fFile) {
        const KRErr closed = fFile->Close();
        if (result == KRNoErr)
            result = closed;
    }
    fFile = nullptr;
    KRFree(fBuffer);
    fBuffer = nullptr;
    fBufferSize = fWindowLength = fWindowIndex = fWindowOffset = 0;
    fDirty = false;
    fWrittenEnd = 0;
    fMode = 0;
    return result;
}

// Leaves an empty window just behind the bytes the old one held, wherever the index stood. Callers
// that need another position must save or set it themselves.
void TKRfstream::FlushAndAdvance()
{
    FlushWindow();
    fWindowOffset += fWindowLength;
    fWindowLength = fWindowIndex = 0;
    fDirty = false;
    fWrittenEnd = 0;
}

// The offset and the wanted length must be set before the call. Afterwards the length is what the
// file really gave, so a short read shrinks the window.
void TKRfstream::LoadWindow()
{
    uint32_t got = 0;
    if (fWindowLength > 0) {
        fFile->SetPosition(static_cast<int32_t>(fWindowOffset), 0);
        fFile->Read(fBuffer, fWindowLength, &got);
    }
    fWindowLength = Min(got, fWindowLength);
}

// Takes 64 bits so that targets computed by Seek can be checked before they are narrowed; the file
// takes positions as int32_t. Written bytes go out first, since the buffer is about to be
// overwritten.
void TKRfstream::FillAt(int64_t offset)
{
    if (fDirty)
        FlushAndAdvance();
    if (offset < 0 || offset > 0x7FFFFFFF) {
        SetFail(KRStreamOutOfRange);
        return;
    }
    if (!fFile || !fBuffer)
        return;
    uint32_t at = static_cast<uint32_t>(offset);
    if (fFile->SetPosition(static_cast<int32_t>(at), 0) != KRNoErr) {
        SetEnd();
        return;
    }
    fWindowOffset = at;
    // In a file of 100 bytes with a buffer of 64, offset 64 gives a window of 36. At the end of
    // the file it is empty, ready for appending.
    fWindowLength = Min(fBufferSize, Remaining(fFileLength, at));
    LoadWindow();
    fWindowIndex = 0;
    fWrittenEnd = 0;
    fLoaded = true;
}

void TKRfstream::NextWindow()
{
    if (fDirty)
        FlushAndAdvance();
    // After a flush the length is already 0, so the window is not moved on twice.
    fWindowOffset += fWindowLength;
    fWindowLength = Min(fBufferSize, Remaining(fFileLength, fWindowOffset));
    fWindowIndex = 0;
    fWrittenEnd = 0;
    if (fWindowLength == 0) {
        SetFail(KRStreamPastLastWindow);
        return;
    }
    LoadWindow();
    fLoaded = true;
    // The file gave less than it should have: stop here rather than ask again.
    if (fWindowLength == 0)
        SetEnd();
}

void TKRfstream::PrevWindow()
{
    // Saved because FlushAndAdvance moves the offset. PutBack calls this with the index at 0 and
    // the offset above 0, and the new index must land on the byte just before the old offset. With
    // a buffer of 64, offset 100 gives window 36 and index 63, position 99; offset 40 gives window
    // 0 and index 39.
    uint32_t oldOffset = fWindowOffset;
    if (fDirty)
        FlushAndAdvance();
    if (oldOffset < fBufferSize) {
        fWindowOffset = 0;
        fWindowLength = Min(fFileLength, fBufferSize);
        fWindowIndex = oldOffset - 1;
    } else {
        fWindowOffset = oldOffset - fBufferSize;
        fWindowLength = fBufferSize;
        fWindowIndex = fBufferSize - 1;
    }
    fWrittenEnd = 0;
    LoadWindow();
    fLoaded = true;
}

// ---- positions

int32_t TKRfstream::Tell()
{
    // Without a buffer the file itself knows the position. Either way the signature at the front
    // is not counted: with a signature length of 3, file position 13 is reported as 10.
    if (!fBuffer) {
        uint32_t position = 0;
        if (fFile)
            fFile->GetPosition(position);
        return static_cast<int32_t>(position) - fSignatureLength;
    }
    return static_cast<int32_t>(FilePosition()) - fSignatureLength;
}

void TKRfstream::Seek(int32_t offset, int32_t origin)
{
    ClearState();
    // Works in file positions, signature included, so the part that Tell leaves out is added
    // again. An origin other than 0 or 1 counts back from the end: offset 10 in a file of 100
    // bytes goes to 90.
    int64_t current = fBuffer ? FilePosition() : static_cast<int64_t>(Tell()) + fSignatureLength;
    int64_t target;
    if (origin == 0)
        target = static_cast<int64_t>(offset) + fSignatureLength;
    else if (origin == 1)
        target = current + offset;
    else
        target = static_cast<int64_t>(fFileLength) - offset;
    if (!fBuffer) {
        if (!fFile)
            return;
        if (target < 0 || target > 0x7FFFFFFF) {
            SetFail(KRStreamOutOfRange);
            return;
        }
        fFile->SetPosition(static_cast<int32_t>(target), 0);
        if (target == fFileLength)
            SetEnd();
        return;
    }
    if (target > fFileLength)
        SetEnd();
    // A target inside the window just moves the index, and written bytes may stay unflushed. An
    // index equal to the length is accepted too; the next read then moves on to the following
    // window. Anything else, the window start included, is filled anew.
    int64_t index = target - fWindowOffset;
    if (index > 0 && index <= fWindowLength)
        fWindowIndex = static_cast<uint32_t>(index);
    else
        FillAt(target);
}

uint32_t TKRfstream::GetLength() const { return fFileLength - fSignatureLength; }

void TKRfstream::RefreshLength()
{
    if (!fFile)
        return;
    // What the window still holds goes first, or it would be lost.
    FlushWindow();
    // The size is asked for after the flush, so that it counts the bytes just written. The
    // position ends up at the end of the file, with an empty window.
    fFile->GetSize(fFileLength);
    fDirty = false;
    fWrittenEnd = 0;
    fWindowOffset = fFileLength;
    fWindowLength = fWindowIndex = 0;
}

void TKRfstream::AddToLength(uint32_t count) { fFileLength += count; }

void TKRfstream::SetCreatorAndType(uint32_t creator, uint32_t type)
{
    if (!fFile)
        return;
    // Read first, so that the other fields of the info are handed back as they were.
    TKRFileInfo info;
    fFile->ReadInfo(info);
    info.creator = creator;
    info.type = type;
    fFile->SetInfo(info);
}

// ---- bytes

void TKRfstream::Read(void* buffer, int32_t count)
{
    if (!(fMode & KRFilePermissionRead)) {
        SetFail(KRStreamNotAllowed);
        return;
    }
    ClearState();
    fLastCount = 0;
    if (count <= 0 || !fFile)
        return;
    if (!buffer) {
        SetFail(KRStreamNullBuffer);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (!fBuffer) {
        uint32_t got = 0;
        KRErr result = fFile->Read(out, static_cast<uint32_t>(count), &got);
        fLastCount = static_cast<int32_t>(got);
        if (result == KRErrEndOfFile)
            SetEnd();
        else if (result != KRNoErr)
            SetFail(KRStreamNotAllowed);
        return;
    }
    if (!fLoaded)
        FillAt(FilePosition());
    uint32_t remaining = static_cast<uint32_t>(count);
    // The request is cut to what the file still holds, so the loop does not run into the failure
    // NextWindow sets at the end. Asking for 50 bytes with 20 left copies 20 and sets the end
    // state; asking for exactly 20 does not set it.
    uint32_t available = Remaining(fFileLength, FilePosition());
    bool cut = remaining > available;
    if (cut)
        remaining = available;
    uint32_t copied = 0;
    // Also stops when NextWindow gets no bytes and changes the state. fLastCount then tells how
    // much was really copied.
    while (remaining > 0 && IsClear()) {
        uint32_t inWindow = Remaining(fWindowLength, fWindowIndex);
        if (inWindow == 0) {
            NextWindow();
            continue;
        }
        uint32_t n = Min(inWindow, remaining);
        std::memcpy(out + copied, fBuffer + fWindowIndex, n);
        fWindowIndex += n;
        copied += n;
        remaining -= n;
    }
    // Set after the loop, which runs just as long as the state is clear.
    if (cut)
        SetEnd();
    fLastCount = static_cast<int32_t>(copied);
}

void TKRfstream::PutBack(char byte)
{
    if (!(fMode & KRFilePermissionRead)) {
        SetFail(KRStreamNotAllowed);
        return;
    }
    if (!fFile)
        return;
    if (!fBuffer) {
        // Without a buffer the position steps back one byte and the given byte is not used.
        fFile->SetPosition(-1, 1);
        return;
    }
    if (fWindowIndex == 0) {
        if (fWindowOffset == 0) {
            SetFail(KRStreamOutOfRange);
            return;
        }
        PrevWindow();
    } else {
        --fWindowIndex;
    }
    // Changes the window but does not mark it dirty, so putting a byte back does not cause a write
    // by itself.
    fBuffer[fWindowIndex] = static_cast<uint8_t>(byte);
}

void TKRfstream::NoteWritten()
{
    // Writing past the held bytes lengthens the window. The written end is kept apart from the
    // index, because a seek may move the index back before the flush.
    fWindowLength = Max(fWindowLength, fWindowIndex);
    fWrittenEnd = Max(fWrittenEnd, fWindowIndex);
    fDirty = true;
}

void TKRfstream::Write(const void* buffer, int32_t count)
{
    if (!(fMode & KRFilePermissionWrite)) {
        SetFail(KRStreamNotAllowed);
        return;
    }
    ClearState();
    if (count <= 0 || !fFile)
        return;
    if (!buffer) {
        SetFail(KRStreamNullBuffer);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    if (!fBuffer) {
        uint32_t written = 0;
        const KRErr result = fFile->Write(in, static_cast<uint32_t>(count), &written);
        // A failed write is noted but does not change the stream state here; Flush or Close
        // reports it.
        NoteWriteResult(result, static_cast<uint32_t>(count), written);
        uint32_t position = 0;
        if (fFile->GetPosition(position) == KRNoErr)
            fFileLength = Max(fFileLength, position);
        return;
    }
    // File bytes the window stands for but does not hold yet must come in first, or
    // a flush would write the unfilled buffer over them.
    if (!fLoaded && fWindowLength > 0)
        FillAt(FilePosition());
    fLoaded = true;
    uint32_t remaining = static_cast<uint32_t>(count);
    // Fills the window, sends it out and goes on in a fresh one. With a buffer of 64, index 60 and
    // 10 bytes, 4 complete the old window and 6 start the next. Data that fits exactly stays in
    // the window until a later write or flush.
    while (fBufferSize < fWindowIndex + remaining) {
        uint32_t room = fBufferSize - fWindowIndex;
        std::memcpy(fBuffer + fWindowIndex, in, room);
        in += room;
        remaining -= room;
        fWindowIndex += room;
        NoteWritten();
        FlushAndAdvance(); // the fresh window holds only what is written into it
    }
    std::memcpy(fBuffer + fWindowIndex, in, remaining);
    fWindowIndex += remaining;
    NoteWritten();
    // Overwriting inside the file leaves its length alone; just a write past the old end raises
    // it.
    fFileLength = Max(fFileLength, FilePosition());
}

// ---- file references

void KRWriteFileRefRelativeTo(TKRiostream& stream, IKRFile* base, const char* path)
{
    std::string relative;
    // A null base counts as an empty base path. On failure the stream is marked failed and no
    // reference is written.
    if (KRMakeRelativePath(path ? path : "", relative, PathOf(base)) != KRNoErr) {
        stream.SetFail(KRStreamOutOfRange);
        return;
    }
    TKRString255 reference;
    if (stream.GetTranscoder())
        reference.SetEncodedText(relative.c_str(), stream.GetTranscoder());
    else
        reference.SetCString(relative.c_str());
    stream.WriteEscapedText(reference);
}

void KRReadFileRefRelativeTo(TKRiostream& stream, IKRFile* base, char* path, uint32_t pathSize)
{
    TKRString255 reference;
    // Read before the caller's buffer is looked at, so the stream moves past the reference even
    // when there is no room for the path. A reference that cannot be resolved gives an empty path
    // and a failed stream.
    stream.ReadQuotedText(reference);
    std::string resolved;
    std::string ref(reference.GetCString(), reference.GetByteLength());
    if (KRResolveRelativePath(ref, resolved, PathOf(base)) != KRNoErr) {
        stream.SetFail(KRStreamOutOfRange);
        resolved.clear();
    }
    if (!path || pathSize == 0)
        return;
    TKRDynamicString out(resolved.c_str());
    out.CopyToCString(path, pathSize);
}

void TKRfstream::WriteFileRef(const char* path) { KRWriteFileRefRelativeTo(*this, fFile, path); }

void TKRfstream::ReadFileRef(char* path, uint32_t pathSize)
{
    KRReadFileRefRelativeTo(*this, fFile, path, pathSize);
}

TKRiostreamContext* TKRfstream::GetContext()
{
    // Notes what Reopen needs: path, mode, buffer size and position. The new context belongs to
    // the caller.
    std::string path = PathOf(fFile);
    return new TKRfstreamContext(path.c_str(), fMode, fBufferSize, Tell());
}

// ---- the context

TKRfstreamContext::TKRfstreamContext(const char* path, uint32_t mode, uint32_t bufferSize,
                                     int32_t position)
    : fPath(nullptr), fMode(mode), fBufferSize(bufferSize), fPosition(position)
{
    const char* text = path ? path : "";
    std::size_t n = std::strlen(text);
    // The context keeps its own copy, closing zero included, because GetContext passes the text of
    // a local string.
    fPath = static_cast<char*>(KRAllocate(n + 1));
    std::memcpy(fPath, text, n + 1);
}

TKRfstreamContext::~TKRfstreamContext() { KRFree(fPath); }

TKRiostream* TKRfstreamContext::Reopen()
{
    // The transcoder is fixed here and not taken from the stream that made the context. The saved
    // position came from Tell, so a seek from the start puts the signature back in. The caller
    // gets the stream even if opening failed.
    TKRfstream* stream = new TKRfstreamFromPath(fPath, KRTranscoderMacRoman, fMode,
                                                static_cast<int32_t>(fBufferSize), nullptr);
    // A seek clears the state: a stream that could not open must keep telling so.
    if (!stream->Failed())
        stream->Seek(fPosition, 0);
    return stream;
}

void TKRfstreamContext::Notify(const char* name, const void* value, int32_t selector)
{
    if (selector == 1 && name && value) {
        // The paths agree up to the end of the shorter one.
        std::size_t i = 0;
        while (fPath[i] && name[i] && fPath[i] == name[i])
            ++i;
        if (fPath[i] && name[i])
            return;
        const char* text = static_cast<const char*>(value);
        std::size_t n = std::strlen(text);
        // Copied before the old path is freed, so a value that points into the old path still
        // works and a throwing allocation leaves the path intact.
        char* copy = static_cast<char*>(KRAllocate(n + 1));
        std::memcpy(copy, text, n + 1);
        KRFree(fPath);
        fPath = copy;
    } else if (selector == 2 && !name && value) {
        // Here value must point to at least as many bytes as fMode has; they are copied raw,
        // whatever their alignment.
        std::memcpy(&fMode, value, sizeof fMode);
    }
}

// ---- the counting stream

countstream::countstream() : fExtent(0), fPosition(0) {}

countstream::~countstream() = default;

int32_t countstream::Tell() { return fPosition; }

void countstream::Seek(int32_t offset, int32_t origin)
{
    ClearState();
    if (origin == 0)
        fPosition = offset;
    else if (origin == 1)
        fPosition += offset;
    else
        fPosition = fExtent - offset;
    // Seeking past the extent enlarges it: from extent 100, a seek to 120 makes it 120 and sets
    // the end state.
    if (fPosition > fExtent) {
        fExtent = fPosition;
        SetEnd();
    }
}

// No bytes are kept, so there is nothing to read or put back.
void countstream::Read(void*, int32_t) { SetFail(KRStreamNotAllowed); }

void countstream::PutBack(char) { SetFail(KRStreamNotAllowed); }

void countstream::Write(const void*, int32_t count)
{
    // Just counts, without touching the data, so running the same writes through this stream tells
    // how much room they need. Rewriting inside the extent adds nothing: at position 40 of 100, 20
    // bytes move to 60 and the extent stays 100.
    if (count > 0)
        fPosition += count;
    if (fPosition > fExtent)
        fExtent = fPosition;
}
