/*
 * Reads and writes objects as token text made of keys, values and blocks in braces. ReadAll and
 * ReadBlock fetch one key after another and hand it to ReadToken, which here treats the key as
 * unknown and has to be overridden to store values. Writing mirrors this: a block is opened under
 * a key, WriteTokens fills it, and it is closed. Two flags shared by the whole file say whether
 * unknown values are skipped and whether an unknown key was met; TKRTokenSkipStatus saves them
 * around each read.
 */
#include "KRStreamBased.h"

#include "KRException.h"
#include "KRTokenInternal.h"

namespace {

// Token text is read on one thread at a time; these are not guarded.
bool gSkipUnknown = true;
bool gUnknownMet = false;

// The next token that stands where an entry's key should; false at the closing brace.
// A brace is no key: a block may not open without one.
bool ReadEntryKey(TKRiostream& stream, uint32_t& key)
{
    char token[KRTokenBufferSize];
    TKRTokenRead read = KRReadTokenWithKind(stream, token, false);
    // Inside a block the end of the text is an error too, since the closing brace is still due.
    if (read.result != 0)
        throw TKRException(read.result);
    if (read.kind == TKRTokenKind::BeginBlock)
        KRThrowTokenFormatError();
    if (read.kind == TKRTokenKind::EndBlock)
        return false;
    key = KRKeyFromString(token);
    return true;
}

} // namespace

// ---- skip status

TKRTokenSkipStatus::TKRTokenSkipStatus(bool skipUnknown)
    : fSavedSwitch(gSkipUnknown), fSavedFlag(gUnknownMet)
{
    // The initialisers have saved the old values by now. Statuses therefore nest, provided the
    // inner one is restored first.
    gSkipUnknown = skipUnknown;
    gUnknownMet = false;
}

// Keeps the inner result in fResult and brings back the outer flags, so an unknown key in a nested
// block does not mark the outer one. A second call does nothing.
void TKRTokenSkipStatus::Restore()
{
    if (fEnded)
        return;
    fResult = gUnknownMet;
    gSkipUnknown = fSavedSwitch != 0;
    gUnknownMet = fSavedFlag != 0;
    fEnded = 1;
}

bool TKRTokenSkipStatus::WasClean() const { return fEnded ? !fResult : !gUnknownMet; }

bool TKRTokenSkipStatus::GetSkipUnknown() { return gSkipUnknown; }

bool TKRTokenSkipStatus::GetUnknownMet() { return gUnknownMet; }

// ---- the protocol

void TKRStreamBased::HookSlot0() {}

void TKRStreamBased::ReadAll(TKRiostream& stream)
{
    TKRTokenSkipStatus status(true);
    try {
        char token[KRTokenBufferSize];
        for (;;) {
            TKRTokenRead read = KRReadTokenWithKind(stream, token, false);
            // At the top level a non-zero result of any kind just ends the reading.
            if (read.result != 0)
                break;
            // A brace at the top level is unbalanced text, not a key.
            if (read.kind == TKRTokenKind::BeginBlock || read.kind == TKRTokenKind::EndBlock)
                KRThrowTokenFormatError();
            ReadToken(KRKeyFromString(token), stream);
        }
    } catch (...) {
        status.Restore();
        throw;
    }
    status.Restore();
}

void TKRStreamBased::ReadBlock(TKRiostream& stream)
{
    // Read before the flags are changed, so a missing brace leaves nothing to restore.
    KRReadBeginBlock(stream);
    TKRTokenSkipStatus status(true);
    try {
        uint32_t key = 0;
        while (ReadEntryKey(stream, key))
            ReadToken(key, stream);
    } catch (...) {
        status.Restore();
        throw;
    }
    status.Restore();
}

void TKRStreamBased::ReadToken(uint32_t, TKRiostream& stream)
{
    // Skipping the value leaves the stream at the next key. With the switch off the value stays
    // unread.
    if (gSkipUnknown)
        KRSkipTokenValue(stream);
    gUnknownMet = true;
}

void TKRStreamBased::ReadTokenList(uint32_t key, TKRiostream& stream, void* userValue)
{
    KRReadBeginBlock(stream);
    uint32_t entry = 0;
    while (ReadEntryKey(stream, entry)) {
        // An entry under another key is skipped without setting gUnknownMet.
        if (key == KRTokenWildcardKey || key == entry)
            ReadIndexedToken(entry, stream, userValue);
        else
            KRSkipTokenValue(stream);
    }
}

// An override must consume the entry's value, because ReadTokenList takes the next token for a
// key.
void TKRStreamBased::ReadIndexedToken(uint32_t, TKRiostream&, void*) {}

void TKRStreamBased::WriteBlock(TKRiostream& stream)
{
    KRWriteStreamBasedBlock(*this, stream, GetSectionKey());
}

void TKRStreamBased::WriteTokens(TKRiostream&) {}

void TKRStreamBased::WriteIndexedToken(uint32_t, TKRiostream&, const void*, uint32_t) {}

// Passes no list, so WriteIndexedToken has to find its entry by the index alone.
void TKRStreamBased::WriteTokenListN(uint32_t key, TKRiostream& stream, uint32_t count)
{
    WriteIndexedList(key, stream, nullptr, count);
}

uint32_t TKRStreamBased::GetSectionKey() { return KRTokenNoSectionKey; }

void TKRStreamBased::WriteIndexedList(uint32_t key, TKRiostream& stream, const void* list,
                                      uint32_t count)
{
    KRWriteBeginBlock(stream, key, false);
    for (uint32_t i = 0; i < count; ++i)
        WriteIndexedToken(key, stream, list, i);
    KRWriteEndBlock(stream);
}

// ---- free functions

void KRWriteStreamBasedBlock(TKRStreamBased& object, TKRiostream& stream, uint32_t key)
{
    KRWriteBeginBlock(stream, key, false);
    object.WriteTokens(stream);
    KRWriteEndBlock(stream);
}

void KRReadStreamBasedToken(TKRStreamBased& object, TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    // This token stands before the block and is dropped without being compared to anything.
    KRErr result = KRReadRawToken(stream, token, false);
    if (result != 0)
        throw TKRException(result);
    object.ReadBlock(stream);
}
