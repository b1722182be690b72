// A registered menu bar that knows a few commands and whether each is enabled, and
// takes every other bar operation without doing anything, for tests that ask the menu
// bars about commands (KRIsCommandEnabled) and run passes that refresh them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "KRMenuBar.h"

class KFKnownCommandsBar : public TKRMenuBar {
public:
    KFKnownCommandsBar() { KRRegisterMenuBar(this, true); }
    ~KFKnownCommandsBar() override { KRRegisterMenuBar(this, false); }

    bool IsCommandEnabled(int32_t command, bool& exists) override
    {
        for (const auto& c : known)
            if (c.first == command) {
                exists = true;
                return c.second;
            }
        exists = false;
        return false;
    }
    void RefreshItemStates() override {}
    void RefreshMenuStates() override {}
    void EnableCommand(int32_t, bool) override {}
    void SetCommandState(int32_t, bool, bool) override {}
    void SetCommandText(int32_t, const TKRString&) override {}
    bool GetCommandText(int32_t, TKRString&) override { return false; }
    bool FindCommand(int32_t, int16_t&, int16_t&) override { return false; }
    bool GetItemCommand(int16_t, int16_t, int32_t&) override { return false; }

    // (command, enabled)
    std::vector<std::pair<int32_t, bool>> known;
};
