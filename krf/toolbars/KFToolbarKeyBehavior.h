// The behaviour through which a key selects a tool command of the active toolbars, or
// runs a tool's click command, from anywhere in the application. Holding a tool key
// selects its command only while the key is down (a spring-loaded tool), unless the
// application asks tool keys to stay, Shift inverting either.
#pragma once

#include <cstdint>

#include "core/KFBehavior.h"
#include "core/KFCode.h"

constexpr uint32_t KFToolbarKeyBehaviorKind = KFCode("tlbk");
// The line a key event that is null names.
constexpr int32_t KFToolbarKeyLineNoEvent = 4311;

class TKFToolbarKeyBehavior : public TKFBehavior {
public:
    TKFToolbarKeyBehavior();

    // A tool key is consumed; any other key goes on down the chain.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // Puts back what a spring-loaded key replaced, then passes the key-up on.
    void HandleKeyUp(TKRPlatformEvent* event) override;

    // The selection before the spring-loaded key went down (0: none) and the command
    // the key selected; both 0 outside a key-down and its key-up.
    int32_t GetCommandToRestore() const { return fCommandToRestore; }
    int32_t GetKeyCommand() const { return fKeyCommand; }

private:
    int32_t fCommandToRestore;
    int32_t fKeyCommand;
};
