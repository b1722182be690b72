// The colour parts open the library's pickers through scripted dialogs: the colour
// part aims 'ClrP' of 'Dlog' 9001 at itself and puts its colour back on cancel, or aims
// the one stay-open picker at itself and lets it go when it disconnects; the gradient
// part attaches 'GrdP' of 'Dlog' 9101; without the library's picker, or with one that
// cannot be bound, the colour part keeps the system dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRSystemUtilities.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFColorPickers.h"
#include "core/KFCode.h"
#include "core/KFResponder.h"
#include "support/KFScriptedDialogs.h"

namespace kfcolorpickerstest {

// A colour picker that keeps what it is asked and, while the dialog runs, gives its
// target a new colour as the person would.
class FakeColorPicker : public TKFLeafPart, public IKFColorPicker {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // Answers the one id the colour part asks its dialog's part for; other ids fall to the
        // leaf part, so the fake still works as an ordinary part.
        if (id != IID_IKFColorPicker)
            return TKFLeafPart::QueryInterface(id, slot);
        // The slot is the caller's counted pointer seen as void. The cast must name the interface
        // that belongs to the id, and passing this converts to the IKFColorPicker base, whose
        // address may differ from that of the leaf part.
        KRAssignCountedRef<IKFColorPicker>(
            static_cast<TKRCountedPtr<IKFColorPicker>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    // Both bases declare the counting calls. Sending them to the leaf part keeps a single count,
    // whichever base a reference was taken through.
    uint32_t AddRef() override { return TKFLeafPart::AddRef(); }
    uint32_t Release() override { return TKFLeafPart::Release(); }
    void BindChildren() override
    {
        // Logged before the throw, so an attempt to bind shows in the log even when it fails.
        log.push_back("bind");
        if (bindFails)
            KRThrow(KRErrBadParameter, "test", 1);
    }
    void SetTarget(IKFPart* t) override
    {
        log.push_back("target");
        target = t;
    }
    // The call is logged even when it changes nothing. The target is dropped only if it is still
    // the part that asks, so a part that has lost the picker to another cannot clear the other's
    // aim.
    void ClearTarget(IKFPart* t) override
    {
        log.push_back("clear");
        if (t == target)
            target = nullptr;
    }
    void Pick(const TKRColorRGB16& colour)
    {
        // Without a target the pick goes nowhere. With one it reaches the part as a typed value,
        // and the pointer to the colour need only hold for the call.
        if (target)
            target->SetValue(&colour, KFValueTypeRGBColor, true, true);
    }
    std::vector<std::string> log;
    IKFPart* target = nullptr;
    bool bindFails = false;
};

class FakeGradientPicker : public TKFLeafPart, public IKFGradientPicker {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id != IID_IKFGradientPicker)
            return TKFLeafPart::QueryInterface(id, slot);
        // Same rule as in the colour picker: the pointer type must match the id that was asked
        // for.
        KRAssignCountedRef<IKFGradientPicker>(
            static_cast<TKRCountedPtr<IKFGradientPicker>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    uint32_t AddRef() override { return TKFLeafPart::AddRef(); }
    uint32_t Release() override { return TKFLeafPart::Release(); }
    void AttachTarget(IKFPart* t) override { attached.push_back(t); }
    std::vector<IKFPart*> attached;
};

class Log : public TKFResponder {
public:
    // Takes the actions the parts post, to be performed when the test says.
    void PostAction(TKFAction* action) override { posted.emplace_back(action); }
    // The log owns the actions it is handed. They stay unperformed until a test calls DoIt, and
    // they are deleted with the log.
    std::vector<std::unique_ptr<TKFAction>> posted;
    using TKFResponder::HandleMessage;
    // Keeps the codes in order of arrival and returns 0 for each of them.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<uint32_t> codes;
};

class LibraryPickers : public testing::Test {
protected:
    void SetUp() override
    {
        // A setting of the whole process, so TearDown switches it back off.
        KFSetUsesLibraryColorPicker(true);
        TKRCountedPtrOut<FakeColorPicker>(&picker).AdoptNew(new FakeColorPicker);
        TKRCountedPtrOut<FakeGradientPicker>(&gradientPicker).AdoptNew(new FakeGradientPicker);
        // The scripted dialogs find their parts by these four-letter codes, so both fakes must be
        // entered before a test opens a dialog.
        KFScriptedDialogs::parts[int32_t(KFCode("ClrP"))] = picker.Get();
        KFScriptedDialogs::parts[int32_t(KFCode("GrdP"))] = gradientPicker.Get();
        TKFColorPart::Create(part);
        TKRCountedPtrOut<Log>(&log).AdoptNew(new Log);
        part->AddListener(log);
        part->SetColor(TKRColorRGB16(0x1000, 0x2000, 0x3000));
        // Setting the starting colour may itself be told to the listener. The codes are emptied so
        // that the tests count only what opening a dialog causes.
        log->codes.clear();
    }
    // Runs while the fixture's members still exist. The part lets go of the log both as listener
    // and as next responder, and the floating picker, which outlives a single opening, is released
    // so that the next test starts without one.
    void TearDown() override
    {
        part->RemoveListener(log);
        part->SetNextResponder(nullptr);
        KFSetUsesLibraryColorPicker(false);
        KFReleaseFloatingColorPicker();
    }
    TKRColorRGB16 Colour()
    {
        TKRColorRGB16 c;
        part->GetColor(c);
        return c;
    }

