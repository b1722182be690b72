// A stream that deflates what is written to it into a file it holds and inflates what
// is read from one: gzip members with the gzip flag, a zlib stream without. Everything
// above the bytes (typed and token text, encodings, the signature) is TKRiostream's, so
// any reader or writer of token text works on a compressed file as on a plain one.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRFile.h"
#include "KRiostream.h"

// zlib's stream record; only the implementation needs its layout.
struct z_stream_s;

// Where Open reports a null file.
constexpr const char* KRZlibStreamSourcePath = "krcoreextended/zlibutils/KRZlibStream";
constexpr int32_t KRZlibStreamLineNullFile = 86;

// The modes of Open: KRFilePermissionRead (1) and KRFilePermissionWrite (2).
// A stream is used in one direction between Open and Close.
class KRZlibStream : public TKRiostream {
public:
    // Both buffers get bufferSize bytes (at least 2) at every Open.
    KRZlibStream(bool gzip, int32_t bufferSize);
    ~KRZlibStream() override;

    // Uncompressed bytes handed out (reading) or taken (writing) since Open, less the
    // signature.
    int32_t Tell() override;
    // Origin 0 with offset 0 starts the data afresh behind the signature (a writer's
    // file is emptied); origin 1 with a positive offset skips that many bytes of a
    // reader. Nothing else moves.
    void Seek(int32_t offset, int32_t origin) override;
    // A short read sets the end bit and stores a zero byte behind the last byte
    // delivered; damaged or cut data sets the failure bit too.
    void Read(void* buffer, int32_t count) override;
    // The end bit only when no byte is left: a zero byte is data.
    TKRiostream& GetByte(char& byte) override;
    // One step back inside what was read since the last refill; at its start the
    // failure bit is set and nothing moves.
    void PutBack(char byte) override;
    void Write(const void* buffer, int32_t count) override;
    // References relative to the held file, as the file stream's.
    void ReadFileRef(char* path, uint32_t pathSize) override;
    void WriteFileRef(const char* path) override;

    // Binds the stream to the file for reading or writing (a missing file is made, an
    // existing one emptied). 0 or the error, which also sets the failure bit. A null
    // file raises KRErrBadParameter. A file held before and not given again is closed
    // first, so what was written to it is whole.
    KRErr Open(IKRFile* file, int32_t mode, int32_t kind);
    // Open on a new file object for the path.
    KRErr OpenFile(const char* path, int32_t mode, int32_t kind);
    // Before the first read: true when the file's first two bytes are the gzip magic,
    // or, with the gzip flag clear, when there are two bytes at all. The file position
    // is put back.
    bool IsGzip();
    // Finishes the compressed data (a writer's trailer) and closes the file. Afterwards
    // the failure bit tells whether the data reached the file whole.
    void Close();

    // Compressed bytes consumed or produced as of the last buffer exchange.
    uint32_t GetCompressedTotal() const { return fCompressedTotal; }

private:
    bool CanMove(uint32_t mode);
    // Copies (out not null) or skips up to count bytes of data; the number taken.
    int32_t Take(uint8_t* out, int32_t count);
    void FillBuffer();
    bool ReadInput(uint32_t keep);
    bool StartNextMember();
    void Compress(bool syncFlush, bool finish);
    void CompressStaged(bool syncFlush);
    bool WriteOutput(uint32_t count);
    int InitInflate();
    int InitDeflate();
    void EndZlib();
    // Data was lost: the failure is kept until the next Open.
    void Break(int32_t reason);
    uint8_t* Input() const { return fInput.GetStorage(); }
    uint8_t* Output() const { return fOutput.GetStorage(); }

    TKRCountedPtr<IKRFile> fFile;
    uint32_t fFileSize = 0;
    z_stream_s* fZlib;
    bool fInitialised = false;
    bool fGzip;
    int32_t fBufferSize;
    uint32_t fCompressedTotal = 0;
    TKRArray<uint8_t> fInput;
    TKRArray<uint8_t> fOutput;
    int32_t fFillCount = 0;
    int32_t fReadPosition = 0;

    uint32_t fPosition = 0;     // uncompressed bytes since Open
    uint32_t fEarlierInput = 0; // compressed bytes of the members read before this one
    bool fFileDone = false;     // the file gave its last byte
    bool fAnyInput = false;     // the file gave a byte at all
    bool fMemberEnded = false;  // a gzip member ended; another may follow
    bool fDataEnded = false;    // the compressed data ended whole
    bool fBroken = false;
};
