/*
 * Gives a writer a text stream on a temporary file and swaps that file in for the target on
 * commit, always closing the stream first.
 */
#include "core/localizers/QMReplacingTextFile.h"

#include "KRException.h"
#include "KRToken.h"
#include "KRTranscoder.h"

// The stream opens on fFile's temporary, so the class must declare fFile before fStream;
// declaration order decides, not this list.
QMReplacingTextFile::QMReplacingTextFile(IKRFile* target, int32_t kind, bool signature)
    : fFile(target),
      fStream(fFile.GetTemporary(), KRFilePermissionWrite, kind, KRFileStreamWindowSize, nullptr)
{
    if (fStream.Failed())
        KR_THROW(KRErrCannotCreate);
    KRAttachTokenState(fStream);
    if (signature)
        fStream.WriteSignature();
}

void QMReplacingTextFile::Close()
{
    // A failed close fails every later call too: the file never goes in place.
    if (!fClosed) {
        fClosed = true;
        fCloseError = fStream.Close();
    }
    if (fCloseError != KRNoErr)
        KR_THROW(fCloseError);
}

void QMReplacingTextFile::PutInPlace()
{
    Close();
    fFile.PutInPlace();
}

void QMReplacingTextFile::Commit() { PutInPlace(); }
