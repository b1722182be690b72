// The application's own windows: the About box and the reset question loaded and run
// through the default dialog calls, texts and values set into a window's parts (or the
// progress window's), the offer to open a file, and the clock panel made at its first
// showing and docked at the top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRFile.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KFFakeWindow.h"
#include "support/KFRecordingShell.h"
#include "support/KFScriptedDialogs.h"
#include "toolbars/KFDockableManager.h"
#include "toolbars/KFToolbarDockArea.h"
#include "toolbars/KFToolbarDrawer.h"

namespace kfapplicationwindowstest {

using namespace kfdialogoid;

// Checks the application's window calls by their effects: the list of base windows, part texts,
// requests recorded by the shell, and the parent of the docked content. A step queued with Then
// has to be in place before the call that opens a dialog, because that call comes back only once
// the dialog has ended. ApplicationWindows supplies the dialog resources, and ClockPanel adds a
// clock record and a dock area on the desktop. The clock cases build on that set-up, while the
// last case leaves it out on purpose.
constexpr int32_t kOK = static_cast<int32_t>(KFCode("OkBt"));
constexpr int32_t kCancel = static_cast<int32_t>(KFCode("CaBt"));
constexpr int32_t kVersionText = static_cast<int32_t>(KFCode("VerT"));
constexpr int16_t kAboutDialog = 10501;
constexpr int16_t kResetDialog = 10052;
constexpr int16_t kOfferDialog = 10600;
constexpr int16_t kClockWindow = 10040;

// A floating panel whose content is a dockable part, as the clock's.
std::vector<uint8_t> ClockRecord()
{
    TKRWindowInfo info;
    // The panel's bounds and the content's agree in size: 160 - 40 = 120 across and 70 - 50 = 20
    // down, the same 120 by 20 that the content gets below.
    info.bounds = TKRRect(40, 50, 160, 70);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, info, KFWindoidKindFloating);
    panel->SetContentNode(nullptr);
    TKRCountedPtr<TKFDockablePart> content;
    TKFDockablePart::Create(content);
    // The content carries the windoid content ID, and gets its ID and bounds before it is put into
    // the panel.
    content->SetPartID(KFWindoidContentID);
    content->SetBounds(TKRRect(0, 0, 120, 20), false, false);
    panel->SetContentNode(content);
    // The bytes are taken while the content is still attached. The panel is only a pattern for the
    // record, so it is closed once it has been written.
    std::vector<uint8_t> bytes = RecordBytes(panel);
    panel->Close();
    return bytes;
}

std::string TitleOf(TKFLeafPart* part)
{
    // Asking for the string form lets one helper check both kinds of setting: a value of 42 reads
    // back as "42". The part must not be null.
    TKRDynamicString text;
    part->GetValue(&text, KFValueTypeString);
    return KFText(text);
}

// Base fixture for all the cases here. It opens one resource file with the three dialogs, and
// before the modal fixture is torn down it takes from the application the windows a case may have
// left with it.
class ApplicationWindows : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        ResourceFileBuilder b;
        AddDialogoidResources(b);
        // All three dialogs share one record, so the same OK, Cancel and version text IDs work in
        // each of them.
        for (int16_t id : {kAboutDialog, kResetDialog, kOfferDialog})
            b.Add(FourCC("Dlog"), id, DialogWindowRecord(kOK, kCancel, kVersionText));
        OpenResources(b);
    }
    void TearDown() override
    {
        app->SetProgressWindow(nullptr);
        app->fClockWindow = nullptr;
        KFSetFirstResponder(nullptr);
        ModalTest::TearDown();
    }
    // The first dialog window of the list of base windows, or null.
    static TKFDialog* ShownDialog()
    {
        // Hidden dialogs and other kinds of window are passed over, so null can also mean that a
        // dialog exists but is not showing.
        for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList(); ++i)
            if (auto* dialog = dynamic_cast<TKFDialog*>(TKFBaseWindow::GetWindowListEntry(i)))
                if (dialog->IsShown())
                    return dialog;
        return nullptr;
    }
    // A file that exists, in the test's folder.
    TKRCountedPtr<IKRFile> ExistingFile(const char* name)
    {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        // Setting the path only names the file; Create is what puts it on disk. The offer's
        // missing file is made the same way without that last call.
        file->SetPathName((tmp / name).c_str(), false);
        file->Create();
        return file;
    }
};

// ---- the About box and the reset question

