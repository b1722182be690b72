/*
 * Reads and writes component settings as nested token blocks. ReadValueBlock takes the key and
 * opening brace off the stream and leaves the rest to the object's ReadBlock, which for a
 * TComponentIOStreamBased runs the static ReadAll.
 */
#include "comsupportui/ComponentIO2.h"

#include "KRException.h"
#include "KRToken.h"
#include "KRTokenInternal.h"

namespace {

// The next token, its reader's failure raised with its code.
TKRTokenRead ReadRaw(TKRiostream& stream, char* token, const char* sourceFile, int32_t line)
{
    const TKRTokenRead read = KRReadTokenWithKind(stream, token, false);
    if (read.result != KRNoErr)
        throw TKRException(read.result, sourceFile, line);
    return read;
}

} // namespace

bool TComponentIOStreamBased::ReadAll(TKRStreamBased& object, TKRiostream& stream)
{
    TKRTokenSkipStatus status(true);
    try {
        char token[KRTokenBufferSize];
        for (;;) {
            const TKRTokenRead read =
                ReadRaw(stream, token, KRComponentIOSourceFile, KRComponentIOLineReadAll);
            if (read.kind == TKRTokenKind::BeginBlock)
                throw TKRException(KRErrBadFormat);
            if (read.kind == TKRTokenKind::EndBlock)
                break;
            object.ReadToken(KRKeyFromString(token), stream);
        }
    } catch (const TKRException& e) {
        status.Restore();
        // Throws a new plain TKRException copied from the caught one, so a derived type does not
        // get through.
        throw TKRException(e);
    } catch (...) {
        status.Restore();
        throw;
    }
    // Reached when the closing brace was read; the switches are put back before the result is
    // asked for.
    status.Restore();
    return status.WasClean();
}

void TComponentIOStreamBased::ReadValueBlock(TKRStreamBased& object, TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    ReadRaw(stream, token, nullptr, 0);
    // When the second token is not the brace it was the optional extra one, and the brace must
    // come next.
    if (ReadRaw(stream, token, nullptr, 0).kind != TKRTokenKind::BeginBlock)
        KRReadBeginBlock(stream);
    object.ReadBlock(stream);
}

void KRWriteOptionalStreamBasedBlock(TKRiostream& stream, uint32_t key, TKRStreamBased* object)
{
    KRWriteBeginBlock(stream, key, false);
    if (object) {
        object->WriteBlock(stream);
    } else {
        // Without an object the result is key { void { } }, so the keyed block is never empty.
        KRWriteBeginBlock(stream, KRComponentIOVoidKey, false);
        KRWriteEndBlock(stream);
    }
    KRWriteEndBlock(stream);
}
