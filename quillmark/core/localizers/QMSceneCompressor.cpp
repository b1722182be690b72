/*
 * Walks a folder tree and rewrites each scene file whose gzip state differs from the one asked
 * for. The constructor settles the file type the walk filters on, and the entry function runs the
 * walk only when one was found. For each file a probe tells the present state, then one of two
 * paths loads the whole content into memory before any replacement starts.
 */
#include "core/localizers/QMSceneCompressor.h"

#include <vector>

#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRTranscoder.h"
#include "KRZlibStream.h"
#include "KRfstream.h"
#include "core/KFCode.h"
#include "core/localizers/QMReplaceFileContents.h"

namespace {

constexpr uint32_t kSceneType = KFCode("TVSC");

// The file's bytes as they stand; false when they could not all be read.
bool ReadPlain(IKRFile* file, std::vector<uint8_t>& bytes)
{
    TKRfstreamFromFile stream(file, KRFilePermissionRead, KRTranscoderMacRoman,
                              KRFileStreamWindowSize, nullptr);
    if (stream.Failed())
        return false;
    bytes.resize(stream.GetLength());
    if (bytes.empty())
        return true;
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    // A short count is a failure even without an error: the vector was filled with zeros to full
    // length, and they would be written as content.
    return !stream.Failed() && stream.GetLastCount() == static_cast<int32_t>(bytes.size());
}

// The uncompressed bytes; false when the data could not be read whole.
bool ReadGzip(IKRFile* file, std::vector<uint8_t>& bytes)
{
    KRZlibStream stream(true, QMGzipBufferSize);
    if (stream.Open(file, KRFilePermissionRead, KRTranscoderMacRoman) != KRNoErr || stream.Failed())
        return false;
    // A short read stores a zero byte behind what it delivered: one byte of room.
    constexpr int32_t kChunk = 4096;
    uint8_t chunk[kChunk + 1];
    for (;;) {
        stream.Read(chunk, kChunk);
        if (stream.Failed())
            return false;
        // Only the delivered count is appended, which keeps the extra zero byte out: a last chunk
        // of 100 bytes adds 100.
        bytes.insert(bytes.end(), chunk, chunk + stream.GetLastCount());
        if (stream.AtEnd())
            break;
    }
    // Closed before the last check, so that an error showing up on closing also counts.
    stream.Close();
    return !stream.Failed();
}

} // namespace

QMSceneCompressor::QMSceneCompressor(const TKRString& folder, bool compress)
    : TRecursiveFileIterator(folder.GetCString(), true, nullptr, false), fCompress(compress)
{
    const TKRFileTypeRecord* found = nullptr;
    if (const TKRFileTypeList* registry = KRGetFileTypeRegistry())
        found = registry->Find(kSceneType);
    TKRFileTypeList program;
    if (!found) {
        KRLoadFileTypeResource(QMSceneFileTypesId, program);
        found = program.Find(kSceneType);
    }
    if (found) {
        // Copied, because the record found may lie in the local list, which goes when the
        // constructor ends. The filter then points at this object's own member.
        fSceneType = *found;
        fFilter = &fSceneType;
    }
}

void QMSceneCompressor::VisitFile(IKRFile* file) { ProcessFile(file); }

void QMSceneCompressor::ProcessFile(IKRFile* file)
{
    // The walk may list a temporary file of an earlier rewrite after it took its place.
    if (!file->Exists())
        return;
    QMClearReadOnly(file);
    bool compressed = false;
    {
        // The probe has a block of its own, so it is closed and destroyed before the file is
        // opened again or replaced.
        KRZlibStream probe(true, QMGzipBufferSize);
        compressed = probe.Open(file, KRFilePermissionRead, KRTranscoderMacRoman) == KRNoErr &&
                     probe.IsGzip();
        probe.Close();
    }
    if (compressed == fCompress)
        return;
    TKRDynamicString path;
    file->GetPathName(path);
    if (fCompress)
        Compress(file, path);
    else
        Decompress(file, path);
}

void QMSceneCompressor::Compress(IKRFile* file, const TKRString& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadPlain(file, bytes)) {
        QMAlertCannotRead(path);
        return;
    }
    // Only a TKRException becomes an alert; any other exception leaves this method.
    try {
        QMReplaceFileContents(file, bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    } catch (const TKRException&) {
        QMAlertCannotWrite(path);
    }
}

void QMSceneCompressor::Decompress(IKRFile* file, const TKRString& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadGzip(file, bytes)) {
        QMAlertCannotRead(path);
        return;
    }
    try {
        QMReplaceFileContents(file, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    } catch (const TKRException&) {
        QMAlertCannotWrite(path);
    }
}

void QMRunSceneCompressor(const TKRString& folder, bool compress)
{
    QMSceneCompressor compressor(folder, compress);
    // A walk without a filter would hand over files of other types too.
    if (compressor.HasSceneType())
        compressor.Run();
}
