// What every platform window does alike.
#include "KRPlatformWindow.h"

TKRPlatformWindow::TKRPlatformWindow(const TKRWindowInfo& info)
    : fInfo(info), fClientObject(nullptr), fCreated(false)
{
}

TKRPlatformWindow::~TKRPlatformWindow() {}

void TKRPlatformWindow::SpareHookA(uint32_t) {}
void TKRPlatformWindow::SpareHookB(uint32_t) {}
void* TKRPlatformWindow::GetClientObject() { return fClientObject; }
// The pointer is only stored. The destructor does not delete it, so its lifetime stays with the
// caller.
void TKRPlatformWindow::SetClientObject(void* client) { fClientObject = client; }

// White, at full strength in each 16-bit channel.
void TKRPlatformWindow::GetBackgroundColor(TKRColorRGB16& color)
{
    color = TKRColorRGB16(65535, 65535, 65535);
}

void TKRPlatformWindow::SpareHookC(uint32_t) {}
void TKRPlatformWindow::SpareHookD(uint32_t) {}
void TKRPlatformWindow::SpareHookE(uint32_t, uint32_t) {}

// Zero in both directions sets no lower limit.
void TKRPlatformWindow::GetMinimumSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

// Only records the state for GetSizeState; nothing on screen changes here, and the second argument
// is ignored.
void TKRPlatformWindow::SetSizeState(uint32_t sizeState, uint32_t) { fInfo.sizeState = sizeState; }
uint32_t TKRPlatformWindow::GetSizeState() { return fInfo.sizeState; }
