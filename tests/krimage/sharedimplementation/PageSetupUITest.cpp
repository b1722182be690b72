// The page-setup panel over number fields that report their changes: filling the page,
// a width that sets the resolutions, the fit question once per change, resolutions with
// and without proportional, the preview's rectangle back in the fields, the printer's
// name and paper from a memory print manager, the missing dialogs, the caption, and
// divisions by zero that leave the fields alone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "KRException.h"
#include "KRPrintManager.h"
#include "core/KFCode.h"
#include "core/KFPrintBehavior.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/PageSetupUI.h"
#include "sharedimplementation/PrintPreviewPart.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryPrintManager.h"

namespace pagesetupuitest {

// A number field, check box or text: 're32', 'bool' or 'str '; a notified change goes
// up the chain as a click's would.
class Control : public TKFLeafPart {
public:
    // One class answers for all three value types, so SetUp can make every field alike and a test
    // fills in the member it needs.
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFCode("re32"))
            *static_cast<float*>(value) = number;
        else if (type == KFValueTypeBool)
            *static_cast<uint8_t*>(value) = checked;
        else if (type == KFValueTypeString)
            *static_cast<TKRString*>(value) = text;
        else
            TKFLeafPart::GetValue(value, type);
    }
    // Numbers and texts are kept here, while a bool goes on to the base class; the tests set
    // checked directly.
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (type == KFCode("re32"))
            number = *static_cast<const float*>(value);
        else if (type == KFValueTypeString)
            text = *static_cast<const TKRString*>(value);
        else
            TKFLeafPart::SetValue(value, type, invalidate, notify);
        // Counts each call, whatever its type, so a test can tell that a text was not written
        // again even when it would have been the same.
        ++writes;
        if (notify)
            BroadcastValueChanged();
    }
    float number = 0.0f;
    uint8_t checked = 0;
    TKRDynamicString text;
    int writes = 0;
};

// Answers the panel's two questions from members instead of dialogs. accept serves both, so a test
// sets it before each change that may ask.
class ScriptedPanel : public TPageSetupNodePart {
public:
    bool AskToFit() override
    {
        ++asked;
        return accept;
    }
    bool AskForCaption(TKRDynamicString& caption) override
    {
        shownCaption = KFText(caption);
        // The caption is changed only when accepted; a refusal leaves the caller's text as it
        // came.
        if (accept)
            caption = TKRDynamicString(typed.c_str());
        return accept;
    }
    int asked = 0;
    bool accept = false;
    std::string typed, shownCaption;
};

// A printer at 1200 dpi with letter paper whose page-setup dialog the person cancels.
class TestPrintManager : public KRMemoryPrintManager {
public:
    bool ShowPageSetupDialog() override
    {
        ++dialogs;
        return false;
    }
    TKRRect& GetPageRect(TKRRect& rect) override
    {
        // At 1200 dpi this is 8.5 inches by a little over 11; the odd height makes the conversion
        // to 1/600 inch round.
        rect = TKRRect(0, 0, 10200, 13201);
        return rect;
    }
    uint16_t GetResolution() override { return 1200; }
    void GetPrinterName(TKRString& name) override { name = TKRDynamicString("Test printer"); }
    // Static because the factory makes the managers and the tests never hold one. The test that
    // reads it sets it to 0 first.
    static inline int dialogs = 0;
};

void MakeManager(TKRCountedPtr<TKRPrintManager>* manager)
{
    TKRCountedPtrOut<TKRPrintManager>(manager).AdoptNew(new TestPrintManager);
}

