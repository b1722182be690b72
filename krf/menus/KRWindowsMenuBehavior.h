// The behaviour that lists the application's windows and documents in the windows
// menu (menu 8): below the menu's fixed items the windows that ask to be listed, then
// one item per open document. It rebuilds the list lazily once the application marks
// it out of date, sets the items' states at every command-status pass and brings a
// window forward when its item is chosen.
#pragma once

#include <cstdint>

#include "core/KFBehavior.h"

class TKFApplication;
class TKFBaseWindow;

// The windows menu's commands.
enum : int32_t {
    KFWindowsMenuCommand1 = 1061,
    KFWindowsMenuCommand2 = 1062,
    KFWindowsMenuCommand5 = 1065,
    KFWindowsMenuCommand6 = 1066,
    KFWindowsMenuCommand7 = 1067,
    KFDocumentLayerCommand = 1069,
};

// Command 1069 maximizes the current room's document windoids, or restores them.

class TKRWindowsMenuBehavior : public TKFBehavior {
public:
    explicit TKRWindowsMenuBehavior(TKFApplication* application)
        : firstItem(-1), lastItem(-1), firstDocumentItem(-1), upToDate(0), menuID(8),
          application(application)
    {
    }

    // Rebuilds the generated items when out of date, then sets every item's state.
    void UpdateCommands() override;
    // A generated item brings its window forward; 1069 switches the document layer.
    bool DoCommand(int32_t command) override;

    int16_t firstItem; // -1: no generated items stand in the menu
    int16_t lastItem;
    int16_t firstDocumentItem;
    uint8_t upToDate;
    int16_t menuID;
    TKFApplication* application; // not counted

private:
    void Rebuild();
};
