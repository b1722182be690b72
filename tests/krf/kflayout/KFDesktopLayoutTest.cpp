// The application's default desktop layout: 'Appl' split from the top, the menu bar's
// leaf 'MBar' as its main child and kept by the application, and below it whatever
// the program's hook supplies.
#include <gtest/gtest.h>

#include "core/KFCode.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "support/KFTestApplication.h"

namespace {

// Supplies a leaf 'Docs' for the rest of the desktop when asked to.
class HookedApplication : public KFTestApplication {
public:
    void HookSlot147(TKRCountedPtr<TKFLayoutElement>& out, TKFBinaryLayout* layout) override
    {
        ++hookCalls;
        hookLayout = layout;
        if (!supply) {
            TKFApplication::HookSlot147(out, layout);
            return;
        }
        KFNewLayoutLeaf(out, layout, nullptr);
        out->SetLayoutID(KFCode("Docs"));
    }

    bool supply = false;
    int32_t hookCalls = 0;
    TKFBinaryLayout* hookLayout = nullptr;
};

class DesktopLayout : public ApplicationTest {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        TKRCountedPtrOut<HookedApplication>(&hooked).AdoptNew(new HookedApplication);
        app = hooked.Get();
        KFSetRootResponder(app);
        KFSetCurrentOwner(app);
    }
    void TearDown() override
    {
        hooked = nullptr;
        ApplicationTest::TearDown();
    }

    TKRCountedPtr<HookedApplication> hooked;
};

TEST_F(DesktopLayout, TheMenuBarLeafRunsAlongTheTopAndIsKept)
{
    TKRCountedPtr<TKFLayoutElement> layout;
    hooked->BuildDesktopLayout(layout);
    ASSERT_TRUE(layout);
    TKFBinaryLayout* appl = static_cast<TKFBinaryLayout*>(layout.Get());
    EXPECT_EQ(appl->GetLayoutID(), KFCode("Appl"));
    EXPECT_EQ(appl->GetOrientation(), 1);
    EXPECT_EQ(appl->GetParentElement(), nullptr);
    TKFLayoutElement* bar = appl->GetMainChild();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetLayoutID(), KFCode("MBar"));
    EXPECT_EQ(bar->GetParentElement(), appl);
    EXPECT_EQ(hooked->GetMenuBarLayout(), bar);
    TKRCountedPtr<TKFLayoutLeaf> leaf;
    EXPECT_EQ(bar->QueryInterface(g_KFLayoutLeafInterfaceID, &leaf), KRNoErr);
    // The framework's hook supplies nothing.
    EXPECT_EQ(hooked->hookCalls, 1);
    EXPECT_EQ(hooked->hookLayout, appl);
    EXPECT_EQ(appl->GetSlaveChild(), nullptr);
}

TEST_F(DesktopLayout, TheHooksElementTakesTheRest)
{
    hooked->supply = true;
    TKRCountedPtr<TKFLayoutElement> layout;
    hooked->BuildDesktopLayout(layout);
    TKFBinaryLayout* appl = static_cast<TKFBinaryLayout*>(layout.Get());
    TKFLayoutElement* docs = appl->GetSlaveChild();
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->GetLayoutID(), KFCode("Docs"));
    EXPECT_EQ(layout->FindByID(KFCode("Docs")), docs);
    layout->SetLayoutBounds(TKRRect(0, 0, 800, 600), true);
    // No menu-bar windoid yet: the bar's pane is empty and the rest fills the desktop.
    EXPECT_EQ(docs->GetLayoutBounds(), TKRRect(0, 0, 800, 600));
}

} // namespace
