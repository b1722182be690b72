// The component tree's scene for the screen test, kept apart from the system's headers
// (they declare identifiers of the same names as the component interfaces'): a test
// family of a lister and a class with an interface of its own, and a tree of a lister
// holding two of those, the first expanded, with a drop mark on the second, put into a
// windoid.
#pragma once

#include <cstdint>
#include <memory>

#include "KRRect.h"

class TKFWindoidPart;

class QMComponentTreeScene {
public:
    QMComponentTreeScene();
    ~QMComponentTreeScene();
    // The application, the server, the host and the family, over the program's data and
    // the test's artwork.
    void Start();
    void Fill(TKFWindoidPart* panel);
    // The first element's embedded interface on the screen; empty without one.
    TKRRect InterfaceOnScreen();
    // The marked row across the tree's width, on the screen.
    TKRRect MarkedRowOnScreen();
    // The divider's column on the screen.
    TKRRect DividerOnScreen();
    // The replacement mark laid over the tree's background (0x00RRGGBB).
    uint32_t MarkColour();
    int32_t Divider();
    // The tree goes, then everything Start made.
    void Stop();

private:
    struct Parts;
    std::unique_ptr<Parts> fParts;
};
