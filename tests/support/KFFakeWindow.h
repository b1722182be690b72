// A base window for framework tests: its preference block holds one rectangle under
// 'bnds', it counts how often its owner is set and its preferences are read, and its
// preference owner can be chosen by the test.
#pragma once

#include <cstdint>

#include "KFBaseWindow.h"
#include "KFOwner.h"
#include "KRTokenValues.h"

class KFFakeWindow : public TKFBaseWindow {
public:
    static constexpr uint32_t kBoundsKey = 0x626E6473; // 'bnds'

    // A new window (its first reference goes to out).
    static void Create(TKRCountedPtr<KFFakeWindow>& out)
    {
        TKRCountedPtrOut<KFFakeWindow>(&out).AdoptNew(new KFFakeWindow);
    }

    TKFOwner* GetPrefsOwner() override
    {
        return prefsOwner ? prefsOwner : TKFBaseWindow::GetPrefsOwner();
    }
    void SetOwner(TKFOwner* owner) override
    {
        ++ownerSetCount;
        TKFBaseWindow::SetOwner(owner);
    }
    void WritePrefTokens(TKRiostream& stream) override
    {
        KRWriteRectToken(stream, kBoundsKey, bounds);
    }
    void ReadPrefToken(uint32_t key, TKRiostream& stream) override
    {
        if (key == kBoundsKey)
            bounds = KRReadTokenRect(stream);
        else
            TKFBaseWindow::ReadPrefToken(key, stream);
    }
    void PrefsRead() override { ++prefsReadCount; }
    bool IsDocumentWindow() override { return documentWindow; }
    bool CanClose() override
    {
        ++canCloseAsked;
        return !refusesToClose;
    }
    void Close() override
    {
        ++closeCount;
        TKFBaseWindow::Close();
    }

    TKFOwner* prefsOwner = nullptr;
    TKRRect bounds = TKRRect(0, 0, 0, 0);
    int32_t ownerSetCount = 0;
    int32_t prefsReadCount = 0;
    bool documentWindow = false;
    bool refusesToClose = false;
    int32_t canCloseAsked = 0;
    int32_t closeCount = 0;
};
