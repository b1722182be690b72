/*
 * Turns scripted clicks, drags and keys into window messages, wraps each in a platform event and
 * posts it to the framework's queue. Every gesture first sets the scripted buttons, positions or
 * keys and only then posts, because each event is built under the key state of that moment. Mouse
 * messages pass through PostMouse, which records the last point; key messages reuse that point as
 * their position.
 */
#include "WalkInput.h"

#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include "KREvent.h"
#include "KRPlatformWindow.h"
#include "TWIN_KRPlatformEvent.h"
#include "windows/KFDesktopWindow.h"

namespace {

// Enough button reads for a tracking loop to follow the whole path before the release.
constexpr size_t kHeldReads = 400;
constexpr int32_t kDragSteps = 10;

} // namespace

TWalkInput::TWalkInput() : fLast(0, 0)
{
    fInput.now = GetTickCount();
    fInput.tickStep = 1;
}

void TWalkInput::FollowClock()
{
    const uint32_t now = GetTickCount();
    // The signed difference moves the clock forward only, and still works when the tick count
    // wraps: from 0xFFFFFFF0 to 5 it is 21.
    if (int32_t(now - fInput.now) > 0)
        fInput.now = now;
}

void* TWalkInput::Target()
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    TKRPlatformWindow* platform = desktop ? desktop->GetPlatformWindowPtr() : nullptr;
    return platform ? platform->GetNativeHandle() : nullptr;
}

void TWalkInput::Post(uint32_t message, uintptr_t wParam, intptr_t lParam, const TKRPoint& screen)
{
    MSG record = {};
    record.hwnd = static_cast<HWND>(Target());
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.time = GetTickCount();
    record.pt.x = screen.x;
    record.pt.y = screen.y;
    // The message is classified here, with the scripted key state of this moment.
    auto* event = new TWIN_KRPlatformEvent(record, true);
    // Only a refused event is deleted here; an accepted one must still exist when the queue hands
    // it out.
    if (!KRPostEvent(event))
        delete event;
}

void TWalkInput::PostMouse(uint32_t message, const TKRPoint& screen)
{
    POINT client = {screen.x, screen.y};
    ScreenToClient(static_cast<HWND>(Target()), &client);
    const LPARAM where = MAKELPARAM(uint16_t(int16_t(client.x)), uint16_t(int16_t(client.y)));
    Post(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, where, screen);
    fLast = screen;
}

void TWalkInput::Click(const TKRPoint& screen)
{
    fInput.buttonReads = fInput.positionReads = 0;
    fInput.buttons.clear();
    fInput.positions.assign(1, screen);
    fInput.keysDown = {VK_LBUTTON};
    PostMouse(WM_LBUTTONDOWN, screen);
    // Cleared before the release is posted, so that its event is built with the button up.
    fInput.keysDown.clear();
    PostMouse(WM_LBUTTONUP, screen);
}

void TWalkInput::Drag(const TKRPoint& from, const TKRPoint& to)
{
    fInput.buttonReads = fInput.positionReads = 0;
    fInput.buttons.assign(kHeldReads, true);
    fInput.positions.clear();
    // Eleven points, both ends included: from x 100 to 124 the sixth, with i at 5, is 112, and the
    // last is exactly to.
    for (int32_t i = 0; i <= kDragSteps; ++i)
        fInput.positions.push_back(TKRPoint(from.x + (to.x - from.x) * i / kDragSteps,
                                            from.y + (to.y - from.y) * i / kDragSteps));
    fInput.keysDown = {VK_LBUTTON};
    PostMouse(WM_LBUTTONDOWN, from);
    for (int32_t i = 1; i <= kDragSteps; ++i)
        PostMouse(WM_MOUSEMOVE, fInput.positions[size_t(i)]);
    fInput.keysDown.clear();
    PostMouse(WM_LBUTTONUP, to);
}

void TWalkInput::Character(char c)
{
    fInput.keysDown.clear();
    Post(WM_CHAR, WPARAM(uint8_t(c)), 1, fLast);
}

void TWalkInput::Type(const std::string& text)
{
    for (char c : text)
        Character(c);
}

void TWalkInput::ControlKey(char letter)
{
    fInput.keysDown = {VK_CONTROL};
    Post(WM_KEYDOWN, WPARAM(uint8_t(letter)), 1, fLast);
    fInput.keysDown.clear();
    Post(WM_KEYUP, WPARAM(uint8_t(letter)), LPARAM(0xC0000001), fLast);
}
