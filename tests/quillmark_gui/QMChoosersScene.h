// The choosers' scene for the screen test, kept apart from the system's headers (they
// declare identifiers of the same names as the component interfaces'): a test family of
// two classes, an expanded single chooser with its preset panel and a multiple chooser
// of two entries, put into a windoid.
#pragma once

#include <memory>

#include "KRRect.h"

class TKFWindoidPart;

class QMChoosersScene {
public:
    QMChoosersScene();
    ~QMChoosersScene();
    // The application, the server, the host and the family, over the program's data and
    // the test's artwork.
    void Start();
    void Fill(TKFWindoidPart* panel);
    // The multiple chooser's remove area on the screen.
    TKRRect RemoveAreaOnScreen();
    bool PresetPanelShown();
    int CountSingleComponents();
    int CountEntries();
    // The rightmost edge of the choosers and the multiple chooser's entries, in the
    // windoid's coordinates.
    int32_t RightmostEdge();
    // The leftmost of those right edges: the one that reaches least far.
    int32_t ShortestReach();
    // The choosers go, then everything Start made.
    void Stop();

private:
    int32_t Reach(bool farthest);
    struct Parts;
    std::unique_ptr<Parts> fParts;
};
