// The HTML window on Windows keeps its bounds and shows, opens and fetches nothing.
#include <gtest/gtest.h>
// Winsock's header must come before the system header.
#include <winsock2.h>

#include <windows.h>

#include <memory>

#include "KRHtmlWindow.h"
#include "KRMemMgrInternal.h"
#include "KRString.h"
#include "support/KRTestHttpServer.h"

namespace {

std::unique_ptr<TKRHtmlWindow> NewWindow()
{
    return std::unique_ptr<TKRHtmlWindow>(KRNewHtmlWindow(nullptr));
}

} // namespace

TEST(HtmlWindow, BoundsReadBackAsSet)
{
    std::unique_ptr<TKRHtmlWindow> window = NewWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetBounds(), TKRRect(0, 0, 0, 0));
    const TKRRect cases[] = {TKRRect(10, 20, 310, 220), TKRRect(-5, -7, 0, 3),
                             TKRRect(40, 30, 20, 10)}; // kept as given, not reordered
    for (const TKRRect& bounds : cases) {
        window->SetBounds(bounds);
        EXPECT_EQ(window->GetBounds(), bounds);
    }
}

TEST(HtmlWindow, OtherSlotsChangeNothing)
{
    std::unique_ptr<TKRHtmlWindow> window = NewWindow();
    ASSERT_NE(window, nullptr);
    window->SetBounds(TKRRect(1, 2, 3, 4));
    int argument = 5;
    window->ShowContent(TKRDynamicString("<p>text</p>"));
    window->ShowContent(TKRDynamicString(""));
    window->SpareHookA(&argument);
    window->SpareHookA(nullptr);
    window->SpareHookB();
    EXPECT_EQ(window->GetBounds(), TKRRect(1, 2, 3, 4));
    EXPECT_EQ(argument, 5);
}

TEST(HtmlWindow, AnAddressIsNeverFetched)
{
    KRTestHttpServer server;
    ASSERT_TRUE(server.Running());
    const std::string url = server.Url(server.UniquePath("shown"));
    std::unique_ptr<TKRHtmlWindow> window = NewWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NO_THROW(window->ShowContent(TKRDynamicString(url.c_str())));
    // Long enough for a fetch or a launched browser to have reached the server.
    Sleep(1000);
    EXPECT_EQ(server.Connections(), 0);
}

TEST(HtmlWindow, NoMemoryGivesNoWindowAndRaisesNothing)
{
    KRMemFailAllocationAt(1);
    TKRHtmlWindow* window = reinterpret_cast<TKRHtmlWindow*>(1);
    EXPECT_NO_THROW(window = KRNewHtmlWindow(nullptr));
    KRMemStopFailingAllocations();
    EXPECT_EQ(window, nullptr);
    delete window;
}