TEST_F(ApplicationWindows, TheAboutBoxShowsTheVersionWhileItRunsAndIsClosedAfterwards)
{
    const uint32_t windows = TKFBaseWindow::CountWindowList();
    // If the queued step never runs, this text stays and the comparison with the real version
    // fails.
    std::string shownVersion = "(not run)";
    Then([&] {
        TKFDialog* dialog = ShownDialog();
        // A failed assertion here leaves only the queued step, not the whole test.
        ASSERT_NE(dialog, nullptr);
        shownVersion = TitleOf(dialog->FindPartByIDPtr(kVersionText, nullptr));
        KFPressButtonPart(dialog, kOK);
    });
    app->ShowAboutBox();
    TKRDynamicString version;
    app->GetVersionString(version);
    EXPECT_EQ(shownVersion, KFText(version));
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windows) << "the dialog is closed";
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

TEST_F(ApplicationWindows, TheResetQuestionRunsItsDialogAndResetsOnlyWhenConfirmed)
{
    const uint32_t windows = TKFBaseWindow::CountWindowList();
    Then([&] { KFPressButtonPart(ShownDialog(), kCancel); });
    // A known value to compare with after both answers: Cancel must leave it alone, and so must a
    // reset that raises.
    app->fSaveStateAtExit = 1;
    app->AskResetPreferences();
    EXPECT_EQ(app->fSaveStateAtExit, 1);
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windows);

    // Confirmed, the reset runs: without a preferences file it raises, and the dialog
    // is closed all the same.
    Then([&] { KFPressButtonPart(ShownDialog(), kOK); });
    // The exception passes out through AskResetPreferences, so the window count below shows that
    // the dialog is closed on that way out too.
    EXPECT_THROW(app->AskResetPreferences(), TKRException);
    EXPECT_EQ(app->fSaveStateAtExit, 1);
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windows);
}

// ---- texts and values of a window's parts

TEST_F(ApplicationWindows, PartTextsAndValuesGoToTheWindowOrElseTheProgressWindow)
{
    // Both windows get a part with the same ID and the same starting text, so only the choice of
    // window can decide which text changes.
    auto windowWithText = [](TKRCountedPtr<TKFStaticTextPart>& text) {
        TKRCountedPtr<KFFakeWindow> window;
        KFFakeWindow::Create(window);
        TKFStaticTextPart::Create(text);
        text->SetPartID(kVersionText);
        text->SetTitle(TKRDynamicString("before"));
        window->AddChild(text);
        return window;
    };
    TKRCountedPtr<TKFStaticTextPart> own, progress;
    TKRCountedPtr<KFFakeWindow> window = windowWithText(own);
    TKRCountedPtr<KFFakeWindow> progressWindow = windowWithText(progress);

    app->SetPartText(nullptr, kVersionText, TKRDynamicString("nowhere"));
    app->SetPartValue(nullptr, kVersionText, 3);
    EXPECT_EQ(TitleOf(own), "before") << "no window and no progress window";

    // From here on a null window has somewhere to go; the same calls above had no effect.
    app->SetProgressWindow(progressWindow);
    struct {
        const char* name;
        bool toWindow;
        bool asValue;
        int32_t partID;
        // The expected texts are running states, since nothing is set back between rows. In the
        // third row the window still reads "42" from the second, while the progress window goes
        // from "before" to "1.2".
        const char* ownAfter;
        const char* progressAfter;
    } const cases[] = {
        {"a text for the window", true, false, kVersionText, "1.2", "before"},
        {"a value for the window", true, true, kVersionText, "42", "before"},
        {"a text for the progress window", false, false, kVersionText, "42", "1.2"},
        {"a value for the progress window", false, true, kVersionText, "42", "42"},
        {"a part the window lacks", true, false, static_cast<int32_t>(KFCode("none")), "42", "42"},
    };
    for (const auto& c : cases) {
        TKFBaseWindow* target = c.toWindow ? window.Get() : nullptr;
        if (c.asValue)
            app->SetPartValue(target, c.partID, 42);
        else
            app->SetPartText(target, c.partID, TKRDynamicString("1.2"));
        EXPECT_EQ(TitleOf(own), c.ownAfter) << c.name;
        EXPECT_EQ(TitleOf(progress), c.progressAfter) << c.name;
    }
    app->SetProgressWindow(nullptr);
    window->Close();
    progressWindow->Close();
}

// ---- the offer to open a file

