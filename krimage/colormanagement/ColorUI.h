// The colour-management panel: a node part holding the monitor-profile pop-up 'CMMP'
// and the button 'CMCB', which opens the monitor profile dialog ('Dlog' 11005). The
// dialog describes the monitor by its gamma, the chromaticities of its primaries, a
// white point and a description; confirmed, it builds a display profile of them, saves
// it where the person chooses, makes it the default display transform's monitor
// profile and announces 'Cdon', on which the panel enables and selects the pop-up's
// first item.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"

class TKRColorTransform;

constexpr const char* KRColorUISourcePath = "krimage/colormanagement/ColorUI";
constexpr int16_t KRMonitorProfileDialogID = 11005;
constexpr int32_t KRColorUILineNoDialog = 452;
constexpr uint32_t KRMonitorProfileDone = 0x43646F6E; // 'Cdon'

// The luminances the dialog gives the primaries.
constexpr float KRRedLuminance = 0.27f;
constexpr float KRGreenLuminance = 0.65f;
constexpr float KRBlueLuminance = 0.08f;

class TColorUINodePart : public TKFNodePart {
public:
    static const char kClassName[];

    TColorUINodePart();
    ~TColorUINodePart() override;
    static void Create(TKRCountedPtr<TColorUINodePart>& out);

    const char* GetClassName() override;
    // 5 from 'CMCB' runs the dialog on the default display transform; 'Cdon' enables
    // and selects item 0 of 'CMMP'. Neither counts as taken.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // Whether the person confirmed. A missing dialog raises KRErrBadParameter at line
    // 452 before anything changed.
    bool RunMonitorProfileDialog(TKRColorTransform* transform);
};
