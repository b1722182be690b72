// Component settings as one keyed token block whose object may be absent: the block
// reader that component classes install as their ReadBlock, the reader of a block that
// follows its key, and the writer of an optional object under a key.
#pragma once

#include <cstdint>

#include "KRStreamBased.h"

class TKRiostream;

constexpr const char* KRComponentIOSourceFile = "comsupport/comsupportui/ComponentIO2";
constexpr int32_t KRComponentIOLineReadAll = 828;
constexpr uint32_t KRComponentIOVoidKey = 0x766F6964; // 'void'

class TComponentIOStreamBased : public TKRStreamBased {
public:
    // Its block's entries, its opening brace already read.
    void ReadBlock(TKRiostream& stream) override { ReadAll(*this, stream); }

    // The core's reader of top-level entries keeps its meaning beside the static one.
    using TKRStreamBased::ReadAll;
    // The entries of a block whose "{" the caller has read, up to and including its
    // "}", each key to the object's ReadToken, with unknown tokens skipped. A token that
    // cannot be read raises its code (this file, line 828; data ending inside the block
    // gives KRErrEndOfFile), a "{" where a key should stand KRErrBadFormat without a
    // source. The skip switches are as before whatever happens. True when no unknown
    // key was met.
    static bool ReadAll(TKRStreamBased& object, TKRiostream& stream);
    // One keyed block into the object: the key (not looked at), perhaps one further
    // token, "{", then the object's ReadBlock, which reads the rest.
    static void ReadValueBlock(TKRStreamBased& object, TKRiostream& stream);

protected:
    ~TComponentIOStreamBased() = default;
};

// key {, the object's own block or, without one, an empty 'void' block, }.
void KRWriteOptionalStreamBasedBlock(TKRiostream& stream, uint32_t key, TKRStreamBased* object);
