/*
 * Walks a folder tree and rewrites each txt file lacking the UTF-8 signature as signed UTF-8,
 * taking its bytes for Japanese double-byte text. The content is read whole and decoded byte by
 * byte, and the replacement starts only with the finished result. As the output carries the
 * signature, a second run skips the file.
 */
#include "core/localizers/QMTextToUTF8Converter.h"

#include <vector>

#include "KRException.h"
#include "KRString.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "core/localizers/QMReplaceFileContents.h"

namespace {

// Whether the file starts with the UTF-8 signature; its bytes after it otherwise.
// False when the file could not be read whole.
bool ReadText(IKRFile* file, bool& signed8, std::vector<uint8_t>& bytes)
{
    TKRfstreamFromFile stream(file, KRFilePermissionRead, KRTranscoderMacRoman,
                              KRFileStreamWindowSize, nullptr);
    if (stream.Failed())
        return false;
    stream.ReadSignature();
    signed8 = stream.GetSignatureLength() != 0;
    if (signed8)
        return true;
    // Clears what the signature test left, so that the failure check below speaks for this read.
    stream.ClearState();
    bytes.resize(stream.GetLength());
    if (bytes.empty())
        return true;
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    // A short count is refused, as the rewritten file would lose its end.
    return !stream.Failed() && stream.GetLastCount() == static_cast<int32_t>(bytes.size());
}

} // namespace

QMTextToUTF8Converter::QMTextToUTF8Converter(const TKRString& folder)
    : TRecursiveFileIterator(folder.GetCString(), true, nullptr, false)
{
}

void QMTextToUTF8Converter::VisitFile(IKRFile* file) { ProcessFile(file); }

void QMTextToUTF8Converter::ProcessFile(IKRFile* file)
{
    TKRDynamicString extension;
    file->GetExtension(extension);
    // The walk may list a temporary file of an earlier rewrite after it took its place.
    if (!extension.EqualsIgnoreCase(TKRDynamicString("txt")) || !file->Exists())
        return;
    QMClearReadOnly(file);
    TKRDynamicString path;
    file->GetPathName(path);
    bool signed8 = false;
    std::vector<uint8_t> bytes;
    if (!ReadText(file, signed8, bytes)) {
        QMAlertCannotRead(path);
        return;
    }
    if (signed8)
        return;
    TKRDynamicString utf8;
    // Outside the try: a transcoder that cannot be made raises out of this method instead of
    // giving an alert per file.
    QMConvertJapaneseToUTF8(bytes.data(), static_cast<uint32_t>(bytes.size()), utf8);
    try {
        QMReplaceFileContents(file, utf8.GetCString(), utf8.GetByteLength(), false);
    } catch (const TKRException&) {
        QMAlertCannotWrite(path);
    }
}

void QMConvertJapaneseToUTF8(const uint8_t* bytes, uint32_t count, TKRDynamicString& utf8)
{
    TKRCountedPtr<ITranscoder> japanese;
    KRNewJpnTranscoder(&japanese);
    if (!japanese)
        KR_THROW(KRErrOutOfMemory);
    utf8 = TKRDynamicString("\xEF\xBB\xBF");
    // The zero behind the bytes ends a sequence they cut.
    for (uint32_t i = 0; i <= count; ++i) {
        // The transcoder keeps state between calls, so the bytes go in order through one object. A
        // lead byte gives KRIncompleteSequence and writes nothing; the byte after it completes the
        // character.
        const uint16_t unit = japanese->DecodeByte(i < count ? bytes[i] : 0);
        if (unit == 0 || unit == KRIncompleteSequence)
            continue;
        // A 16-bit unit needs at most three bytes: U+3042 becomes E3 81 82.
        char encoded[3];
        utf8.AppendBytes(encoded, KREncodeUTF8Char(unit, encoded));
    }
}

void QMRunTextToUTF8Converter(const TKRString& folder)
{
    QMTextToUTF8Converter converter(folder);
    converter.Run();
}
