// The application's dialogs that choose through a pop-up, run through the default dialog
// calls in the scripted pump's modal loop: the type dialog ('Dlog' 10050) lists the
// candidate file types in its pop-up 'popu' and answers the chosen one's type, and the
// language dialog ('Dlog' 10029) keeps the language chosen in its pop-up 'lang'.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRFileTypeList.h"
#include "KRToken.h"
#include "controls/KFLanguagePopupMenu.h"
#include "controls/KFTextPopupPart.h"
#include "support/KFDialogoidTestSupport.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogCalls.h"

namespace kftypeandlanguagedialogtest {

using namespace kfdialogoid;

// Part IDs are signed 32-bit numbers while KFCode is cast here from a four-character code; the
// same constants serve for building the dialogs and for finding their parts.
constexpr int32_t kOK = static_cast<int32_t>(KFCode("OkBt"));
constexpr int32_t kCancel = static_cast<int32_t>(KFCode("Cncl"));
constexpr int32_t kTypePopup = static_cast<int32_t>(KFCode("popu"));
constexpr int32_t kLanguagePopup = static_cast<int32_t>(KFCode("lang"));
// A case that clears the pop-up's choice before OK.
constexpr int32_t kClearChoice = -9;

// A dialog window with OK and Cancel and, above them, a pop-up of the class with the id.
template <class Popup> std::vector<uint8_t> DialogWithPopup(int32_t popupID)
{
    // The dialog is built as live objects only to be recorded. The bytes are taken while the
    // children are attached, then the window is closed, so what a test later opens is made from
    // the resource alone.
    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = TKRRect(100, 100, 340, 190);
    TKRCountedPtr<TKFDialog> dialog;
    TKRCountedPtrOut<TKFDialog>(&dialog).AdoptNew(new TKFDialog(info));
    dialog->SetOKID(kOK);
    dialog->SetCancelID(kCancel);
    int32_t left = 10;
    for (int32_t id : {kOK, kCancel}) {
        TKRCountedPtr<TKFButtonPart> button;
        TKFButtonPart::Create(button);
        button->SetPartID(id);
        button->SetBounds(TKRRect(left, 50, left + 60, 70), false, false);
        dialog->AddChild(button);
        // Each button is 60 wide with a gap of 10: OK spans 10 to 70 and Cancel 80 to 140.
        left += 70;
    }
    TKRCountedPtr<Popup> popup;
    Popup::Create(popup);
    popup->SetPartID(popupID);
    popup->SetTitle(TKRString15("Choose:"));
    popup->SetBounds(TKRRect(10, 10, 230, 34), false, false);
    dialog->AddChild(popup);
    std::vector<uint8_t> bytes = RecordBytes(dialog);
    dialog->Close();
    return bytes;
}

// The pop-up of the id in the dialog window that holds one.
template <class Popup> Popup* OpenPopup(int32_t id)
{
    // The search ends at the first window that has a part with the id. If that part is of another
    // class the cast gives null, and later windows are not tried.
    for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList(); ++i)
        if (TKFLeafPart* part = TKFBaseWindow::GetWindowListEntry(i)->FindPartByIDPtr(id, nullptr))
            return dynamic_cast<Popup*>(part);
    return nullptr;
}

TKFBaseWindow* DialogOf(TKFLeafPart* part)
{
    // A null part gives a null window.
    return dynamic_cast<TKFBaseWindow*>(part ? part->GetBaseWindowPtr() : nullptr);
}

std::vector<std::string> Items(TKFTextPopupPart* popup)
{
    std::vector<std::string> items;
    for (int16_t i = 0; i < popup->CountItems(); ++i) {
        TKRString255 text;
        popup->GetItemText(i, text);
        items.push_back(KFText(text));
    }
    return items;
}

void AddCandidate(TKRFileTypeList& list, const char* type, const char* name)
{
    TKRFileTypeRecord record(KRKeyFromString(type), 0);
    record.name = TKRString31(name);
    list.Add(record);
}

