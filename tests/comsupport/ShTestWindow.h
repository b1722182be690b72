// A window whose procedure passes every message through the platform's dispatcher, for
// the host's message-hook tests. The system's headers stay in the .cpp: they declare
// identifiers of the same names as the component interfaces'.
#pragma once

#include <cstdint>

class ShTestDispatchWindow {
public:
    ShTestDispatchWindow();
    ~ShTestDispatchWindow();
    ShTestDispatchWindow(const ShTestDispatchWindow&) = delete;
    ShTestDispatchWindow& operator=(const ShTestDispatchWindow&) = delete;

    bool IsMade() const { return fWindow != nullptr; }
    // Posts the message to the window and dispatches it from the queue; true when the
    // dispatcher passed it on to default processing, false when it was swallowed (or
    // never arrived).
    bool PostAndDispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    void* fWindow = nullptr;
};
