// Compression and decompression of the scene files ('TVSC') of a folder tree: a file
// whose state differs from the one asked for is rewritten whole, as one gzip member or
// as its plain bytes. A file that cannot be read or written is named in the standard
// alert and the walk goes on with the next.
#pragma once

#include <cstdint>

#include "KRFile.h"
#include "KRFileTypeRecord.h"
#include "KRRecursiveFileIterator.h"

// The program's file types that hold the scene type when the registry lacks it.
constexpr int16_t QMSceneFileTypesId = 1000;

class QMSceneCompressor : public TRecursiveFileIterator {
public:
    // The folder ends with the separator. The scene type comes from the registry, else
    // from the 'FTYP' resource 1000 of the current chain.
    QMSceneCompressor(const TKRString& folder, bool compress);

    // False when neither knows the scene type: then there is nothing to walk.
    bool HasSceneType() const { return fFilter != nullptr; }
    void VisitFile(IKRFile* file) override;
    void ProcessFile(IKRFile* file);

private:
    void Compress(IKRFile* file, const TKRString& path);
    void Decompress(IKRFile* file, const TKRString& path);

    TKRFileTypeRecord fSceneType;
    bool fCompress;
};

// The tool-table entry: nothing without the scene type.
void QMRunSceneCompressor(const TKRString& folder, bool compress);
