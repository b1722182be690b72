// The main frame window as the application drives it: minimised by a command,
// restored on a quit request, its rectangle remembered in windowed mode, switched
// between desktop and windowed mode. The platform's frame joins through
// KFSetMainFrameCalls; while none is installed there is no frame (a console program
// has none): nothing is minimised or restored and the state reads normal.
#pragma once

#include <cstdint>

#include "KRRect.h"

enum : uint32_t {
    KFMainFrameNormal = 0,
    KFMainFrameMinimized = 1,
    KFMainFrameMaximized = 2,
};

struct KFMainFrameCalls {
    void (*minimize)();
    // Restores the frame when minimised, else shows it.
    void (*restore)();
    uint32_t (*getState)();
    // Screen coordinates.
    void (*getRect)(TKRRect& rect);
    void (*setMode)(bool desktop, const TKRRect& windowedBounds);
};

// Answers the calls installed before (null: none); null leaves the program without a
// frame.
const KFMainFrameCalls* KFSetMainFrameCalls(const KFMainFrameCalls* calls);
bool KFHasMainFrame();
void KFMinimizeMainFrame();
void KFRestoreMainFrame();
uint32_t KFGetMainFrameState();
// Unchanged without a frame.
void KFGetMainFrameRect(TKRRect& rect);
void KFSetMainFrameMode(bool desktop, const TKRRect& windowedBounds);
