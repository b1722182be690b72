// What the dialogoid, alert and dialog tests share: the skip panel's part tree around
// its check box, the standard buttons' titles, a dialog window's tree, a fixture with an
// application, a desktop and the scripted pump, and small readers of the button bar
// and the skip box.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KFTestApplication.h"
#include "controls/KFButtonPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "core/KFCode.h"
#include "parts/KFImagePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestDesktop.h"
#include "support/KRStringListBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFAlert.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidAdornments.h"

namespace kfdialogoid {

inline std::vector<uint8_t> RecordBytes(TKFLeafPart* part)
{
    const std::string record = KFWrittenRecord(part);
    return std::vector<uint8_t>(record.begin(), record.end());
}

// 'Node' 10011: a panel holding the skip box.
inline std::vector<uint8_t> SkipPanelRecord()
{
    TKRCountedPtr<TKFNodePart> panel;
    TKFNodePart::Create(panel);
    panel->SetBounds(TKRRect(0, 0, 200, 25), false, false);
    TKRCountedPtr<TKFCheckboxPart> box;
    TKFCheckboxPart::Create(box);
    box->SetPartID(KFCode("skip"));
    box->SetTitle(TKRString63("Do not show this again"));
    box->SetBounds(TKRRect(10, 4, 150, 20), false, false);
    panel->AddChild(box);
    return RecordBytes(panel);
}

// The standard buttons' titles ('STR#' 10004, both or the first only) and the skip panel.
inline void AddDialogoidResources(ResourceFileBuilder& b, int titles = 2)
{
    if (titles == 2)
        b.Add(FourCC("STR#"), KFDialogoidButtonTitlesID, KRStringListBytes({"OK", "Cancel"}));
    else if (titles == 1)
        b.Add(FourCC("STR#"), KFDialogoidButtonTitlesID, KRStringListBytes({"OK"}));
    b.Add(FourCC("Node"), TKFButtonBarAdornment::kSkipPanelID, SkipPanelRecord());
}

// What a program's layout has beside the parts the alert finds: a title, a background
// ('NorB', a 'Body' id) and a message colour that reads on it.
struct AlertLook {
    std::string title; // empty: "layout <id>", which the tests read back
    uint16_t background = 0;
    TKRColorRGB16 message = TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF);
};

// One alert layout: its window title names its id unless the look gives one; a message
// part of the height, the icon, and a 'NoBt' button in every layout, so that only the
// kind decides what it means.
inline std::vector<uint8_t> AlertLayoutRecord(int16_t id, int32_t messageHeight,
                                              bool withMessage = true, bool withNoButton = true,
                                              const AlertLook& look = AlertLook())
{
    TKRWindowInfo info;
    info.bounds = TKRRect(100, 100, 400, 220);
    info.closeBox = 1;
    info.title.SetCString(
        (look.title.empty() ? "layout " + std::to_string(id) : look.title).c_str());
    TKRCountedPtr<TKFAlert> alert;
    TKRCountedPtrOut<TKFAlert>(&alert).AdoptNew(new TKFAlert);
    alert->SetWindowInfo(info);
    alert->SetBackgroundID(KFWindoidStateNormal, look.background);
    alert->SetPlatformBounds(info.bounds, false, false);
    if (withMessage) {
        TKRCountedPtr<TKFStaticTextPart> message;
        TKFStaticTextPart::Create(message);
        message->SetPartID(KFCode("AMsg"));
        message->SetWrap(true);
        message->SetTextColor(look.message);
        message->SetBounds(TKRRect(60, 10, 280, 10 + messageHeight), false, false);
        alert->AddChild(message);
    }
    TKRCountedPtr<TKFImagePart> icon;
    TKFImagePart::Create(icon);
    icon->SetPartID(KFCode("Sevr"));
    icon->SetBounds(TKRRect(10, 10, 42, 42), false, false);
    alert->AddChild(icon);
    if (withNoButton) {
        TKRCountedPtr<TKFTextButtonPart> no;
        TKFTextButtonPart::Create(no);
        no->SetPartID(KFCode("NoBt"));
        no->SetTitle(TKRDynamicString("No"));
        no->SetBounds(TKRRect(10, 60, 70, 80), false, false);
        alert->AddChild(no);
    }
    std::vector<uint8_t> bytes = RecordBytes(alert);
    alert->Close();
    return bytes;
}