TEST_F(ApplicationWindows, TheOfferToOpenAFileAsksOnlyWhenItCanAndOpensItsAddress)
{
    KFRecordingShell shell;
    TKRCountedPtr<IKRFile> file = ExistingFile("ReadMe.txt");
    TKRCountedPtr<IKRFile> missing;
    KRNewFile(&missing);
    missing->SetPathName((tmp / "gone.txt").c_str(), false);
    TKRDynamicString address;
    file->GetURL(address);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(KFText(address).rfind("file://", 0), 0u) << KFText(address);

    struct {
        const char* name;
        IKRFile* file;
        int16_t dialogID;
        uint8_t suppress;
        int32_t ended;    // the button the person ends the dialog with
        int skipAfterRun; // what the skip box says then, -1 as it was
        bool asked;
        bool opened;
        uint8_t suppressAfter;
    } const cases[] = {
        {"suppressed", file, kOfferDialog, 1, kOK, -1, false, false, 1},
        {"no dialog id", file, 0, 0, kOK, -1, false, false, 0},
        {"no file", nullptr, kOfferDialog, 0, kOK, -1, false, false, 0},
        {"a missing file", missing, kOfferDialog, 0, kOK, -1, false, false, 0},
        {"OK", file, kOfferDialog, 0, kOK, -1, true, true, 0},
        {"Cancel", file, kOfferDialog, 0, kCancel, -1, true, false, 0},
        {"OK, and not again", file, kOfferDialog, 0, kOK, 1, true, true, 1},
    };
    for (const auto& c : cases) {
        // Made anew for each row and gone at its end, so the runs after the loop reach the default
        // dialog calls again.
        KFScriptedDialogs dialogs;
        KFScriptedDialogs::available = {kOfferDialog};
        KFScriptedDialogs::resultID = c.ended;
        KFScriptedDialogs::skipAfterRun = c.skipAfterRun;
        shell.Clear();
        TKRCountedPtr<KFFakeWindow> progress;
        KFFakeWindow::Create(progress);
        app->SetProgressWindow(progress);
        // A copy, because the call may write to it: only the row "OK, and not again" turns 0 into
        // 1.
        uint8_t suppress = c.suppress;
        app->OfferToOpenFile(c.file, c.dialogID, suppress);
        EXPECT_EQ(suppress, c.suppressAfter) << c.name;
        EXPECT_EQ(KFScriptedDialogs::created.size(), c.asked ? 1u : 0u) << c.name;
        EXPECT_EQ(KFScriptedDialogs::ran.size(), c.asked ? 1u : 0u) << c.name;
        EXPECT_EQ(KFScriptedDialogs::closed, KFScriptedDialogs::ran) << c.name;
        // The progress window is closed just when the question is asked; a row that returns early
        // leaves it open.
        EXPECT_EQ(progress->closeCount, c.asked ? 1 : 0) << c.name << ": the progress window";
        if (c.asked) {
            EXPECT_EQ(KFScriptedDialogs::created[0], kOfferDialog) << c.name;
            EXPECT_EQ(KFScriptedDialogs::skipGiven, std::vector<uint8_t>({c.suppress})) << c.name;
        }
        // An assertion rather than an expectation, as the first request is read right after it.
        ASSERT_EQ(shell.Requests().size(), c.opened ? 1u : 0u) << c.name;
        if (c.opened) {
            EXPECT_EQ(shell.Requests()[0].kind, KFShellOpenText) << c.name;
            EXPECT_EQ(shell.Requests()[0].text, KFText(address)) << c.name;
        }
        app->SetProgressWindow(nullptr);
        progress->Close();
    }

    // Through the default calls: the dialog window's OK button is 'OkBt'.
    for (int32_t pressed : {kCancel, kOK}) {
        shell.Clear();
        Then([&] { KFPressButtonPart(ShownDialog(), pressed); });
        uint8_t suppress = 0;
        app->OfferToOpenFile(file, kOfferDialog, suppress);
        EXPECT_EQ(shell.Requests().size(), pressed == kOK ? 1u : 0u) << pressed;
        EXPECT_EQ(ShownDialog(), nullptr);
    }
}

// ---- the clock panel

class ClockPanel : public ApplicationWindows {
protected:
    void SetUp() override
    {
        ApplicationWindows::SetUp();
        ResourceFileBuilder b;
        b.Add(FourCC("Wind"), kClockWindow, ClockRecord());
        OpenMore(b);
        // The area is 1024 wide and 35 high, room enough for the 120 by 20 clock. Its side 'TopT'
        // is the key the clock is later expected to dock under.
        TKFToolbarDockArea::Create(top);
        top->SetSide(KFCode("TopT"));
        top->SetBounds(TKRRect(0, 0, 1024, 35), false, false);
        top->SetDesktopSide(1);
        Desktop()->AddChild(top);
    }
    void TearDown() override
    {
        // The clock is let go before the area its content may be docked in is taken off the
        // desktop and disconnected.
        app->fClockWindow = nullptr;
        Desktop()->RemoveChild(top);
        top->Disconnect();
        ApplicationWindows::TearDown();
    }
    TKFLeafPart* ClockContent()
    {
        // Goes through the manager's dockable, so it finds the content whether docked, floating or
        // hidden. A clock must have been made.
        return TKFLeafPart::FromPart(app->fClockWindow->GetDockable()->AsPart());
    }

