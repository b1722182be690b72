// The tool-tip window's resource for tests: 'Wind' 1600, a tip window of the menu kind,
// 100 x 20, that leaves its placement to the behaviour, whose 'TTxt' label fills it.
#pragma once

#include <string>
#include <vector>

#include "support/KFPartTestSupport.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFToolTipWindow.h"

// Made while no desktop stands: the written window joins no layer.
inline std::string KFToolTipWindowRecord()
{
    TKRCountedPtr<TKFToolTipWindow> window;
    TKFToolTipWindow::Create(window);
    window->SetKind(KFWindoidKindMenu);
    // The behaviour places the tip: its first show must not place it again.
    window->SetForcesPlacement(false);
    window->SetBounds(TKRRect(0, 0, 100, 20), false, false);
    TKRCountedPtr<TKFStaticTextPart> text;
    TKFStaticTextPart::Create(text);
    text->SetPartID(KFToolTipTextPartID);
    text->SetBounds(TKRRect(0, 0, 100, 20), false, false);
    window->AddContentPart(text, false);
    const std::string record = KFWrittenRecord(window);
    window->Close();
    return record;
}

inline void KFAddToolTipWindow(ResourceFileBuilder& b, const std::string& record)
{
    b.Add(KFCode("Wind"), KFToolTipWindowID, std::vector<uint8_t>(record.begin(), record.end()));
}