// A dialog window (TKFDialog) whose OK and Cancel buttons have the ids, beside a label
// of its own id.
inline std::vector<uint8_t> DialogWindowRecord(int32_t okID, int32_t cancelID, int32_t labelID)
{
    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = TKRRect(100, 100, 300, 180);
    TKRCountedPtr<TKFDialog> dialog;
    TKRCountedPtrOut<TKFDialog>(&dialog).AdoptNew(new TKFDialog(info));
    dialog->SetOKID(okID);
    dialog->SetCancelID(cancelID);
    int32_t left = 10;
    for (int32_t id : {okID, cancelID}) {
        TKRCountedPtr<TKFButtonPart> button;
        TKFButtonPart::Create(button);
        button->SetPartID(id);
        button->SetBounds(TKRRect(left, 40, left + 50, 60), false, false);
        dialog->AddChild(button);
        left += 60;
    }
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    label->SetPartID(labelID);
    label->SetBounds(TKRRect(10, 10, 190, 30), false, false);
    dialog->AddChild(label);
    std::vector<uint8_t> bytes = RecordBytes(dialog);
    dialog->Close();
    return bytes;
}

// The buttons of a dialogoid's bar, first made first: their ids and titles.
inline std::vector<int32_t> BarIDs(TKFDialogoidPart* dialogoid)
{
    std::vector<int32_t> ids;
    TKFButtonBarAdornment* bar = dialogoid->GetButtonBar();
    TKFNodePart* node = bar ? bar->GetButtonNodeIfMade() : nullptr;
    if (node)
        for (uint32_t i = 0; i < node->GetChildren().GetCount(); ++i)
            ids.push_back(node->GetChildren()[i]->GetPartID());
    return ids;
}
inline std::vector<std::string> BarTitles(TKFDialogoidPart* dialogoid)
{
    std::vector<std::string> titles;
    TKFButtonBarAdornment* bar = dialogoid->GetButtonBar();
    TKFNodePart* node = bar ? bar->GetButtonNodeIfMade() : nullptr;
    if (node)
        for (uint32_t i = 0; i < node->GetChildren().GetCount(); ++i)
            if (auto* button = dynamic_cast<TKFTextButtonPart*>(node->GetChildren()[i]))
                titles.push_back(KFText(button->GetTitle()));
    return titles;
}

// A button of the dialogoid's tree pressed as a click presses it: it announces its
// change.
inline void Press(TKFLeafPart* root, int32_t id)
{
    TKFLeafPart* button = root->FindPartByIDPtr(id, nullptr);
    ASSERT_NE(button, nullptr) << id;
    button->BroadcastValueChanged();
}

// The skip box of a dialogoid or alert, and its 'bool' value.
inline TKFCheckboxPart* SkipBoxOf(TKFLeafPart* root)
{
    return dynamic_cast<TKFCheckboxPart*>(root->FindPartByIDPtr(KFCode("skip"), nullptr));
}
inline uint8_t Ticked(TKFCheckboxPart* box)
{
    uint8_t ticked = 0xFF;
    box->GetValue(&ticked, KFValueTypeBool);
    return ticked;
}

inline bool Key(TKFResponder* responder, int16_t character)
{
    TKRPlatformEvent key;
    key.character = character;
    return responder->HandleCommandKey(&key);
}

// An application, a stand-in desktop and the scripted pump; resources of the test's.
class ModalTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // A pressed button flashes for some ticks: the clock must move meanwhile.
        pump.input.tickStep = 1;
        fDesktop = new KFStandInDesktop(TKRRect(0, 0, 1024, 768));
    }
    void TearDown() override
    {
        app->DropQueued();
        for (TKRResourceFile* file : fMore)
            delete file;
        fMore.clear();
        delete fDesktop;
        fDesktop = nullptr;
        KFClearWindowList();
        ApplicationTest::TearDown();
    }
    TKFDesktopWindow* Desktop() const { return fDesktop->Get(); }
    void Then(std::function<void()> f) { app->PostAction(new KFScriptedStep(std::move(f))); }
    // A further file of resources, the head of the chain until the test ends.
    void OpenMore(ResourceFileBuilder& b)
    {
        TKRResourceFile* file =
            KROpenResourceImage(tmp / ("more" + std::to_string(fMore.size()) + ".rsrc"), b.Build());
        ASSERT_NE(file, nullptr);
        fMore.push_back(file);
    }

    KFScriptedPump pump;

private:
    KFStandInDesktop* fDesktop = nullptr;
    std::vector<TKRResourceFile*> fMore;
};

} // namespace kfdialogoid
