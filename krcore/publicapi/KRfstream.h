// The stream over a file, read and written through a window buffer (0 bytes gives
// an unbuffered stream that calls the file for every operation). Positions count
// after an encoding signature at the start of the file. Also the context that
// reopens a file stream later, and a stream that only counts what is written.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRFile.h"
#include "KRiostream.h"

// The window the system asks for.
constexpr int32_t KRFileStreamWindowSize = 32512;
// Permission bit of a stream: a missing file is not created.
constexpr uint32_t KRFilePermissionNoCreate = 64;
// Passed as permission: keep the one the file has.
constexpr uint32_t KRFilePermissionKeep = 32;

class TKRfstream : public TKRiostream {
public:
    TKRfstream();
    // Writes what the window holds, closes the file.
    ~TKRfstream() override;

    int32_t Tell() override;
    void Seek(int32_t offset, int32_t origin) override;
    void Read(void* buffer, int32_t count) override;
    void PutBack(char byte) override;
    void Write(const void* buffer, int32_t count) override;
    // References relative to this stream's own file.
    void ReadFileRef(char* path, uint32_t pathSize) override;
    void WriteFileRef(const char* path) override;
    // A new TKRfstreamContext for the caller.
    TKRiostreamContext* GetContext() override;

    // 0 or the file's error; on failure the failure bit is set and created false.
    virtual KRErr OpenFile(IKRFile* file, int32_t bufferSize, bool* created, int32_t kind);
    virtual KRErr OpenPath(const char* path, int32_t kind, uint32_t permission, int32_t bufferSize,
                           bool* created);

    // Writes what the window holds and answers the first error of a file call the
    // stream made for writing since it was opened (a short write counts as a full
    // disk); 0 when none failed. The stream also fails then.
    KRErr Flush();
    // Flush, then the file is closed and let go: the first error of the two. Nothing
    // is read or written afterwards, and the destructor has nothing left to do.
    KRErr Close();

    // Without the signature.
    uint32_t GetLength() const;
    void SetCreatorAndType(uint32_t creator, uint32_t type);
    // Takes the length from the file and moves the window to its end.
    void RefreshLength();
    void AddToLength(uint32_t count);
    IKRFile* GetFile() const { return fFile.Get(); }
    uint32_t GetBufferSize() const { return fBufferSize; }
    // The bytes the window holds now.
    uint32_t GetBufferedCount() const { return fWindowLength; }

private:
    uint32_t FilePosition() const { return fWindowOffset + fWindowIndex; }
    void FlushWindow();
    void FlushAndAdvance();
    void FillAt(int64_t offset);
    void NextWindow();
    void PrevWindow();
    void LoadWindow(); // fills the buffer from the window offset
    void NoteWritten();
    // Keeps the first failure of a file call made for writing.
    void NoteWriteResult(KRErr result, uint32_t wanted, uint32_t written);

    TKRCountedPtr<IKRFile> fFile;
    uint8_t* fBuffer;
    uint32_t fBufferSize;
    uint32_t fWindowLength;
    uint32_t fWindowIndex;
    uint32_t fWindowOffset;
    uint32_t fFileLength;
    bool fDirty;
    bool fLoaded;
    // The end of what was written into the window: a writer that seeks back inside
    // the window keeps the bytes it wrote beyond the index.
    uint32_t fWrittenEnd;
    KRErr fWriteError;
};

class TKRfstreamFromPath : public TKRfstream {
public:
    TKRfstreamFromPath(const char* path, int32_t kind, uint32_t permission, int32_t bufferSize,
                       bool* created);
};

class TKRfstreamFromFile : public TKRfstream {
public:
    // Unless permission is KRFilePermissionKeep, the file takes it first.
    TKRfstreamFromFile(IKRFile* file, uint32_t permission, int32_t kind, int32_t bufferSize,
                       bool* created);
};

// Remembers a file stream's file, mode, window and position.
class TKRfstreamContext : public TKRiostreamContext {
public:
    TKRfstreamContext(const char* path, uint32_t mode, uint32_t bufferSize, int32_t position);
    ~TKRfstreamContext() override;
    // A new stream at the remembered position; returned also when opening failed
    // (its failure bit tells). The caller owns it.
    TKRiostream* Reopen() override;
    // Selector 1: the file name became value (a C string). Selector 2 with no
    // name: value points to the new 32-bit mode.
    void Notify(const char* name, const void* value, int32_t selector) override;

    const char* GetPath() const { return fPath; }
    uint32_t GetMode() const { return fMode; }

private:
    char* fPath;
    uint32_t fMode;
    uint32_t fBufferSize;
    int32_t fPosition;
};

// File references as the file stream reads and writes them: quoted text relative to
// the base file's path. Shared by every stream that holds a file.
void KRReadFileRefRelativeTo(TKRiostream& stream, IKRFile* base, char* path, uint32_t pathSize);
void KRWriteFileRefRelativeTo(TKRiostream& stream, IKRFile* base, const char* path);

// Stores nothing; counts how far writes reach.
class countstream : public TKRiostream {
public:
    countstream();
    ~countstream() override;

    int32_t Tell() override;
    void Seek(int32_t offset, int32_t origin) override;
    void Read(void* buffer, int32_t count) override;
    void PutBack(char byte) override;
    void Write(const void* buffer, int32_t count) override;
    int32_t GetCount() const { return fExtent; }

private:
    int32_t fExtent;
    int32_t fPosition;
};