    TKRCountedPtr<TKFToolbarDockArea> top;
};

TEST_F(ClockPanel, IsMadeAtItsFirstShowingWhileADesktopStandsAndDocksAtTheTop)
{
    app->ShowClockWindow(false);
    EXPECT_EQ(app->fClockWindow.Get(), nullptr) << "hiding makes nothing";
    {
        TKRCountedPtr<TKFDesktopWindow> desktop;
        // The reference held here keeps the desktop at hand while none is set, so that it can be
        // put back straight after the call.
        KFGetDesktopWindowRef(desktop);
        KFSetDesktopWindow(nullptr);
        app->ShowClockWindow(true);
        KFSetDesktopWindow(desktop);
        EXPECT_EQ(app->fClockWindow.Get(), nullptr) << "no desktop, no clock";
    }

    app->ShowClockWindow(true);
    TKFDockableManager* clock = app->fClockWindow.Get();
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->IsDocked());
    EXPECT_EQ(clock->GetDockAreaKey(), KFCode("TopT"));
    // Docked at 710, the clock ends at 710 + 120 = 830, inside the area's 1024.
    EXPECT_EQ(clock->GetDockPosition(), TKRPoint(710, 0));
    EXPECT_EQ(clock->GetPrefsKey(), KFCode("clk2"));
    EXPECT_EQ(clock->GetPrefsIndex(), KFCode("clk2"));
    ASSERT_NE(clock->GetWindow(), nullptr);
    EXPECT_TRUE(clock->IsVisible());
    EXPECT_EQ(ClockContent()->GetParentPtr(), static_cast<IKFPart*>(top.Get())) << "in 'TopT'";
    EXPECT_FALSE(clock->GetWindow()->IsShown()) << "docked, the panel itself stays hidden";

    // Hiding takes the content out of the dock area but keeps the manager, which is why the next
    // showing finds the same one.
    app->ShowClockWindow(false);
    EXPECT_FALSE(clock->IsVisible());
    EXPECT_EQ(ClockContent()->GetParentPtr(), nullptr);
    app->ShowClockWindow(true);
    EXPECT_EQ(app->fClockWindow.Get(), clock) << "made once";
    EXPECT_EQ(ClockContent()->GetParentPtr(), static_cast<IKFPart*>(top.Get()));
}

TEST_F(ClockPanel, ItsPreferencesDecideWhereItShows)
{
    // A clock that was floating when the preferences were written.
    {
        app->ShowClockWindow(true);
        ASSERT_TRUE(app->fClockWindow);
        app->fClockWindow->SetVisible(false);
        // The key is still 'TopT', so it is the false flag, not a missing area, that makes the
        // clock float next time.
        app->fClockWindow->SetDockState(TKRPoint(5, 0), KFCode("TopT"), false);
        app->fClockWindow->WritePrefs();
        // Dropping the manager forces the next showing to make a new one, which has only the
        // written preferences to go by.
        app->fClockWindow = nullptr;
    }
    app->ShowClockWindow(true);
    TKFDockableManager* clock = app->fClockWindow.Get();
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->IsDocked());
    EXPECT_TRUE(clock->GetWindow()->IsShown()) << "floating";
    EXPECT_EQ(ClockContent()->GetParentPtr(), static_cast<IKFPart*>(clock->GetWindow()));
}

TEST_F(ClockPanel, ATreeThatIsNoWindoidRaisesAndLeavesNoClock)
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    ResourceFileBuilder b;
    // Same type and ID as the record from SetUp; the one opened later is the one found.
    b.Add(FourCC("Wind"), kClockWindow, RecordBytes(node));
    OpenMore(b);
    try {
        app->ShowClockWindow(true);
        ADD_FAILURE() << "no windoid";
    } catch (const TKRException& e) {
        // Caught by hand instead of with EXPECT_THROW so that the error code can be checked as
        // well.
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    EXPECT_EQ(app->fClockWindow.Get(), nullptr);
}

TEST_F(ApplicationWindows, WithoutItsTreeThereIsNoClock)
{
    // This fixture has no clock record. A missing tree passes quietly and leaves no clock, whereas
    // a tree of the wrong kind raises.
    app->ShowClockWindow(true);
    EXPECT_EQ(app->fClockWindow.Get(), nullptr);
}

} // namespace kfapplicationwindowstest
