// The component tree explorer's scene for the screen test, kept apart from the system's
// headers (they declare identifiers of the same names as the component interfaces'): a
// test family of a canvas holding layers, each layer with an interface of its own and a
// fill and a mask slot, read as an explorer from a part record (the tree pane in a
// scroll part, the area and the split bar) and put into a windoid, the first layer
// selected.
#pragma once

#include <cstdint>
#include <memory>

#include "KRRect.h"

class TKFWindoidPart;

class QMComponentExplorerScene {
public:
    QMComponentExplorerScene();
    ~QMComponentExplorerScene();
    // The application, the server, the host and the family, over the program's data and
    // the test's artwork.
    void Start();
    void Fill(TKFWindoidPart* panel);
    // Lets the preview worker draw every preview asked for so far.
    void RunPreviews();
    // How many area rows are shown, and the selected layer's interface on the screen
    // (empty without one).
    int32_t AreaRowCount();
    TKRRect InterfaceOnScreen();
    // How many rows show their slot's leaf interface in place of its class name.
    int32_t FilledSlotInterfaces();
    // The large preview's part on the screen, and the colour the renderer paints the
    // selected layer with (0x00RRGGBB).
    TKRRect LargePreviewOnScreen();
    uint32_t LayerColour();
    // The explorer goes, then everything Start made.
    void Stop();

private:
    struct Parts;
    std::unique_ptr<Parts> fParts;
};