class ChoosingDialogs : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        AddCandidate(fCandidates, "TEXT", "Plain text");
        // The trailing space pads the type to four characters, and the expected answer has to be
        // spelled the same way.
        AddCandidate(fCandidates, "RTF ", "Rich text");
        AddCandidate(fCandidates, "HTML", "Web page");
        ASSERT_EQ(fCandidates.GetCount(), 3u);
    }
    // The step runs once the dialog holding the pop-up is up: the loop passes that run
    // before the dialog is made take it again later.
    template <class Popup> void WhenOpen(int32_t id, std::function<void(Popup*)> step, int left = 8)
    {
        // Looks for the pop-up and, if it is not there yet, queues itself again with one try less:
        // the default 8 allows nine looks in all. After the last one it gives up silently, so a
        // test must check for itself that its step ran. The step is captured by value because this
        // call returns before it is used.
        Then([this, id, step, left] {
            if (Popup* popup = OpenPopup<Popup>(id))
                step(popup);
            else if (left > 0)
                WhenOpen<Popup>(id, step, left - 1);
        });
    }
    void WithDialogs(bool typeDialog)
    {
        ResourceFileBuilder b;
        // Without the type dialog's resource a test can reach the path where no dialog can be
        // made.
        if (typeDialog)
            b.Add(FourCC("Dlog"), 10050, DialogWithPopup<TKFTextPopupPart>(kTypePopup));
        b.Add(FourCC("Dlog"), 10029, DialogWithPopup<TKFLanguagePopupMenu>(kLanguagePopup));
        OpenResources(b);
    }

    TKRFileTypeList fCandidates;
};

TEST_F(ChoosingDialogs, TheTypeDialogListsTheCandidatesAndAnswersTheChosenType)
{
    WithDialogs(true);
    const struct {
        const char* name;
        // Index of the item to choose. -1 leaves the pop-up as it opened, and kClearChoice is a
        // separate value because clearing is itself done by selecting item -1.
        int32_t chosen;
        int32_t button;
        bool answer;
        const char* type;
    } cases[] = {
        {"OK on the second", 1, kOK, true, "RTF "},
        {"OK on the first as it was", -1, kOK, true, "TEXT"},
        {"cancel", 2, kCancel, false, "****"},
        {"OK with the choice cleared names no candidate", kClearChoice, kOK, false, "****"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t windows = TKFBaseWindow::CountWindowList();
        std::vector<std::string> shown;
        // Neither an item index nor the -1 of an empty choice, so a step that never ran cannot
        // pass for a preset.
        int32_t preset = -2;
        bool ran = false;
        // The step is queued before DetermineFileType is called, because that call does not return
        // until the modal loop inside it has ended. The button press at the end of the step is
        // what ends it.
        Then([&] {
            TKFTextPopupPart* popup = OpenPopup<TKFTextPopupPart>(kTypePopup);
            ASSERT_NE(popup, nullptr);
            ran = true;
            shown = Items(popup);
            preset = popup->GetSelectedItem();
            if (c.chosen == kClearChoice)
                popup->SetSelectedItem(-1, true);
            else if (c.chosen >= 0)
                popup->SetSelectedItem(c.chosen, true);
            KFPressButtonPart(DialogOf(popup), c.button);
        });
        // Starting from 0 shows that a refused choice really writes "****" and does not merely
        // leave the variable alone.
        uint32_t type = 0;
        EXPECT_EQ(app->DetermineFileType(1020, &fCandidates, type), c.answer);
        EXPECT_TRUE(ran);
        EXPECT_EQ(shown, std::vector<std::string>({"Plain text", "Rich text", "Web page"}));
        EXPECT_EQ(preset, 0) << "the first candidate to start with";
        EXPECT_EQ(type, KRKeyFromString(c.type));
        EXPECT_EQ(TKFBaseWindow::CountWindowList(), windows) << "the dialog is closed";
        // The queued step refers to locals of this pass, so nothing left over may survive into the
        // next one.
        app->DropQueued();
    }

    // One candidate needs no dialog.
    TKRFileTypeList one;
    AddCandidate(one, "HTML", "Web page");
    uint32_t type = 0;
    EXPECT_TRUE(app->DetermineFileType(1020, &one, type));
    EXPECT_EQ(type, KRKeyFromString("HTML"));
    // An empty list answers false and sets "****"; a null list is refused as well.
    TKRFileTypeList none;
    EXPECT_FALSE(app->DetermineFileType(1020, &none, type));
    EXPECT_EQ(type, KRKeyFromString("****"));
    EXPECT_FALSE(app->DetermineFileType(1020, nullptr, type));
}

TEST_F(ChoosingDialogs, WithoutTheTypeDialogOrItsPopupTheFirstCandidateStands)
{
    WithDialogs(false);
    uint32_t type = 0;
    const uint32_t windows = TKFBaseWindow::CountWindowList();
    // A missing dialog is not a failure: the answer is true with the first candidate, TEXT, unlike
    // a cancel, which answers false.
    EXPECT_TRUE(app->DetermineFileType(1020, &fCandidates, type));
    EXPECT_EQ(type, KRKeyFromString("TEXT"));

    // A dialog whose pop-up has another id is closed unrun.
    ResourceFileBuilder b;
    // The right resource number and pop-up class, but under the id of the other pop-up, so the
    // lookup by kTypePopup finds nothing.
    b.Add(FourCC("Dlog"), 10050, DialogWithPopup<TKFTextPopupPart>(kLanguagePopup));
    OpenMore(b);
    EXPECT_TRUE(app->DetermineFileType(1020, &fCandidates, type));
    EXPECT_EQ(type, KRKeyFromString("TEXT"));
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windows);
    EXPECT_EQ(app->CountDeferredActions(), 0u) << "no modal run was waited for";
}

