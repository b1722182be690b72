// The application's idle pass refreshes the active toolbars around its command-status
// pass: what the pass reports enables tools, and click tools follow the menus after it.
#include <gtest/gtest.h>

#include <vector>

#include "support/KFKnownCommandsBar.h"
#include "support/KFTestApplication.h"
#include "support/KRUIImageBytes.h"
#include "toolbars/KFToolbarPart.h"

namespace {

// Reports command 1 enabled to the toolbars in its command-status pass.
class Reporter : public TKFResponder {
public:
    // Only this report can enable the first tool in the test below, because that tool has click
    // command -1 and so no menu item to follow.
    void DoUpdateCommands() override
    {
        ++passes;
        KFEnableToolbarCommand(1, true);
        TKFResponder::DoUpdateCommands();
    }
    int passes = 0;
};

class ToolbarIdle : public ApplicationTest {};

TEST_F(ToolbarIdle, TheIdlePassRefreshesActiveToolbarsAroundTheCommandPass)
{
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 100, kruimage::GreyImage(20, 20, 100));
    OpenResources(b);
    KFKnownCommandsBar menus;
    // Command 500 is the click command of the second tool, which takes its state from this item
    // and not from the reporter.
    menus.known = {{500, true}};
    TKRCountedPtr<Reporter> reporter;
    TKRCountedPtrOut<Reporter>(&reporter).AdoptNew(new Reporter);
    reporter->SetNextResponder(app.Get());
    KFSetFirstResponder(reporter);

    TKRCountedPtr<TKFToolbarPart> bar;
    TKFToolbarPart::Create(bar);
    const int16_t ids[6] = {100, 0, 0, 0, 0, 0};
    // The three tools share one image and differ in what speaks for them: command 1 is reported,
    // command 2 has click command 500, and command 3 has neither.
    bar->AddTool(1, 5, ids, 0, TKRString255(), -1, false, false, -1);
    bar->AddTool(2, 5, ids, 0, TKRString255(), 500, false, false, -1);
    bar->AddTool(3, 5, ids, 0, TKRString255(), -1, false, false, -1);
    TTopTool* tools[3] = {(*bar->GetGroups()[0])[0], (*bar->GetGroups()[0])[1],
                          (*bar->GetGroups()[0])[2]};

    app->fActive = 1;
    app->SetMenusDirty();
    app->Idle();
    EXPECT_EQ(reporter->passes, 1);
    EXPECT_TRUE(tools[0]->IsEnabled()) << "reported during the pass";
    EXPECT_TRUE(tools[1]->IsEnabled()) << "its click command's menu item";
    EXPECT_FALSE(tools[2]->IsEnabled()) << "nobody reported it";

    // The item changes while the menus are not marked dirty, so the next Idle leaves the second
    // tool enabled. Three idle calls therefore make two passes.
    menus.known = {{500, false}};
    app->Idle();
    EXPECT_TRUE(tools[1]->IsEnabled()) << "menus not dirty: no pass";
    // Enabled by hand, so that the check after the next pass tells a reset from a tool that was
    // never touched.
    tools[2]->SetEnabled(true);
    app->SetMenusDirty();
    app->Idle();
    EXPECT_FALSE(tools[1]->IsEnabled());
    EXPECT_FALSE(tools[2]->IsEnabled()) << "every pass starts with the tools disabled";
    EXPECT_TRUE(tools[0]->IsEnabled());
    EXPECT_EQ(reporter->passes, 2);

    bar->SetActive(false);
    // Undoes both links made above before the reporter's counted reference goes away.
    KFSetFirstResponder(nullptr);
    reporter->SetNextResponder(nullptr);
}

} // namespace
