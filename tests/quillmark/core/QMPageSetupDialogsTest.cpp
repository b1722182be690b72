// The page-setup panel's two questions from the program's resource data, run modally
// under the scripted pump: the fit question accepted fits the image to the page and
// declined keeps its size; the caption dialog shows the caption, and only OK takes
// what was typed.
#include <gtest/gtest.h>

#include <string>

#include "KRResourceFile.h"
#include "controls/KFEditTextPart.h"
#include "sharedimplementation/PageSetupUI.h"
#include "support/KFDialogoidTestSupport.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"

namespace qmpagesetupdialogstest {

using namespace kfdialogoid;

// A number field as the panel reads it ('re32').
class NumberField : public TKFLeafPart {
public:
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFCode("re32"))
            *static_cast<float*>(value) = number;
        else
            TKFLeafPart::GetValue(value, type);
    }
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (type == KFCode("re32"))
            number = *static_cast<const float*>(value);
        else
            TKFLeafPart::SetValue(value, type, invalidate, notify);
    }
    float number = 0.0f;
};

class PageSetupDialogs : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        TKRCountedPtr<IKRFile> path;
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        TKRResourceFile* data = new TKRResourceFile(path, false, false);
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
        TPageSetupNodePart::Create(panel);
        const struct {
            uint32_t id;
            TKRCountedPtr<NumberField>* field;
        } fields[] = {{KFCode("DWid"), &width}, {KFCode("DHei"), &height}};
        for (const auto& f : fields) {
            TKRCountedPtrOut<NumberField>(f.field).AdoptNew(new NumberField);
            (*f.field)->SetPartID(int32_t(f.id));
            panel->AddChild(*f.field);
        }
        panel->BindChildren();
        // A letter page at 600 dpi; the image 1200 x 600 pixels.
        panel->SetDocumentRect(TKRRect(0, 0, 1200, 600));
        panel->SetPaper(TKRRect(0, 0, 5100, 6600));
    }
    void TearDown() override
    {
        panel->AsPart()->Close();
        panel = nullptr;
        ModalTest::TearDown();
    }
    // The dialog the panel runs, once it shows: what the step does, then the button.
    void Answer(bool ok, std::function<void(TKFDialogoidPart*)> step = nullptr)
    {
        shown = false;
        Then([this, ok, step] {
            auto* dialog = dynamic_cast<TKFDialogoidPart*>(Desktop()->GetModalPart());
            ASSERT_NE(dialog, nullptr) << "no modal dialog";
            shown = true;
            if (step)
                step(dialog);
            const std::vector<int32_t> bar = BarIDs(dialog);
            ASSERT_EQ(bar.size(), 2u) << "OK and Cancel";
            KFPressButtonPart(dialog, ok ? bar[0] : bar[1]);
        });
    }

    TKRCountedPtr<TPageSetupNodePart> panel;
    TKRCountedPtr<NumberField> width, height;
    bool shown = false;
};

TEST_F(PageSetupDialogs, TheFitQuestionFitsOnlyWhenAccepted)
{
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        width->number = 10.0f; // wider than the 8.5-inch paper
        height->number = 2.0f;
        const uint32_t windowsBefore = TKFBaseWindow::CountWindowList();
        Answer(accept);
        panel->CheckFit();
        EXPECT_TRUE(shown);
        if (accept)
            EXPECT_FLOAT_EQ(width->number, 8.5f) << "fitted to the page";
        else
            EXPECT_FLOAT_EQ(width->number, 10.0f) << "the size kept";
        EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore) << "the dialog closed";
        EXPECT_EQ(Desktop()->GetModalPart(), nullptr);
    }
    // An image inside the page asks nothing: a dialog would find no answer here.
    width->number = 4.0f;
    bool ran = false;
    Then([&] { ran = true; });
    panel->CheckFit();
    app->DropQueued();
    EXPECT_FALSE(ran) << "a modal loop ran";
}

TEST_F(PageSetupDialogs, TheCaptionDialogShowsTheCaptionAndTakesItOnOK)
{
    struct Case {
        bool ok;
        const char* expected;
    } const cases[] = {{false, "First caption"}, {true, "A new caption"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok);
        panel->SetCaption(TKRDynamicString("First caption"));
        std::string before;
        Answer(c.ok, [&](TKFDialogoidPart* dialog) {
            auto* text = dynamic_cast<TKFEditTextPart*>(
                dialog->FindPartByIDPtr(int32_t(KFCode("Ctxt")), nullptr));
            ASSERT_NE(text, nullptr) << "no 'Ctxt' edit text";
            before = KFText(text->GetText());
            text->SetValueAsString(TKRDynamicString("A new caption"), true);
        });
        panel->EditCaption();
        EXPECT_TRUE(shown);
        EXPECT_EQ(before, "First caption");
        EXPECT_EQ(KFText(panel->GetCaption()), c.expected);
        EXPECT_EQ(Desktop()->GetModalPart(), nullptr);
    }
}

} // namespace qmpagesetupdialogstest
