// A text file the localizer tools write anew: the stream writes the text (UTF-8 after
// its signature unless told otherwise) into a temporary file beside the target, and
// Commit puts that file in the target's place once every byte reached it. Dropped
// without Commit, or after a failure, the target is as it was and no temporary file is
// left.
#pragma once

#include "KRReplacingFile.h"
#include "KRTranscoder.h"
#include "KRfstream.h"

class QMReplacingTextFile {
public:
    // Raises when the temporary file cannot be made or opened. The signature is the
    // transcoder's (none for Mac OS Roman).
    explicit QMReplacingTextFile(IKRFile* target, int32_t kind = KRTranscoderUTF8,
                                 bool signature = true);
    QMReplacingTextFile(const QMReplacingTextFile&) = delete;
    QMReplacingTextFile& operator=(const QMReplacingTextFile&) = delete;

    // Token text written here has a token state of its own (no indentation).
    TKRiostream& GetStream() { return fStream; }
    // Where the bytes are until they are put in place.
    IKRFile* GetTemporary() const { return fFile.GetTemporary(); }
    // Closes the stream; the first failed write raises. Nothing is in place yet: a caller
    // that writes several files closes them all before it puts any in place.
    void Close();
    // The closed file in the target's place; a refused replacement raises.
    void PutInPlace();
    // Both.
    void Commit();

private:
    TKRReplacingFile fFile;
    TKRfstreamFromFile fStream;
    bool fClosed = false;
    KRErr fCloseError = KRNoErr;
};
