// Owners: the action responders that own windows (documents and the application). An
// owner keeps the list of its windows, closes one on request ('CWin') and keeps the
// preference records of the windows it serves, so that they persist with its own
// token block (the 'wind' list), also for windows that are closed.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRStreamBased.h"
#include "core/KFAction.h"

class TKFBaseWindow;
class TKFPrefsWriter;
class TKRString;

constexpr uint32_t KFCloseWindowMessage = 0x4357696E; // 'CWin': data is the window
constexpr uint32_t KFWindowPrefsListKey = 0x77696E64; // 'wind'
// Where the owner's errors are raised from.
constexpr const char* KFOwnerSourcePath = "krf/KFOwner";

// The text of one token block, stored under a key. A record without text has a null
// data and size 0.
struct TKFPrefsRecord {
    uint32_t key;
    uint8_t* data;
    uint32_t size;
};

class TKFOwner : public TKFActionResponder, public TKRStreamBased {
public:
    TKFOwner();
    ~TKFOwner() override;

    // 'CWin' closes the window given as data; everything else goes to the responder.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TKFResponder::HandleMessage;

    // Appends the window unless it is listed, and becomes its owner in both cases.
    virtual void AddWindow(TKFBaseWindow* window);
    virtual bool CanCloseWindows();
    virtual bool CanCloseWindow(TKFBaseWindow* window);
    virtual void CloseOwnedWindow(TKFBaseWindow* window);
    // 1 for every owner of the framework.
    virtual int32_t GetOwnerKind();
    // The application (when it is not this owner) removes the window first; then its
    // first occurrence leaves the list.
    virtual void RemoveWindow(TKFBaseWindow* window);

    // ---- the token block: the 'wind' list of the records
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void ReadIndexedToken(uint32_t key, TKRiostream& stream, void* userValue) override;
    void WriteTokens(TKRiostream& stream) override;
    void WriteIndexedToken(uint32_t key, TKRiostream& stream, const void* list,
                           uint32_t index) override;

    uint32_t CountWindows() const { return fWindows.GetCount(); }
    TKFBaseWindow* GetWindow(uint32_t index) const;
    TKFBaseWindow* FindWindowByPrefsKey(uint32_t key) const;

    // The record with the key. For writing, a found record's text is freed and a
    // missing one is appended empty. Null when there is none or none can be made.
    TKFPrefsRecord* FindPrefsRecord(uint32_t key, bool forWriting);
    uint32_t CountPrefsRecords() const { return fPrefsRecords.GetCount(); }
    const TKFPrefsRecord& GetPrefsRecord(uint32_t index) const { return fPrefsRecords[index]; }

    // Reads the writer's record (by its key, else by its second key) into it.
    void ReadWindowPrefs(TKFPrefsWriter* writer);
    // Stores the text for the writer's key unless a record for it exists.
    void SetDefaultWindowPrefs(TKFPrefsWriter* writer, const TKRString& text);
    // Replaces the writer's record with the block it writes now.
    void StoreWindowPrefs(TKFPrefsWriter* writer);

private:
    TKRValueArray<TKFPrefsRecord> fPrefsRecords;
    TKRArray<TKFBaseWindow*> fWindows;
};

// The owner that new windows and documents report to (the application after start-up).
void KFSetCurrentOwner(TKFOwner* owner);
TKFOwner* KFGetCurrentOwner();
// The name the extractor's entry uses.
inline void KFSetDefaultOwner(TKFOwner* owner) { KFSetCurrentOwner(owner); }

// Takes the window from its owner when performed. Nothing in the framework makes one.
class TKFClearOwnerAction : public TKFAction {
public:
    TKFClearOwnerAction(int32_t command, TKFActionResponder* owner, TKFBaseWindow* window);
    ~TKFClearOwnerAction() override;
    void DoIt() override;

private:
    TKRCountedPtr<TKFBaseWindow> fWindow;
};