    // Declared first, so it is set up before the parts below and destroyed after them.
    KFScriptedDialogs dialogs;
    TKRCountedPtr<FakeColorPicker> picker;
    TKRCountedPtr<FakeGradientPicker> gradientPicker;
    TKRCountedPtr<TKFColorPart> part;
    TKRCountedPtr<Log> log;
};

TEST_F(LibraryPickers, CancelPutsTheColourBackAndConfirmKeepsThePick)
{
    // Only a dialog listed here can be made; the hook then runs in place of the person while the
    // dialog is up.
    KFScriptedDialogs::available = {KFColorPickerDialogID};
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        picker->Pick(TKRColorRGB16(0xAAAA, 0xBBBB, 0xCCCC));
    };
    struct {
        bool confirm;
        TKRColorRGB16 after;
        // How many messages of code 5 the listener gets: one when the old colour is put back, none
        // when the pick stands.
        size_t told;
    } const cases[] = {
        {false, TKRColorRGB16(0x1000, 0x2000, 0x3000), 1},
        {true, TKRColorRGB16(0xAAAA, 0xBBBB, 0xCCCC), 0},
    };
    for (const auto& c : cases) {
        KFScriptedDialogs::confirm = c.confirm;
        picker->log.clear();
        log->codes.clear();
        part->OpenColorDialog();
        EXPECT_EQ(Colour(), c.after) << c.confirm;
        // The same three steps in both cases: the target is let go after a confirmed pick just as
        // after a cancelled one.
        EXPECT_EQ(picker->log, std::vector<std::string>({"bind", "target", "clear"}));
        EXPECT_EQ(picker->target, nullptr);
        size_t fives = 0;
        for (uint32_t code : log->codes)
            fives += code == 5;
        EXPECT_EQ(fives, c.told) << c.confirm;
        // Starts each case from the same colour, since a confirmed pick would otherwise stay in
        // the part.
        part->SetColor(TKRColorRGB16(0x1000, 0x2000, 0x3000));
    }
    // Two openings make and close two windows: the modal picker is not kept from one opening to
    // the next.
    EXPECT_EQ(KFScriptedDialogs::created, std::vector<int16_t>({9001, 9001}));
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 2u);
}

TEST_F(LibraryPickers, WithoutTheDialogTheLibrarysPickerStepsAside)
{
    part->OpenColorDialog();
    // The request for 9001 is noted although no dialog is available, so it is the empty list of
    // runs that shows nothing was opened.
    EXPECT_EQ(KFScriptedDialogs::created, std::vector<int16_t>({9001}));
    EXPECT_TRUE(KFScriptedDialogs::ran.empty());
    EXPECT_TRUE(picker->log.empty());
    // The system dialog's turn: a part in no window has no drawing context for it.
    EXPECT_EQ(Colour(), TKRColorRGB16(0x1000, 0x2000, 0x3000));
    EXPECT_TRUE(log->codes.empty());
}

TEST_F(LibraryPickers, TheGradientPartAttachesThePickerAndRunsIt)
{
    KFScriptedDialogs::available = {KFGradientPickerDialogID};
    TKRCountedPtr<TKFColorGradientPart> gradient;
    TKFColorGradientPart::Create(gradient);
    gradient->OpenEditor();
    EXPECT_EQ(KFScriptedDialogs::created, std::vector<int16_t>({9101}));
    ASSERT_EQ(gradientPicker->attached.size(), 1u);
    EXPECT_EQ(gradientPicker->attached[0], gradient->AsPart());
    EXPECT_EQ(KFScriptedDialogs::ran.size(), 1u);
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 1u);
}

