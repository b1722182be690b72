/*
 * Forwards a component's file operations to one owned TKRfstream, which is null until Open makes
 * it and is replaced by each later Open that succeeds. Apart from Open, the operations that answer
 * a code test that pointer first, then their arguments, and only then call the stream. What came
 * of the stream call is not passed back: KRNoErr means the request was handed over, so a caller
 * learns of a failed open, read or write by asking HasFailed, IsGood or IsAtEnd afterwards.
 */
#include "sharedimplementation/ShFileStream.h"

#include "KRException.h"
#include "KRFile.h"
#include "KRTranscoder.h"
#include "KRUnknownInterface.h"
#include "KRfstream.h"
#include "componentserver/ComponentInterfaces.h"

namespace {

bool IsAccess(int32_t access)
{
    // Accepts the range 1 to 3, so 0 (no access) and 4 (a further bit) are both refused.
    return access >= static_cast<int32_t>(KRFilePermissionRead) &&
           access <= static_cast<int32_t>(KRFilePermissionRead | KRFilePermissionWrite);
}

} // namespace

ShFileStream::ShFileStream() : fStream(nullptr) {}

ShFileStream::~ShFileStream()
{
    delete fStream;
    fStream = nullptr;
}

void ShMakeFileStream(TKRCountedPtr<IShFileStream>& out)
{
    TKRCountedPtrOut<IShFileStream> cell(&out);
    cell.AdoptNew(new ShFileStream);
}

KRErr ShFileStream::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IShFileStream)
        return KRAnswerInterface<IShFileStream>(slot, this);
    // IKRUnknown is a base on both sides of the class; the cast names one side, so each request
    // for it gets the same pointer.
    if (id == IID_IUnknown)
        return KRAnswerInterface<IKRUnknown>(slot, static_cast<TKRCountedObject*>(this));
    return KRRefuseInterface(slot);
}

uint32_t ShFileStream::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t ShFileStream::Release() { return TKRCountedObject::Release(); }

KRErr ShFileStream::Open(const char* path, int32_t access)
{
    // Only the three accesses: other permission bits are the program's own.
    if (!path || !IsAccess(access))
        return KRErrInvalidArgument;
    TKRfstream* stream = nullptr;
    try {
        // The new stream is built before the old one is deleted, so either error answer leaves the
        // present stream in place.
        stream = new TKRfstreamFromPath(path, KRTranscoderUTF8, static_cast<uint32_t>(access),
                                        ShFileStreamBufferSize, nullptr);
    } catch (const TKRException&) {
        return KRErrOutOfMemory;
    }
    // A file that did not open shows in the stream's state, not here.
    delete fStream;
    fStream = stream;
    return KRNoErr;
}

int32_t ShFileStream::Tell() { return fStream ? fStream->Tell() : 0; }

KRErr ShFileStream::Seek(int32_t offset, int16_t origin)
{
    if (!fStream)
        return KRErrOutOfMemory;
    fStream->Seek(offset, origin);
    return KRNoErr;
}

KRErr ShFileStream::Read(void* buffer, int32_t count)
{
    if (!fStream)
        return KRErrOutOfMemory;
    // A null buffer passes with a count of 0; a count of -1 is refused whatever the buffer.
    if (count < 0 || (count > 0 && !buffer))
        return KRErrInvalidArgument;
    fStream->Read(buffer, count);
    return KRNoErr;
}

KRErr ShFileStream::Write(const void* buffer, int32_t count)
{
    if (!fStream)
        return KRErrOutOfMemory;
    if (count < 0 || (count > 0 && !buffer))
        return KRErrInvalidArgument;
    fStream->Write(buffer, count);
    return KRNoErr;
}

KRErr ShFileStream::Advance(int32_t count)
{
    if (!fStream)
        return KRErrOutOfMemory;
    // Checked before the cast below, which would turn -1 into 4294967295.
    if (count < 0)
        return KRErrInvalidArgument;
    fStream->AddToLength(static_cast<uint32_t>(count));
    return KRNoErr;
}

