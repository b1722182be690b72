/*
 * Moves an object's state between its virtual token methods and the owner that keeps it as text.
 * ReadPrefs and WritePrefs go to the owner, which sets up a stream and calls back ReadPrefsBlock
 * or WritePrefsBlock on the same object.
 */
#include "core/KFPrefsWriter.h"

#include "KRException.h"
#include "KRStreamBased.h"
#include "KRToken.h"
#include "core/KFOwner.h"

TKFPrefsWriter::TKFPrefsWriter() : fPrefsKey(0), fPrefsIndex(0) {}

uint32_t TKFPrefsWriter::GetPrefsKey() { return fPrefsKey; }

void TKFPrefsWriter::SetPrefsKey(uint32_t key, uint32_t index)
{
    fPrefsKey = key;
    fPrefsIndex = index;
}

void TKFPrefsWriter::ReadPrefToken(uint32_t, TKRiostream& stream) { KRSkipTokenValue(stream); }

void TKFPrefsWriter::WritePrefTokens(TKRiostream&) {}

void TKFPrefsWriter::PrefsRead() {}

void TKFPrefsWriter::ReadPrefs()
{
    TKFOwner* owner = GetPrefsOwner();
    if (!owner || GetPrefsKey() == 0)
        return;
    owner->ReadWindowPrefs(this);
    // Runs even when the owner had no record, so an override must not take the call as proof that
    // values were read.
    PrefsRead();
}

void TKFPrefsWriter::WritePrefs()
{
    TKFOwner* owner = GetPrefsOwner();
    if (owner && GetPrefsKey() != 0)
        owner->StoreWindowPrefs(this);
}

void TKFPrefsWriter::WriteDefaultPrefs(const TKRString& text)
{
    TKFOwner* owner = GetPrefsOwner();
    if (owner && GetPrefsKey() != 0)
        owner->SetDefaultWindowPrefs(this, text);
}

void TKFPrefsWriter::ReadPrefsBlock(TKRiostream& stream)
{
    KRReadBeginBlock(stream);
    // The status has to be restored on both ways out, which is why errors are caught here and
    // raised again.
    TKRTokenSkipStatus status(true);
    try {
        char token[KRTokenBufferSize];
        for (;;) {
            const KRErr result = KRReadRawToken(stream, token, false);
            if (result != KRNoErr)
                throw TKRException(result);
            if (KRIsEndBlock(token))
                break;
            // The handler must consume the entry's whole value, or the loop would take the
            // remainder for the next key.
            ReadPrefToken(KRKeyFromString(token), stream);
        }
    } catch (...) {
        status.Restore();
        throw;
    }
    status.Restore();
}

void TKFPrefsWriter::WritePrefsBlock(TKRiostream& stream)
{
    // The block's key is four blanks, that is none: the owner writes the block right
    // after its record's key, so a key of its own would read as that record's value.
    KRWriteAnonymousBeginBlock(stream);
    WritePrefTokens(stream);
    KRWriteEndBlock(stream);
}
