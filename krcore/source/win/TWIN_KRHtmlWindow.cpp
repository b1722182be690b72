// The HTML window on Windows: a placeholder that keeps its bounds and shows nothing.
#include "KRHtmlWindow.h"

namespace {

class TWIN_KRHtmlWindow : public TKRHtmlWindow {
public:
    void ShowContent(const TKRString&) override {}
    void SpareHookA(void*) override {}
    void SpareHookB() override {}
};

} // namespace

TKRHtmlWindow* KRNewHtmlWindow(TKRPlatformWindow*)
{
    try {
        return new TWIN_KRHtmlWindow;
    } catch (...) {
        return nullptr;
    }
}
