// What the family popup, the component lists and the component choosers share: where
// they raise from and the messages they send up the responder chain.
#pragma once

#include <cstdint>

constexpr const char* KRComponentChooserSourceFile = "comsupport/comsupportui/ComponentChooser";

enum : uint32_t {
    // A class chosen, a component set, opened, chosen or dropped.
    KRChooserMessageComponentChanged = 5100,
    // A value inside a component's interface changed.
    KRChooserMessageValueChanged = 5101,
    KRChooserMessageComponentInserted = 5102,
    KRChooserMessageComponentsRemoved = 5103,
    // Something inside a multiple chooser changed.
    KRChooserMessageListChanged = 5104,
    KRChooserMessageCollapseChanged = 5105,
    KRChooserMessageRelayedTracking = 5107,
    KRChooserMessageListTracking = 5108,
};

// The string lists and resources the choosers read from the program's file.
constexpr int16_t KRChooserStringList = 2600; // 1 the none title, 2 the title suffix
constexpr int16_t KRPresetPromptList = 10015; // 1 open, 2 save
constexpr int16_t KRPresetAlertList = 10005;  // 18 a preset of another class
constexpr int16_t KRPresetAlertIndex = 18;
constexpr int16_t KRPresetPanelNamed = 10012; // a family with a second name
constexpr int16_t KRPresetPanelPlain = 10013;
constexpr int16_t KRChooserAddImage = 15030;
constexpr int16_t KRChooserRemoveImage = 15031;
constexpr uint32_t KRPresetFileType = 0x46524243; // 'FRBC'

class TKFCollapsiblePart;

// The width a chooser takes to fit: the given one, and with 'FilH' at least to its
// parent's right edge.
int32_t KRChooserFilledWidth(TKFCollapsiblePart* part, int32_t width);
