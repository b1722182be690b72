// The stage of the edit-text layout tests: an application with the edit text's string
// lists, the Undo and Redo menu texts and the spin control's arrows as its resources,
// fonts whose lines are 14 pixels high (ascent 9, descent 3, no leading) and a recording
// context whose characters are 7 pixels wide, in a fake window of 400 x 300 at (100, 50)
// on the screen. A field sits at the top left of a holder node of its size, so that its
// local (x, y) lies at the holder's position plus (x, y) in the window and 100 and 50
// further on the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFEditTextTestSupport.h"
#include "parts/KFNodePart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFProgressResources.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedFonts.h"
#include "support/KRScriptedInput.h"
#include "support/KRStringListBytes.h"
#include "support/ResourceFileBuilder.h"

namespace kfeditlayout {

constexpr int32_t kCharWidth = 7;
constexpr int32_t kAscent = 9;
constexpr int32_t kDescent = 3;
constexpr int32_t kLineHeight = kAscent + kDescent + 2;
const TKRRect kClientOnScreen(100, 50, 500, 350);

class EditTextStage : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        kfedittext::AddEditTextResources(b);
        kfprogress::AddProgressResources(b);
        AddResources(b);
        OpenResources(b);
        fSeparator = KRSetDecimalSeparatorSource([]() -> uint8_t { return '.'; });
        context.charWidth = kCharWidth;
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        window->Adopted()->client = kClientOnScreen;
        window->context = &context;
        // The loop draws what is pending on the screen: the same context.
        window->Adopted()->screen = &context;
    }
    void TearDown() override
    {
        app->DropQueued();
        KFSetFirstResponder(nullptr);
        for (TKRCountedPtr<TKFEditTextPart>& field : fields)
            field = nullptr;
        holders.clear();
        window->context = nullptr;
        window->Adopted()->screen = nullptr;
        window->Close();
        window = nullptr;
        KRSetDecimalSeparatorSource(fSeparator);
        KRSetTextEditing(false);
        ApplicationTest::TearDown();
    }

    // Further resources of a test suite.
    virtual void AddResources(ResourceFileBuilder&) {}

    // A field of the info tokens and text in a holder of the bounds, in the window (or in
    // the node given).
    TKFEditTextPart* Place(const std::string& info, const std::string& text, const TKRRect& bounds,
                           TKFNodePart* into = nullptr)
    {
        TKRCountedPtr<TKFNodePart> holder;
        TKFNodePart::Create(holder);
        holder->SetBounds(bounds, false, false);
        (into ? into : static_cast<TKFNodePart*>(window.Get()))->AddChild(holder);
        TKRCountedPtr<TKFEditTextPart> field = kfedittexttest::ReadField(info, text);
        EXPECT_TRUE(field);
        holder->AddChild(field);
        field->SetBounds(TKRRect(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top),
                         false, false);
        holders.push_back(holder);
        fields.push_back(field);
        return field.Get();
    }

    // A field's local rectangle in the window.
    static TKRRect InWindow(TKFLeafPart* part, TKRRect rect)
    {
        part->LocalToRootRect(rect);
        return rect;
    }
    static TKRPoint OnScreen(TKFLeafPart* part, TKRPoint point)
    {
        part->LocalToScreenPoint(point);
        return point;
    }

    KRFakeFonts fonts{true, kAscent, kDescent};
    KFTestContext context;
    KRScriptedInput input;
    TKRCountedPtr<KFFakeWindowPart> window;
    std::vector<TKRCountedPtr<TKFNodePart>> holders;
    std::vector<TKRCountedPtr<TKFEditTextPart>> fields;
    KRDecimalSeparatorSource fSeparator = nullptr;
};

} // namespace kfeditlayout
