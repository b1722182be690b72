// The preferences of components: one entry per preferences id, holding the live
// preferences object once it was asked for and until then the saved text of its
// settings. The texts come from a file of "<COMPONENT>" blocks read when the program
// starts, and every entry goes back to that file when it ends.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRObject.h"
#include "componentserver/ComponentInterfaces.h"
#include "comsupportui/ComponentIO2.h"

class IKRFile;

constexpr uint32_t KRPreferencesFamily = 0x70726673; // 'prfs'

// The token-stream side of a preferences object's settings, through which the registry
// reads and writes them.
class TPreferencesSettings : public TComponentIOStreamBased, public TKRObject {
public:
    virtual ~TPreferencesSettings();
};

// Makes the settings object of a preferences object (the answer of its preferences
// interface's first operation), or null when it has none.
using KRPreferencesSettingsMaker = TPreferencesSettings* (*)(IKRUnknown* object);
// Installs a maker (null: none, the default) and answers the one before.
KRPreferencesSettingsMaker KRSetPreferencesSettingsMaker(KRPreferencesSettingsMaker maker);
// A new settings object (the caller's), or null without a maker or when it makes none.
TPreferencesSettings* KRMakePreferencesSettings(IKRUnknown* object);

class TComponentPreferencesEntry : public TKRObject {
public:
    TComponentPreferencesEntry(uint32_t id, IComponentPreferences* object);
    ~TComponentPreferencesEntry();
    TComponentPreferencesEntry(const TComponentPreferencesEntry&) = delete;
    TComponentPreferencesEntry& operator=(const TComponentPreferencesEntry&) = delete;

    // Takes a copy of the bytes, with a zero after them.
    void SetText(const uint8_t* bytes, int32_t length);
    void FreeText();

    uint32_t id;
    // With the zero byte; 0 for no text.
    int32_t textSize;
    char* text;
    TKRCountedPtr<IComponentPreferences> object;
};

class TComponentPreferencesRegistry : public TKRCountedObject {
public:
    // Becomes the registry of the program (KRGetComponentPreferencesRegistry).
    explicit TComponentPreferencesRegistry(IKRFile* file);

    // The entries, from the file (a missing file gives none). A "<COMPONENT>" line (the
    // whole line) starts a block whose first token is the entry's id; the text runs up to
    // a "</COMPONENT>" line; a block the end of the file cuts gives no entry.
    void ReadBlocks();
    // Every entry to the file in order, in place of what it held: an object's settings
    // (an entry whose settings raise is left out), else its saved text. Lines end with
    // CR LF. The file is written anew beside itself and takes its old place only when
    // whole; a failure raises and leaves the old file.
    void WriteBlocks();
    // No entries, and no file.
    void Clear();
    // The object of the preferences id: the entry's, else a new one from the server (the
    // class of that id in 'prfs'), which takes over the entry's saved text once. Null
    // when the server makes none, it has no preferences interface or no settings object
    // can be made for it; the saved text is then kept.
    IComponentPreferences* GetPreferences(uint32_t id);

    uint32_t CountEntries() const { return fEntries.GetCount(); }
    TComponentPreferencesEntry* GetEntry(uint32_t index) const { return fEntries[index]; }
    IKRFile* GetFile() const { return fFile; }

protected:
    // Deletes the entries; the program has no registry from then on.
    ~TComponentPreferencesRegistry() override;

private:
    void DeleteEntries();
    TComponentPreferencesEntry* FindEntry(uint32_t id) const;

    TKRCountedPtr<IKRFile> fFile;
    TKRArray<TComponentPreferencesEntry*> fEntries;
};

// The registry of the program, or null.
TComponentPreferencesRegistry* KRGetComponentPreferencesRegistry();
// A registry on the file into out (what out held is released first).
void KRMakeComponentPreferencesRegistry(TKRCountedPtr<TComponentPreferencesRegistry>& out,
                                        IKRFile* file);
// ReadBlocks and WriteBlocks of the program's registry; nothing without one.
void KRReadComponentBlocks();
void KRWriteComponentBlocks();
