// The tool-tip window's resources for tests: 'Wind' 1600, a tip window of the menu kind
// that leaves its placement to the behaviour, as a program's is made: its client area
// only the margin round the text (the text's width and height are added when it is
// set), its 'TTxt' label inside that margin growing with it, and its background
// ('NorB' kToolTipBackgroundBody) a light yellow with a one-pixel frame, nine slices
// over a 'UImg' of 16 x 16.
#pragma once

#include <string>
#include <vector>

#include "support/KFPartTestSupport.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KFTestDesktop.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFToolTipWindow.h"

constexpr int16_t kToolTipBackgroundBody = 10910;
constexpr int16_t kToolTipBackgroundImage = 10911;
constexpr uint8_t kToolTipFill[3] = {0xFF, 0xF6, 0xC8};
constexpr uint8_t kToolTipFrame[3] = {0x70, 0x68, 0x50};
// The client area of the record: the margin of 4 either side, one line of text high.
const TKRRect kToolTipClient(0, 0, 8, 18);
const TKRRect kToolTipTextBounds(4, 2, 4, 16);

// A windoid takes a new kind only while a desktop stands: a stand-in of its own, which
// the written window leaves again as it closes.
inline std::string KFToolTipWindowRecord()
{
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFToolTipWindow> window;
    TKFToolTipWindow::Create(window);
    window->SetKind(KFWindoidKindMenu);
    // The kind keeps the options of the first one; a tip has no title bar.
    window->SetHasTitleBar(false);
    // The behaviour places the tip: its first show must not place it again.
    window->SetForcesPlacement(false);
    window->SetBackgroundID(KFWindoidStateNormal, kToolTipBackgroundBody);
    window->SetPlatformBounds(kToolTipClient, false, false);
    TKRCountedPtr<TKFStaticTextPart> text;
    TKFStaticTextPart::Create(text);
    text->SetPartID(KFToolTipTextPartID);
    text->SetBounds(kToolTipTextBounds, false, false);
    TKFConstraints sides;
    sides.stickLeft = sides.stickTop = sides.stickRight = sides.stickBottom = 1;
    text->SetConstraints(sides);
    window->AddContentPart(text, false);
    const std::string record = KFWrittenRecord(window);
    window->Close();
    return record;
}

inline void KFAddToolTipWindow(ResourceFileBuilder& b, const std::string& record)
{
    b.Add(KFCode("Wind"), KFToolTipWindowID, std::vector<uint8_t>(record.begin(), record.end()));
    b.Add(KFCode("UImg"), kToolTipBackgroundImage,
          kruimage::RawImage(16, 16, 3, [](int plane, int x, int y) {
              const bool frame = x == 0 || y == 0 || x == 15 || y == 15;
              return frame ? kToolTipFrame[plane] : kToolTipFill[plane];
          }));
    // Corners keep their place; edges and middle stretch along the sides they hold.
    const std::string slices =
        KFBodySlice("0,0,1,1", "1010", 1) + KFBodySlice("1,0,15,1", "1110", 1) +
        KFBodySlice("15,0,16,1", "0110", 1) + KFBodySlice("0,1,1,15", "1011", 1) +
        KFBodySlice("1,1,15,15", "1111", 1) + KFBodySlice("15,1,16,15", "0111", 1) +
        KFBodySlice("0,15,1,16", "1001", 1) + KFBodySlice("1,15,15,16", "1101", 1) +
        KFBodySlice("15,15,16,16", "0101", 1);
    b.Add(KFCode("Body"), kToolTipBackgroundBody,
          KFResourceText(KFBodyText(kToolTipBackgroundImage, slices)));
}