KRErr ShFileStream::GetByte(char* byte)
{
    if (!fStream)
        return KRErrOutOfMemory;
    if (!byte)
        return KRErrInvalidArgument;
    fStream->GetByte(*byte);
    return KRNoErr;
}

KRErr ShFileStream::ReadUntil(char* buffer, int32_t size, char delimiter)
{
    if (!fStream)
        return KRErrOutOfMemory;
    // The stream's read stores count bytes and a zero: one less than the caller has.
    if (!buffer || size < 1)
        return KRErrInvalidArgument;
    // With size 10 at most 9 bytes are asked for; size 1 leaves room for the zero alone. The
    // delimiter is still unread afterwards, so a loop must consume it, for instance with GetByte,
    // to get past it.
    fStream->Get(buffer, size - 1, delimiter);
    return KRNoErr;
}

KRErr ShFileStream::ReadLine(char* buffer, int32_t size)
{
    if (!fStream)
        return KRErrOutOfMemory;
    if (!buffer || size < 1)
        return KRErrInvalidArgument;
    fStream->GetLine(buffer, size - 1, '\n');
    return KRNoErr;
}

KRErr ShFileStream::ReadLong(int32_t* value)
{
    if (!fStream)
        return KRErrOutOfMemory;
    if (!value)
        return KRErrInvalidArgument;
    fStream->ReadLong(*value);
    return KRNoErr;
}

KRErr ShFileStream::ReadDouble(double* value)
{
    if (!fStream)
        return KRErrOutOfMemory;
    if (!value)
        return KRErrInvalidArgument;
    fStream->ReadDouble(*value);
    return KRNoErr;
}

KRErr ShFileStream::WriteByte(uint8_t byte)
{
    if (!fStream)
        return KRErrOutOfMemory;
    fStream->Write(&byte, 1);
    return KRNoErr;
}

KRErr ShFileStream::WriteWord(uint16_t value)
{
    if (!fStream)
        return KRErrOutOfMemory;
    fStream->WriteUShort(value);
    return KRNoErr;
}

KRErr ShFileStream::WriteWordLine(uint16_t value)
{
    // The answer can be dropped: WriteWord fails only without a stream, and WriteLineEnd then
    // gives the same code.
    WriteWord(value);
    return WriteLineEnd();
}

KRErr ShFileStream::WriteLineEnd()
{
    if (!fStream)
        return KRErrOutOfMemory;
    fStream->ApplyOutputManipulator(KRStreamEndLine);
    return KRNoErr;
}

KRErr ShFileStream::WriteLong(int32_t value)
{
    if (!fStream)
        return KRErrOutOfMemory;
    fStream->WriteLong(value);
    return KRNoErr;
}

KRErr ShFileStream::WriteDouble(double value)
{
    if (!fStream)
        return KRErrOutOfMemory;
    fStream->WriteDouble(value);
    return KRNoErr;
}

KRErr ShFileStream::PutBack(char byte)
{
    if (!fStream)
        return KRErrOutOfMemory;
    fStream->PutBack(byte);
    return KRNoErr;
}

// Any nonzero state counts as not good, whichever condition set it.
bool ShFileStream::IsGood() { return fStream && fStream->GetState() == 0; }

// A missing stream counts as failed and, below, as at its end, so a read loop testing either one
// stops.
bool ShFileStream::HasFailed() { return !fStream || fStream->Failed(); }

bool ShFileStream::IsAtEnd() { return !fStream || fStream->AtEnd(); }

KRErr ShFileStream::SetFileOption(uint32_t creator, uint32_t type)
{
    if (!fStream)
        return KRErrOutOfMemory;
    fStream->SetCreatorAndType(creator, type);
    return KRNoErr;
}

int32_t ShFileStream::GetBufferedCount()
{
    return fStream ? static_cast<int32_t>(fStream->GetBufferedCount()) : 0;
}