TEST_F(LibraryPickers, WithoutTheLibrarysPickerTheColourPartKeepsTheSystemDialog)
{
    // Undoes the choice made in SetUp. The dialog stays available, so only the setting can be the
    // reason that none is created.
    KFSetUsesLibraryColorPicker(false);
    KFScriptedDialogs::available = {KFColorPickerDialogID};
    part->OpenColorDialog();
    EXPECT_TRUE(KFScriptedDialogs::created.empty());
    EXPECT_TRUE(picker->log.empty());
}

TEST_F(LibraryPickers, APickerThatCannotBeBoundLeavesTheChoiceToTheSystemDialog)
{
    KFScriptedDialogs::available = {KFColorPickerDialogID};
    picker->bindFails = true;
    // The modal and the stay-open way must give up alike: the window is made, binding throws, and
    // the window is closed without having run.
    for (bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        part->SetFloatingPicker(floating);
        // Emptied for each pass; otherwise the second would find 9001 twice and two closed
        // windows.
        KFScriptedDialogs::created.clear();
        KFScriptedDialogs::closed.clear();
        part->OpenColorDialog();
        EXPECT_EQ(KFScriptedDialogs::created, std::vector<int16_t>({9001}));
        EXPECT_EQ(KFScriptedDialogs::closed.size(), 1u);
        EXPECT_TRUE(KFScriptedDialogs::ran.empty());
        EXPECT_EQ(picker->target, nullptr);
        // A window whose picker failed to bind must not be kept as the floating one, or the next
        // opening would reuse it.
        TKRCountedPtr<TKFBaseWindow> kept;
        KFGetFloatingColorPicker(kept);
        EXPECT_EQ(kept, nullptr);
    }
}

TEST_F(LibraryPickers, TheFloatingPickerIsMadeOnceAimedAtEachPartAndForgetsItOnDisconnect)
{
    KFScriptedDialogs::available = {KFColorPickerDialogID};
    TKRCountedPtr<TKFColorPart> other;
    TKFColorPart::Create(other);
    // The parts post their actions up the responder chain, so the log has to be next in it to
    // catch them. The links are undone at the end, for this part in TearDown.
    part->SetNextResponder(log.Get());
    other->SetNextResponder(log.Get());
    part->SetFloatingPicker(true);
    other->SetFloatingPicker(true);

    part->OpenColorDialog();
    TKRCountedPtr<TKFBaseWindow> kept;
    KFGetFloatingColorPicker(kept);
    ASSERT_NE(kept, nullptr);
    // No clear follows here: unlike the modal dialog, the floating picker stays aimed after the
    // call returns.
    EXPECT_EQ(picker->log, std::vector<std::string>({"bind", "target"}));
    EXPECT_EQ(picker->target, part->AsPart());
    // Nothing runs modally; the posted action shows the window.
    EXPECT_TRUE(KFScriptedDialogs::ran.empty());
    ASSERT_EQ(log->posted.size(), 1u);
    auto* window = dynamic_cast<KFFakeWindow*>(kept.Get());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->shown);
    // Performing the action by hand shows that opening the picker only posts it and that the
    // window appears when it is done.
    log->posted[0]->DoIt();
    EXPECT_TRUE(window->shown);

    // The second part reuses the window without binding it again.
    other->OpenColorDialog();
    EXPECT_EQ(KFScriptedDialogs::created, std::vector<int16_t>({9001}));
    EXPECT_EQ(picker->log, std::vector<std::string>({"bind", "target", "target"}));
    EXPECT_EQ(picker->target, other->AsPart());
    // The first part's disconnect leaves the picker aimed at the second one.
    part->Disconnect();
    EXPECT_EQ(picker->target, other->AsPart());
    other->Disconnect();
    EXPECT_EQ(picker->target, nullptr);
    // Disconnecting both parts takes away the target but leaves the window open; it is given up
    // only by the release below.
    EXPECT_TRUE(KFScriptedDialogs::closed.empty());

    KFReleaseFloatingColorPicker();
    // The variable still holds the window from before, so the call must overwrite it with null for
    // the check to pass.
    KFGetFloatingColorPicker(kept);
    EXPECT_EQ(kept, nullptr);
    other->SetNextResponder(nullptr);
}

} // namespace kfcolorpickerstest
