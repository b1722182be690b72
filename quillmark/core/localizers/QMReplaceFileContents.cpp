/*
 * Writes a buffer to a temporary file, plain or gzipped, and swaps it in for the target; small
 * helpers clear the read-only attribute and show alerts. In both branches the stream is closed and
 * checked before the swap, so an error on the way means the swap is not reached.
 */
#include "core/localizers/QMReplaceFileContents.h"

#include "KRException.h"
#include "KRReplacingFile.h"
#include "KRTranscoder.h"
#include "KRZlibStream.h"
#include "KRfstream.h"
#include "windows/KFAlert.h"

namespace {

void Alert(const char* text, const TKRString& path)
{
    TKRDynamicString message(text);
    message.Append(path);
    KFShowAlert(message);
}

} // namespace

void QMReplaceFileContents(IKRFile* file, const void* bytes, uint32_t count, bool gzip)
{
    TKRReplacingFile replacing(file);
    IKRFile* temporary = replacing.GetTemporary();
    // The streams take a signed length, so count must not exceed 2147483647.
    const int32_t length = static_cast<int32_t>(count);
    if (gzip) {
        KRZlibStream stream(true, QMGzipBufferSize);
        if (stream.Open(temporary, KRFilePermissionWrite, KRTranscoderUTF8) != KRNoErr ||
            stream.Failed())
            KR_THROW(KRErrBadFormat);
        stream.Write(bytes, length);
        // Close finishes the gzip data; the failure bit then tells whether all of it
        // reached the file.
        stream.Close();
        if (stream.Failed())
            KR_THROW(KRErrBadFormat);
    } else {
        TKRfstreamFromFile stream(temporary, KRFilePermissionWrite, KRTranscoderUTF8,
                                  KRFileStreamWindowSize, nullptr);
        if (stream.Failed())
            KR_THROW(KRErrBadFormat);
        stream.Write(bytes, length);
        // Closing can still have data to write, so its result counts as much as the earlier write.
        if (stream.Close() != KRNoErr || stream.Failed())
            KR_THROW(KRErrBadFormat);
    }
    replacing.PutInPlace();
}

KRErr QMClearReadOnly(IKRFile* file)
{
    TKRFileInfo info;
    KRErr err = file->ReadInfo(info);
    // Without the attribute err is KRNoErr here, so one return serves both cases.
    if (err != KRNoErr || !info.isReadOnly)
        return err;
    // The record just read goes back with this one flag changed, which keeps its other values.
    info.isReadOnly = false;
    return file->SetInfo(info);
}

void QMAlertCannotRead(const TKRString& path) { Alert("cannot read file ", path); }

void QMAlertCannotWrite(const TKRString& path) { Alert("cannot write to file ", path); }
