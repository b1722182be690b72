// The mix-in through which windows, toolbar panels and dockable managers keep their
// state as a token block in a preference record of an owner.
#pragma once

#include <cstdint>

class TKFOwner;
class TKRString;
class TKRiostream;

class TKFPrefsWriter {
public:
    TKFPrefsWriter();

    // The owner that keeps the record; null keeps nothing.
    virtual TKFOwner* GetPrefsOwner() = 0;
    virtual uint32_t GetPrefsKey();
    // The index is a second key: the owner reads the record stored under it when the
    // key itself has none.
    virtual void SetPrefsKey(uint32_t key, uint32_t index);
    // One entry of the block; the default skips its value.
    virtual void ReadPrefToken(uint32_t key, TKRiostream& stream);
    virtual void WritePrefTokens(TKRiostream& stream);
    // Run after the record was read.
    virtual void PrefsRead();

    uint32_t GetPrefsIndex() const { return fPrefsIndex; }

    // Each does nothing without an owner or a key.
    void ReadPrefs();
    void WritePrefs();
    // Stores the text as the record only while the owner has none for the key.
    void WriteDefaultPrefs(const TKRString& text);

    // "{", the entries (unknown ones skipped), "}"; a token read error is raised with
    // its code and no source.
    void ReadPrefsBlock(TKRiostream& stream);
    // A block without key (its key is four blanks) holding WritePrefTokens.
    void WritePrefsBlock(TKRiostream& stream);

protected:
    ~TKFPrefsWriter() = default;

private:
    uint32_t fPrefsKey;
    uint32_t fPrefsIndex;
};
