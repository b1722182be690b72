// The main frame window as the application drives it: minimised by a command,
// restored on a quit request, its rectangle remembered in windowed mode, switched
// between desktop and windowed mode. The platform's main frame serves unless other
// calls are installed (tests install their own); a console program has no frame, and
// then nothing is minimised or restored and the state reads normal.
#pragma once

#include <cstdint>

#include "KRRect.h"

enum : uint32_t {
    KFMainFrameNormal = 0,
    KFMainFrameMinimized = 1,
    KFMainFrameMaximized = 2,
};

struct KFMainFrameCalls {
    bool (*exists)();
    void (*minimize)();
    // Restores the frame when minimised, else shows it.
    void (*restore)();
    uint32_t (*getState)();
    // Screen coordinates.
    void (*getRect)(TKRRect& rect);
    void (*setMode)(bool desktop, const TKRRect& windowedBounds);
};

// Answers the calls installed before (null: the platform's); null puts the platform's
// back. A null member of installed calls does nothing (exists: the frame exists).
const KFMainFrameCalls* KFSetMainFrameCalls(const KFMainFrameCalls* calls);
bool KFHasMainFrame();
void KFMinimizeMainFrame();
void KFRestoreMainFrame();
uint32_t KFGetMainFrameState();
// Unchanged without a frame.
void KFGetMainFrameRect(TKRRect& rect);
void KFSetMainFrameMode(bool desktop, const TKRRect& windowedBounds);
