// The conversion of the text files ("txt", any case) of a folder tree from Japanese
// double-byte text to UTF-8 with its signature. A file that starts with the signature is
// left as it is; one that cannot be read or written is named in the standard alert, left
// as it was, and the walk goes on.
#pragma once

#include "KRFile.h"
#include "KRRecursiveFileIterator.h"

class QMTextToUTF8Converter : public TRecursiveFileIterator {
public:
    // The folder ends with the separator.
    explicit QMTextToUTF8Converter(const TKRString& folder);
    void VisitFile(IKRFile* file) override;
    void ProcessFile(IKRFile* file);
};

// The bytes decoded as Japanese double-byte text and encoded as UTF-8, after the
// signature; a sequence cut by the end of the bytes writes nothing.
void QMConvertJapaneseToUTF8(const uint8_t* bytes, uint32_t count, TKRDynamicString& utf8);

// The tool-table entry.
void QMRunTextToUTF8Converter(const TKRString& folder);