// The fixture's numbers are the base of the sums below: a document of 1200 x 600 pixels, and paper
// of 5100 x 6600 in 1/600 inch, which is 8.5 x 11 inches.
class PageSetup : public testing::Test {
protected:
    void SetUp() override
    {
        TKRCountedPtrOut<ScriptedPanel>(&panel).AdoptNew(new ScriptedPanel);
        panel->SetBounds(TKRRect(0, 0, 600, 400), false, false);
        for (const char* id : {"LMar", "TMar", "DWid", "DHei", "HDPI", "VDPI", "Prop", "HOff",
                               "SMar", "PNam", "FulP", "Cntr", "PSet", "CptT"}) {
            TKRCountedPtr<Control> control;
            TKRCountedPtrOut<Control>(&control).AdoptNew(new Control);
            control->SetPartID(Code(id));
            panel->AddChild(control);
            controls[id] = control;
        }
        TPrintPreviewPart::Create(preview);
        preview->SetPartID(Code("Pviw"));
        preview->SetBounds(TKRRect(0, 0, 408, 308), false, false);
        panel->AddChild(preview);
        // Called once all the fields and the preview have been added, since it binds the panel to
        // the children it has by then.
        panel->BindChildren();
        panel->SetDocumentRect(TKRRect(0, 0, 1200, 600));
        panel->SetPaper(TKRRect(0, 0, 5100, 6600));
        preview->SetPage(TKRRect(0, 0, 5100, 6600));
    }
    void TearDown() override
    {
        panel->AsPart()->Close();
        // The factory is global; the former one returns only after the panel has closed.
        KRSetPrintManagerFactory(fFactory);
    }
    // Packs four characters with the first in the top byte. The casts to uint8_t keep a character
    // above 127 from spreading its sign into the other bytes. id needs at least four characters.
    static int32_t Code(const char* id)
    {
        return int32_t(uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
                       uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3])));
    }
    // A reference, so a test can set a field without any message reaching the panel. id has to be
    // one of those listed in SetUp.
    float& F(const char* id) { return controls[id]->number; }
    // The person changes the control (a number first, when given).
    void Change(const char* id, float value = NAN)
    {
        // NAN stands for no number given, because 0 is a value the tests do send.
        if (!std::isnan(value))
            controls[id]->number = value;
        // The message goes directly to the panel with the control as its sender, so the control's
        // writes count does not move.
        panel->HandleMessage(5, controls[id].Get(), 0);
    }

    TKRCountedPtr<ScriptedPanel> panel;
    TKRCountedPtr<TPrintPreviewPart> preview;
    std::map<std::string, TKRCountedPtr<Control>> controls;
    // Setting the factory returns the one before, so this initialiser both installs MakeManager,
    // ahead of SetUp, and keeps what TearDown puts back.
    KRPrintManagerFactory fFactory = KRSetPrintManagerFactory(MakeManager);
};

TEST_F(PageSetup, FillingThePageKeepsTheDocumentsRatioAndCentres)
{
    controls["Prop"]->checked = 1;
    Change("FulP");
    // The document is twice as wide as high. The full width of 8.5 inches needs a height of 4.25,
    // which fits into 11, so the width decides.
    EXPECT_FLOAT_EQ(F("DWid"), 8.5f);
    EXPECT_FLOAT_EQ(F("DHei"), 4.25f);
    // 1200 / 8.5 and 600 / 4.25 both give 141.18.
    EXPECT_NEAR(F("HDPI"), 141.18f, 0.01f);
    EXPECT_NEAR(F("VDPI"), 141.18f, 0.01f);
    EXPECT_FLOAT_EQ(F("LMar"), 0.0f);
    // The space left over is halved: (11 - 4.25) / 2 = 3.375, and nothing remains across.
    EXPECT_FLOAT_EQ(F("TMar"), 3.375f);
    EXPECT_TRUE(preview->IsProportional());
    EXPECT_EQ(panel->asked, 0);
    // The preview shows the placement.
    TKRRect shown;
    preview->GetImageRect(shown);
    // 3.375 inches * 600 is 2025, and 8.5 * 600 is 5100. The tolerance allows for the preview's
    // coarser pixels: with the page 300 of them high, each covers 6600 / 300 = 22 units.
    EXPECT_NEAR(shown.top, 2025, 30);
    EXPECT_NEAR(shown.right, 5100, 30);
}

