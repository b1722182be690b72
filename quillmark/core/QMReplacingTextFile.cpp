/*
 * Writes text through a UTF-8 stream into a temporary file, which takes the target's place only
 * when Commit has closed the stream without an error.
 */
#include "core/QMReplacingTextFile.h"

#include "KRException.h"
#include "KRToken.h"
#include "KRTranscoder.h"

QMReplacingTextFile::QMReplacingTextFile(IKRFile* target)
    : fFile(target), fStream(fFile.GetTemporary(), KRFilePermissionWrite, KRTranscoderUTF8,
                             KRFileStreamWindowSize, nullptr)
{
    if (fStream.Failed())
        KR_THROW(KRErrCannotCreate);
    KRAttachTokenState(fStream);
    fStream.WriteSignature();
}

void QMReplacingTextFile::Commit()
{
    const KRErr err = fStream.Close();
    if (err != KRNoErr)
        KR_THROW(err);
    fFile.PutInPlace();
}
