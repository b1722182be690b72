// The chooser with a preview: the calls its preview part gets, in order, when the part
// is handed over, when the component changes and when a value inside changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "componentserver/ComponentClass.h"
#include "comsupport/comsupportui/ChooserTestSupport.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/SingleCompChooserWithPreview.h"

namespace singlecompchooserwithpreviewtest {

class FakePreview : public TKFLeafPart, public IComponentPreviewPart {
public:
    static void Create(TKRCountedPtr<FakePreview>& out)
    {
        TKRCountedPtrOut<FakePreview>(&out).AdoptNew(new FakePreview);
    }
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id != IID_IComponentPreviewPart)
            return TKFLeafPart::QueryInterface(id, slot);
        KRAssignCountedRef<IComponentPreviewPart>(
            static_cast<TKRCountedPtr<IComponentPreviewPart>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    uint32_t AddRef() override { return TKFLeafPart::AddRef(); }
    uint32_t Release() override { return TKFLeafPart::Release(); }
    void ShowComponent(IComponentParameters* component) override
    {
        calls.push_back(component ? "show " + std::to_string(component->GetClassID() == kRedClass)
                                  : std::string("show none"));
    }
    void SetPreviewActive(bool active) override { calls.push_back(active ? "active" : "inactive"); }
    void RefreshPreview() override { calls.push_back("refresh"); }
    void Invalidate() override { calls.push_back("invalidate"); }
    void RedrawNow() override { calls.push_back("redraw"); }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

class PreviewChooser : public ChooserTest {
protected:
    void SetUp() override
    {
        ChooserTest::SetUp();
        TSingleCompChooserWithPreview::Create(chooser);
        parent->AddChild(chooser.Get());
        FakePreview::Create(preview);
    }
    void TearDown() override
    {
        chooser = nullptr;
        preview->Close();
        preview = nullptr;
        ChooserTest::TearDown();
    }
    TKRCountedPtr<TSingleCompChooserWithPreview> chooser;
    TKRCountedPtr<FakePreview> preview;
};

TEST_F(PreviewChooser, PreviewFollowsTheComponentInOrder)
{
    chooser->Setup(kTestFamily, true, false, Make(kRedClass)->AsParameters(), false);
    TKRCountedPtr<IComponentPreviewClient> client;
    ASSERT_EQ(chooser->QueryInterface(IID_IComponentPreviewClient, &client), KRNoErr);
    client->SetPreviewPart(preview->AsPart());
    EXPECT_EQ(preview->calls, (Calls{"show 1", "active", "invalidate"}));

    // The same part again: refreshed, then shown again.
    preview->calls.clear();
    chooser->SetPreviewPart(preview->AsPart());
    EXPECT_EQ(preview->calls, (Calls{"refresh", "show 1", "active", "invalidate"}));

    // A value inside changed: refreshed and redrawn, before the chooser relays it.
    preview->calls.clear();
    chooser->HandleMessage(5101, chooser->GetContentUIPartPtr()->AsResponder(), 0);
    EXPECT_EQ(preview->calls, (Calls{"active", "refresh", "invalidate", "redraw"}));
    EXPECT_EQ(parent->Heard().back(), 5101u);

    // The none item: nothing shown, inactive.
    preview->calls.clear();
    chooser->ChooseClass(nullptr, false);
    EXPECT_EQ(chooser->CountComponents(), 0u);
    EXPECT_EQ(preview->calls, (Calls{"show none", "inactive", "invalidate"}));

    // Let go: the old part is refreshed once and hears no more.
    preview->calls.clear();
    chooser->SetPreviewPart(nullptr);
    chooser->ChooseClass(nullptr, false);
    EXPECT_EQ(preview->calls, (Calls{"refresh"}));
    EXPECT_STREQ(chooser->GetClassName(), "TSingleCompChooserWithPreview");
}

} // namespace singlecompchooserwithpreviewtest