TEST_F(ChoosingDialogs, TheLanguageDialogStoresTheCodeChosenInItsPopup)
{
    const char* names[3] = {"English", "Deutsch", "Italiano"};
    const char* codes[3] = {"EN", "DE", "IT"};
    for (int i = 0; i < 3; ++i) {
        // Names and codes are parallel lists: the pop-up shows names[i] and the choice is stored
        // as codes[i], so both must be filled in the same order.
        app->fLanguageNames.Append(TKRDynamicString(names[i]));
        app->fLanguageCodes.Append(KRKeyFromString(codes[i]));
    }
    WithDialogs(false);
    std::vector<std::string> shown;
    int32_t preset = 0;
    bool ran = false;
    // WhenOpen is used because loop passes can come before the dialog exists. Its step captures
    // locals by reference, which holds as long as it runs inside ChooseLanguage.
    WhenOpen<TKFLanguagePopupMenu>(kLanguagePopup, [&](TKFLanguagePopupMenu* popup) {
        ran = true;
        shown = Items(popup);
        // The selected action is the language code and not the position, hence the comparison with
        // "EN" further down.
        preset = popup->GetSelectedAction();
        // Item 2 counts from 0, so it is Italiano, whose code IT must reach the window settings
        // once OK is pressed.
        popup->SetSelectedItem(2, true);
        KFPressButtonPart(DialogOf(popup), kOK);
    });
    app->ChooseLanguage();
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown, std::vector<std::string>({"English", "Deutsch", "Italiano"}));
    EXPECT_EQ(preset, static_cast<int32_t>(KRKeyFromString("EN"))) << "the first language";
    EXPECT_EQ(app->fWindowSettings.languageCode, KRKeyFromString("IT"));
    TKRDynamicString chosen;
    // Reads the choice back through the application, which answers the code as text and not the
    // language name.
    app->GetChosenLanguageText(chosen);
    EXPECT_EQ(KFText(chosen), "IT");
}

} // namespace kftypeandlanguagedialogtest
