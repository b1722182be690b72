// The automatic interface's scene for the screen test, kept apart from the system's
// headers: a test class without a 'Node' interface whose parameter map has an entry of
// every kind the builder makes a control for, shown by a component user-interface part
// in a windoid.
#pragma once

#include <memory>

#include "KRRect.h"

class TKFWindoidPart;

class QMAutoInterfaceScene {
public:
    QMAutoInterfaceScene();
    ~QMAutoInterfaceScene();
    // The application, the server, the host and the two families, over the program's
    // data and the test's artwork.
    void Start();
    // Whether the component was shown with an automatic interface.
    bool Fill(TKFWindoidPart* panel);
    // The controls the interface holds, by the parameters' keys.
    int CountControls();
    // The integer field on the screen.
    TKRRect CountFieldOnScreen();
    void Stop();

private:
    struct Parts;
    std::unique_ptr<Parts> fParts;
};
