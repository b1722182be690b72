// The walk's hands: platform events made from the window messages a person's mouse and
// keyboard would send the desktop window, posted into the framework's queue, with the
// mouse and key state that tracking polls answered from a script.
#pragma once

#include <cstdint>
#include <string>

#include "KRRect.h"
#include "support/KRScriptedInput.h"

class TWalkInput {
public:
    TWalkInput();

    // The scripted clock follows the system's, so that timers and waits behave as at a
    // person's desk; each read still moves it on, so no polling loop waits forever.
    void FollowClock();

    void Click(const TKRPoint& screen);
    // Pressed at from, moved to to with the button held, released there.
    void Drag(const TKRPoint& from, const TKRPoint& to);
    // Each character as the keyboard's character message gives it.
    void Type(const std::string& text);
    void Character(char c);
    // The letter's key pressed with Control held, as a menu key equivalent is.
    void ControlKey(char letter);

private:
    // The desktop window's handle.
    void* Target();
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam, const TKRPoint& screen);
    void PostMouse(uint32_t message, const TKRPoint& screen);

    KRScriptedInput fInput;
    TKRPoint fLast;
};