TEST_F(PageSetup, AWidthSetsTheResolutionsAndAResolutionTheSize)
{
    controls["Prop"]->checked = 1;
    // A height that does not match the ratio, so the 2.0 below has to be worked out by the panel.
    F("DHei") = 1.0f;
    Change("DWid", 4.0f);
    // 1200 pixels over 4 inches is 300 dpi. Proportional gives the height the same resolution, and
    // 600 / 300 is 2 inches.
    EXPECT_FLOAT_EQ(F("HDPI"), 300.0f);
    EXPECT_FLOAT_EQ(F("VDPI"), 300.0f);
    EXPECT_FLOAT_EQ(F("DHei"), 2.0f);
    // Without proportional a resolution changes only its own size.
    controls["Prop"]->checked = 0;
    // 1200 / 150 makes the width 8 inches, while the height and its resolution stay.
    Change("HDPI", 150.0f);
    EXPECT_FLOAT_EQ(F("DWid"), 8.0f);
    EXPECT_FLOAT_EQ(F("DHei"), 2.0f);
    EXPECT_FLOAT_EQ(F("VDPI"), 300.0f);
    Change("VDPI", 600.0f);
    EXPECT_FLOAT_EQ(F("DHei"), 1.0f);
    EXPECT_FLOAT_EQ(F("DWid"), 8.0f);
}

TEST_F(PageSetup, AnImagePastThePaperAsksOncePerChange)
{
    F("DHei") = 2.0f;
    // Refuses first and accepts second. The count, the margin and the width are set anew in each
    // round, so the second does not lean on the first.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        panel->asked = 0;
        panel->accept = accept;
        F("LMar") = 0.5f;
        // 10 inches is wider than the paper's 8.5, which brings the question.
        Change("DWid", 10.0f);
        EXPECT_EQ(panel->asked, 1);
        if (accept) {
            EXPECT_FLOAT_EQ(F("DWid"), 8.5f) << "fitted to the page";
            EXPECT_FLOAT_EQ(F("LMar"), 0.0f) << "and centred";
        } else {
            EXPECT_FLOAT_EQ(F("DWid"), 10.0f) << "the size kept";
            // Refusing keeps the size, and the resolution still follows from it: 1200 / 10 = 120.
            EXPECT_FLOAT_EQ(F("HDPI"), 120.0f);
        }
    }
    // Inside the paper no question; a position past the edge is pulled back.
    panel->asked = 0;
    F("DWid") = 4.0f;
    // A width of 4 placed at 6 would end at 10, so the margin goes back to 8.5 - 4 = 4.5.
    Change("LMar", 6.0f);
    EXPECT_EQ(panel->asked, 0);
    EXPECT_FLOAT_EQ(F("LMar"), 4.5f);
}

TEST_F(PageSetup, ThePreviewsRectangleComesBackIntoTheFields)
{
    // Set without a message of its own: the message from the preview below is enough for the panel
    // to pass the box's state on.
    controls["SMar"]->checked = 1;
    preview->SetImageRect(TKRRect(600, 1200, 3000, 2400));
    TKRRect r;
    // The preview may round the rectangle to its own pixels, so the fields are compared with what
    // it gives back, not with what was set.
    preview->GetImageRect(r);
    // As a drag of the preview reports it.
    panel->HandleMessage(5, preview.Get(), 0);
    EXPECT_FLOAT_EQ(F("LMar"), float(r.left) / 600.0f);
    EXPECT_FLOAT_EQ(F("DWid"), float(r.right - r.left) / 600.0f);
    EXPECT_FLOAT_EQ(F("HDPI"), 1200.0f / F("DWid"));
    EXPECT_FLOAT_EQ(F("VDPI"), 600.0f / F("DHei"));
    EXPECT_TRUE(preview->ShowsMargins());
}

