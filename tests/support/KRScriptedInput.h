// Scripted clock, mouse, key and modifier state and keyboard queue for tests of code
// that polls them. While a script is installed the core reads it instead of the system.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "KREvent.h"
#include "KRSystemUtilities.h"

class KRScriptedInput {
public:
    // Installs itself as the tick and input source; the destructor puts back what
    // was installed before.
    KRScriptedInput();
    ~KRScriptedInput();
    KRScriptedInput(const KRScriptedInput&) = delete;
    KRScriptedInput& operator=(const KRScriptedInput&) = delete;

    // Every tick read answers now, then adds tickStep.
    uint32_t now = 0;
    uint32_t tickStep = 0;
    // Each button read takes the next entry; past the end the buttons are up.
    std::vector<bool> buttons;
    // Each position or modifier read takes the next entry; past the end the last one
    // repeats (the default before any entry).
    std::vector<TKRPoint> positions;
    std::vector<KRModifierState> modifiers;
    std::set<uint8_t> leadBytes;
    // Keys that GetKeyState and KRIsKeyDown report down; every other key is up and
    // untoggled.
    std::set<int32_t> keysDown;
    // The keyboard layout (US English unless a test sets another).
    uint32_t keyboardLayout = 0x04090409;
    // The keyboard messages waiting, oldest first.
    std::deque<KRKeyMessage> keyQueue;
    // Every KRSetCursorPosition, in order; the system cursor stays where it is.
    std::vector<TKRPoint> cursorMoves;

    int buttonReads = 0;
    int positionReads = 0;
    int modifierReads = 0;
    int tickReads = 0;

private:
    static uint32_t Tick();
    static bool ButtonDown();
    static void Position(TKRPoint* where);
    static const KRModifierState* Modifiers();
    static bool LeadByte(uint8_t byte);
    static int16_t KeyState(int32_t virtualKey);
    static uint32_t KeyboardLayout();
    static void MoveCursor(const TKRPoint& where);
    static bool KeyDown(uint16_t virtualKey);
    static bool PeekKey(KRKeyMessage& key);
    static void RemoveKey();

    KRInputSource fSource;
    const KRInputSource* fOldSource;
    KRKeyQueueSource fKeyQueue;
    const KRKeyQueueSource* fOldKeyQueue;
    uint32_t (*fOldTick)();
    KRScriptedInput* fOuter;
    KRModifierState fCurrent;
};
