// Objects that read themselves from and write themselves to token text as one block
// under a section key. WriteTokens of a class writes its base class's entries first;
// ReadToken of a class takes the keys it knows and passes every other key on to its
// base class, so the keys that no class knows end in the default, which skips them.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRToken.h"
#include "KRiostream.h"

// The process-wide skip switch and unknown-key flag, saved while a block is read and
// put back when it ends. The readers end it explicitly, also when an error leaves.
class TKRTokenSkipStatus {
public:
    explicit TKRTokenSkipStatus(bool skipUnknown);
    void Restore();
    // True when no unknown key was met (so far, or up to Restore).
    bool WasClean() const;

    static bool GetSkipUnknown();
    static bool GetUnknownMet();

private:
    uint8_t fSavedSwitch;
    uint8_t fSavedFlag;
    uint8_t fResult = 0;
    uint8_t fEnded = 0;
};

class TKRStreamBased {
public:
    TKRStreamBased() = default;

    virtual void HookSlot0();
    // Entries at the top level up to the end of the stream.
    virtual void ReadAll(TKRiostream& stream);
    // One block "{" ... "}", every entry handed to ReadToken.
    virtual void ReadBlock(TKRiostream& stream);
    // Called with the stream just after the entry's key. The default skips the value.
    virtual void ReadToken(uint32_t key, TKRiostream& stream);
    // A list block: the entries under key (every entry with the wildcard '****') go to
    // ReadIndexedToken, the others are skipped.
    virtual void ReadTokenList(uint32_t key, TKRiostream& stream, void* userValue);
    virtual void ReadIndexedToken(uint32_t key, TKRiostream& stream, void* userValue);
    // The object as a block under GetSectionKey.
    virtual void WriteBlock(TKRiostream& stream);
    virtual void WriteTokens(TKRiostream& stream);
    virtual void WriteIndexedToken(uint32_t key, TKRiostream& stream, const void* list,
                                   uint32_t index);
    // A list block with WriteIndexedToken for the indexes 0 to count - 1 and no list.
    virtual void WriteTokenListN(uint32_t key, TKRiostream& stream, uint32_t count);
    virtual uint32_t GetSectionKey();

    // A list block with one WriteIndexedToken per element of the array, which is
    // handed on as the list.
    template <class T>
    void WriteTokenList(uint32_t key, TKRiostream& stream, const TKRArrayHeader<T>& list)
    {
        WriteIndexedList(key, stream, &list, list.GetCount());
    }

protected:
    // Objects are deleted through the classes that own them, never through this one.
    ~TKRStreamBased() = default;

private:
    void WriteIndexedList(uint32_t key, TKRiostream& stream, const void* list, uint32_t count);
};

// Begin block under the key, the object's WriteTokens, end block.
void KRWriteStreamBasedBlock(TKRStreamBased& object, TKRiostream& stream, uint32_t key);
// Reads the token that holds the object's key (its text is not looked at), then the
// object's block.
void KRReadStreamBasedToken(TKRStreamBased& object, TKRiostream& stream);