TEST_F(PageSetup, ThePrintersNameAndPaperComeFromThePrintManager)
{
    TKFPrintBehavior behavior;
    panel->SetPrintBehavior(&behavior);
    // A paper unlike the printer's, so the size expected below can only come from the print
    // manager.
    panel->SetPaper(TKRRect(0, 0, 100, 100));
    TestPrintManager::dialogs = 0;
    // The dialog cancelled: the printer's name and paper are read all the same.
    Change("PSet");
    EXPECT_EQ(TestPrintManager::dialogs, 1);
    EXPECT_EQ(KFText(controls["PNam"]->text), "Test printer");
    // 1200 dpi pixels to 1/600 inch, rounded: 13201 / 2 = 6600.5 becomes 6601.
    EXPECT_EQ(panel->GetPaper(), TKRRect(0, 0, 5100, 6601));
    // GetPage answers in the preview's own pixels, not in units of the paper.
    EXPECT_EQ(preview->GetPage().bottom - preview->GetPage().top, 300);
    const int writes = controls["PNam"]->writes;
    Change("PSet");
    EXPECT_EQ(controls["PNam"]->writes, writes) << "an unchanged name is not written again";
}

TEST_F(PageSetup, TheCaptionRoundTripAndTheMissingDialogs)
{
    panel->SetCaption(TKRDynamicString("old"));
    panel->typed = "new";
    panel->accept = false;
    Change("CptT");
    EXPECT_EQ(panel->shownCaption, "old");
    EXPECT_EQ(KFText(panel->GetCaption()), "old");
    panel->accept = true;
    Change("CptT");
    EXPECT_EQ(KFText(panel->GetCaption()), "new");

    // The panel's own dialogs, with no resources to load them from.
    TKRCountedPtr<TPageSetupNodePart> plain;
    TPageSetupNodePart::Create(plain);
    TKRCountedPtr<Control> width;
    // The only field this panel gets, so CheckFit also has to cope with the other fields being
    // absent.
    TKRCountedPtrOut<Control>(&width).AdoptNew(new Control);
    width->SetPartID(Code("DWid"));
    // 20 inches is past the 8.5 of the paper, so CheckFit has to ask and so needs its dialog.
    width->number = 20.0f;
    plain->AddChild(width);
    plain->BindChildren();
    plain->SetDocumentRect(TKRRect(0, 0, 1200, 600));
    plain->SetPaper(TKRRect(0, 0, 5100, 6600));
    // line is the number the exception carries, which tells the two failing dialogs apart.
    struct {
        std::function<void()> run;
        int32_t line;
    } const cases[] = {{[&] { plain->CheckFit(); }, 546}, {[&] { plain->EditCaption(); }, 523}};
    for (const auto& c : cases) {
        try {
            c.run();
            // Reached only when the call returns without throwing.
            ADD_FAILURE() << c.line;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_EQ(e.GetLine(), c.line);
            EXPECT_STREQ(e.GetSourceFile(), "krimage/sharedimplementation/PageSetupUI");
        }
    }
    plain->AsPart()->Close();
}

TEST_F(PageSetup, DivisionsByZeroLeaveTheFieldsAsTheyWere)
{
    F("HDPI") = 72.0f;
    F("VDPI") = 72.0f;
    F("DHei") = 3.0f;
    controls["Prop"]->checked = 1;
    // 1200 / 0 has no answer, so the resolution stays, and the height stays too although
    // proportional is on.
    Change("DWid", 0.0f);
    EXPECT_FLOAT_EQ(F("HDPI"), 72.0f);
    EXPECT_FLOAT_EQ(F("DHei"), 3.0f);
    Change("VDPI", 0.0f);
    EXPECT_FLOAT_EQ(F("DHei"), 3.0f);
    // An empty document has no ratio to fill the page with.
    panel->SetDocumentRect(TKRRect(0, 0, 0, 0));
    F("DWid") = 2.0f;
    Change("FulP");
    EXPECT_FLOAT_EQ(F("DWid"), 2.0f);
    EXPECT_TRUE(std::isfinite(F("LMar")));
    // Whatever the fields hold after this, the rectangle made from them must not have its right
    // edge before its left.
    TKRRect r = panel->ImageRectFromFields();
    EXPECT_GE(r.right, r.left);
}

TEST(PageSetupRegistration, TheNameMakesTheClass)
{
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRDynamicString("TPageSetupNodePart"), 0, &made, true);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "TPageSetupNodePart");
}

} // namespace pagesetupuitest
