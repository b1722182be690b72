// The behaviour that lists the application's windows and documents in the windows
// menu (menu 8). So far it keeps its state, which the application marks out of date;
// building the list and its commands join it with the documents.
#pragma once

#include <cstdint>

#include "KFBehavior.h"

class TKFApplication;

class TKRWindowsMenuBehavior : public TKFBehavior {
public:
    explicit TKRWindowsMenuBehavior(TKFApplication* application)
        : firstItem(-1), lastItem(-1), firstDocumentItem(-1), upToDate(0), menuID(8),
          application(application)
    {
    }

    int16_t firstItem; // -1: no generated items stand in the menu
    int16_t lastItem;
    int16_t firstDocumentItem;
    uint8_t upToDate;
    int16_t menuID;
    TKFApplication* application; // not counted
};
