// What every windoid adornment shares: the mouse options each class sets, that none is
// ever written, and the request a click turns into on its way to the windoid.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/KFCode.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"
#include "support/StreamTestSupport.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// Stands where the windoid would: keeps the last request that reached it.
class RequestCatcher : public TKFNodePart {
public:
    // Takes windoid requests and leaves other messages to the base class. The data is the address
    // of a request, copied here so the test can look at it after the send has returned; 1 reports
    // the message as handled.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFWindoidRequestMessage)
            return TKFNodePart::HandleMessage(code, sender, data);
        ++count;
        last = *reinterpret_cast<const KFWindoidRequest*>(data);
        lastSender = sender;
        return 1;
    }
    int count = 0;
    KFWindoidRequest last{-1, 0, TKRPoint(0, 0), nullptr};
    TKFResponder* lastSender = nullptr;
};

struct OptionCase {
    const char* name;
    // A function and not a finished part, so each adornment is created inside the loop, just
    // before its checks.
    std::function<TKRCountedPtr<TKFLeafPart>()> make;
    bool invalidatesWhole;
    int32_t targetMode;
};

// The local pointer gives up its count on return, so the result holds the adornment through a
// count of its own, as the common leaf type that lets one table cover all classes.
template <class T> TKRCountedPtr<TKFLeafPart> Make()
{
    TKRCountedPtr<T> made;
    T::Create(made);
    return TKRCountedPtr<TKFLeafPart>(made.Get());
}

class WindoidAdornments : public testing::Test {
protected:
    // The last test makes a windoid and doesn't close it, so the window list is emptied here.
    void TearDown() override { KFClearWindowList(); }
};

TEST_F(WindoidAdornments, EachClassSetsItsMouseOptionsAndNoneIsWritable)
{
    const OptionCase cases[] = {
        {"title bar", Make<TKFTitleBarAdornment>, true, 1},
        {"side bar", Make<TKFSideBarAdornment>, true, 1},
        {"resizer", Make<TKFResizerAdornment>, false, 1},
        {"shadow", Make<TKFShadowAdornment>, false, 0},
        {"frame", Make<TKFFrameAdornment>, true, 0}, // the frame part's own whole redraw
        {"mini drawer", Make<TKFMiniDrawerAdornment>, true, 0},
        {"button bar", Make<TKFButtonBarAdornment>, true, 1},
    };
    for (const OptionCase& c : cases) {
        TKRCountedPtr<TKFLeafPart> adornment = c.make();
        ASSERT_NE(adornment.Get(), nullptr) << c.name;
        // The option is stored as a number, and any value but 0 counts as on.
        EXPECT_EQ(adornment->GetPartInfo().invalidatesWhole != 0, c.invalidatesWhole) << c.name;
        EXPECT_EQ(adornment->GetCoverMode(), c.targetMode) << c.name;
        EXPECT_FALSE(adornment->IsPersistent()) << c.name;
    }
}

size_t CountOf(const std::string& text, const std::string& word)
{
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

TEST_F(WindoidAdornments, ANodeWritesItsOtherChildrenButNoAdornment)
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    TKRCountedPtr<TKFNodePart> plain;
    TKFNodePart::Create(plain);
    node->AddChild(plain);
    TKRCountedPtr<TKFLeafPart> bar = Make<TKFTitleBarAdornment>();
    node->AddChild(bar);
    TKRCountedPtr<TKFLeafPart> frame = Make<TKFFrameAdornment>();
    node->AddChild(frame);

    const std::string written = KFWrittenRecord(node);
    // Two class entries are the node itself and its plain child. The title bar and the frame are
    // children as well, and would make it four if they were written.
    EXPECT_EQ(CountOf(written, "PCls"), 2u) << written;
    EXPECT_EQ(written.find("Adornment"), std::string::npos) << written;
}

TEST_F(WindoidAdornments, ARequestReachesTheParentWithTheScreenPointAndTheEvent)
{
    TKRCountedPtr<RequestCatcher> catcher;
    TKRCountedPtrOut<RequestCatcher>(&catcher).AdoptNew(new RequestCatcher);
    TKRCountedPtr<TKFResizerAdornment> box;
    TKFResizerAdornment::Create(box);
    // The request travels to the parent, so the catcher has to own the box before anything is
    // sent.
    catcher->AddChild(box);
    box->SetBounds(TKRRect(30, 40, 50, 60), false, false);

    TKRPoint expected(3, 4);
    box->LocalToScreenPoint(expected);
    // Only a recognisable address: it points to a TKRPoint, so it may be compared but never read
    // as an event.
    TKRPlatformEvent* event = reinterpret_cast<TKRPlatformEvent*>(&expected);
    box->SendWindoidRequest(KFWindoidRequestResize, KFWindoidEdgeBottom | KFWindoidEdgeRight,
                            TKRPoint(3, 4), event);

    ASSERT_EQ(catcher->count, 1);
    EXPECT_EQ(catcher->last.request, KFWindoidRequestResize);
    // Two edge flags joined by OR, 8 and 2, make 10; both must arrive.
    EXPECT_EQ(catcher->last.edges, 10u);
    EXPECT_EQ(catcher->last.screenPoint, expected);
    EXPECT_NE(expected, TKRPoint(3, 4)); // the box is not at the origin: the point moved
    EXPECT_EQ(catcher->last.mouseDown, event);
    // The sender is the box seen as a responder, so the comparison uses that same view of it.
    EXPECT_EQ(catcher->lastSender, box->AsResponder());
}

TEST_F(WindoidAdornments, TheWindoidCarriesOutItsTitleBarsRequest)
{
    TKRWindowInfo info;
    info.bounds = TKRRect(40, 50, 240, 150);
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
    TKRCountedPtr<TKFTitleBarAdornment> bar;
    windoid->GetTitleBar(bar);
    ASSERT_NE(bar.Get(), nullptr);
    // The request can only reach the windoid if it is the bar's direct parent, so this is settled
    // before sending.
    ASSERT_EQ(bar->GetParentLeafPtr(), windoid.Get());

    bar->SendWindoidRequest(KFWindoidRequestMinimize, 0, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(windoid->GetDisplayState(), KFWindoidStateMinimized);
    // Starts from the minimized state just reached, so getting back to normal proves the second
    // request was carried out too.
    bar->SendWindoidRequest(KFWindoidRequestNormal, 0, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(windoid->GetDisplayState(), KFWindoidStateNormal);
}

} // namespace
