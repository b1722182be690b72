// The interface defaults: one object of the core, built at program start right after
// the core's globals and before any window exists. Its construction gives the twelve
// standard text styles their sizes, faces and families, and sets the line-break
// character and the interface settings that parts read when they are made.
#pragma once

#include <cstdint>

class TKRInterfaceDefaults {
public:
    // Asks the system whether it is of the NT family.
    TKRInterfaceDefaults();
    // With the answer given: the NT family names the families "VelaFont" and
    // "VelaFont Italic", other systems "Vela Sans".
    explicit TKRInterfaceDefaults(bool windowsNT);
    TKRInterfaceDefaults(const TKRInterfaceDefaults&) = delete;
    TKRInterfaceDefaults& operator=(const TKRInterfaceDefaults&) = delete;

    // The character that ends a line in text layout.
    uint16_t lineBreakCharacter = 13;
    // Pop-up menus close by themselves.
    bool popupMenusCloseThemselves = false;
    // The text pop-up insets its text by 6, 2 and 10 pixels (else 8, 1 and 21).
    bool textPopupLayout = true;

private:
    void Fill(bool windowsNT);
};

extern TKRInterfaceDefaults g_KRInterfaceDefaults;

// Check boxes and radio parts made while their byte is on accept the first-responder
// role. Both are 0 when the program is loaded; the defaults above switch them on.
extern uint8_t g_KRCheckboxTakesFocus;
extern uint8_t g_KRRadioTakesFocus;
