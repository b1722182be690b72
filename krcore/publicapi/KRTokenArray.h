// Arrays of four-character codes as token text. Inline: "KEY 2,code,code" on one line;
// as a block: the count and each code on lines of their own between braces. A code
// that the reader cannot read back (KRIsReadableTokenCode) is refused with
// KRErrBadParameter before anything is written.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRException.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRiostream.h"

// Refuses a count that is negative or cannot fit the bytes left in the stream (every
// code takes at least one byte), before anything is allocated for it.
void KRCheckTokenArrayCount(TKRiostream& stream, int32_t count);
// One code; the data ending before it means the count was larger than the data.
uint32_t KRReadTokenArrayCode(TKRiostream& stream);

template <class T>
void KRWriteTokenArray(TKRiostream& stream, uint32_t key, const TKRValueArray<T>& array, bool block)
{
    static_assert(sizeof(T) == 4, "token arrays hold four-character codes");
    // Every code first: a refused one leaves nothing half written.
    KRRequireWritableKey(key);
    for (uint32_t i = 0; i < array.GetCount(); ++i)
        KRRequireReadableTokenCode(static_cast<uint32_t>(array[i]));
    if (block) {
        KRWriteBeginBlock(stream, key, false);
    } else {
        KRWriteIndent(stream);
        KRWriteKey(stream, key, true);
        stream.Write(" ", 1);
    }
    const uint32_t count = array.GetCount();
    stream.WriteLong(static_cast<int32_t>(count));
    auto separator = [&] {
        if (block)
            KRStreamEndLine(stream);
        else
            stream.Write(",", 1);
    };
    for (uint32_t i = 0; i < count; ++i) {
        separator();
        KRWriteTokenCode(stream, static_cast<uint32_t>(array[i]));
    }
    // Also after the last code in a block: a trimmed code directly before the closing
    // brace would read back with the brace in it.
    KRStreamEndLine(stream);
    if (block)
        KRWriteEndBlock(stream);
}

// The key has been read. The array ends up with the codes read.
template <class T> void KRReadTokenArray(TKRiostream& stream, TKRValueArray<T>& array, bool block)
{
    static_assert(sizeof(T) == 4, "token arrays hold four-character codes");
    if (block)
        KRReadBeginBlock(stream);
    // A count that cannot be read leaves 0 and the stream's failure state.
    int32_t count = 0;
    stream.ReadLong(count);
    KRCheckTokenArrayCount(stream, count);
    array.SetCount(0);
    for (int32_t i = 0; i < count; ++i) {
        if (!block) {
            char c = 0;
            stream.GetByte(c);
            if (!stream.IsClear())
                KR_THROW(KRErrBadFormat);
            if (c != ',')
                stream.PutBack(c);
        }
        array.Append(static_cast<T>(KRReadTokenArrayCode(stream)));
    }
    if (block)
        KRReadEndBlock(stream);
}
