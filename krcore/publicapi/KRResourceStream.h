// Resources read and written as streams. A string item of a binary record is either
// the text itself or, when the resource's strings live in the companion file, a
// 32-bit index into those strings; a token-text resource likewise holds indexes
// where its string values stood.
#pragma once

#include <cstdint>

#include "KRByteSwapStream.h"
#include "KRCountedPtrHelper.h"
#include "KRResourceStrings.h"
#include "KRstrstream.h"

class TKRResourceHandle;

class TKRResourceStream : public TKRByteSwapStream {
public:
    // Reads the handle's bytes in place; the handle's localized strings are consulted.
    // The handle is not counted: the caller keeps it alive and releases it.
    TKRResourceStream(TKRResourceHandle* handle, uint32_t mode);
    // Empty and growable, for writing; strings (or null) collects the string items.
    explicit TKRResourceStream(TResourceStrings* strings);
    ~TKRResourceStream() override;

    // False when the stream has no strings. Otherwise a 32-bit index and the words
    // that fill a field of fieldSize bytes: (fieldSize - 4) / 4 of them. An index
    // outside the strings (a stale companion) leaves the text as it is and the stream
    // good; so does a stream that ends first, in its end state.
    virtual bool ReadLocalizedString(TKRString& text, int32_t fieldSize);
    virtual bool WriteLocalizedString(const TKRString& text, int32_t fieldSize);

    // Localized form first, the plain big-endian form when there are no strings.
    void ReadString(TKRString& text);
    void WriteString(const TKRString& text);
    void ReadCString(TKRString& text);
    void WriteCString(const TKRString& text);
    void ReadTextField(int32_t n, TKRString& text);
    void WriteTextField(int32_t n, const TKRString& text);

    // One quoted 'Strg' entry per collected string, in index order: the block body
    // of the companion. Nothing without strings.
    void WriteStringTokens(TKRiostream& tokenStream);

    TKRResourceHandle* GetHandle() const { return fHandle; }
    TResourceStrings* GetStrings() const { return fStrings; }

private:
    TKRResourceHandle* fHandle;
    TKRCountedPtr<TResourceStrings> fStrings;
};

// One byte through the stream's read; 0 when none could be read (the stream's state
// tells).
uint8_t KRReadStreamByte(TKRiostream& stream);

class TKRLocalizedTextResourceStream : public TKRstrstream {
public:
    // Reads a caller's buffer in place. The strings are not counted.
    TKRLocalizedTextResourceStream(TResourceStrings* strings, void* buffer, int32_t length);
    explicit TKRLocalizedTextResourceStream(TResourceStrings* strings);

    // The current count as a decimal number and CR LF; the string is collected.
    TKRiostream& WriteStringValue(const TKRString& text) override;
    // A decimal index; the index-th string is assigned, and an index outside the
    // strings leaves the text as it was. No number raises KRErrBadFormat: the text was
    // not written for strings.
    bool ReadStringValue(TKRString& text) override;
    TKRString& ReadStringValueInto(TKRString& text) override;

    void WriteStringTokens(TKRiostream& tokenStream);

private:
    TResourceStrings* fStrings;
};

// The buffer a token-text reader of the handle's data reads in place: the data, or for
// an empty resource an empty text of its own (a buffer of length 0 would be read up to
// its first zero byte). The handle keeps the data alive.
void KRGetResourceTextBuffer(TKRResourceHandle* handle, void*& bytes, int32_t& length);

// The 'Strg' entries of a list of strings.
void KRWriteStringTokens(TKRiostream& tokenStream, const TResourceStrings& strings);
