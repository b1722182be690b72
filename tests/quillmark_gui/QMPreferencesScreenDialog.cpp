/*
 * Writes the parts of a preferences dialog and of its colour page into resource records, and later
 * opens a dialog from such records. QMAddPreferencesScreenResources has to run first and its
 * builder's resources have to be current, since Open loads the dialog by ID. The dialog's record
 * holds an empty host part and no page; Open ties the page to it by registering kColourPage with a
 * category. The manager, the loaded root part and the dialog pointer live together in State, and
 * Close takes them down in reverse.
 */
#include "QMPreferencesScreenDialog.h"

#include <string>
#include <vector>

#include "comsupportui/ComponentDataPart.h"
#include "comsupportui/KFPrefsManager.h"
#include "controls/KFSolidColorPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"

namespace {

constexpr int16_t kColourPage = 3001;

// The text is copied by its length, so zero bytes inside the record stay in it.
std::vector<uint8_t> Record(TKFLeafPart* part)
{
    const std::string text = KFWrittenRecord(part);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> DialogRecord()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(120, 90, 520, 390);
    info.title = TKRString255("Preferences");
    TKRCountedPtr<TKFPreferencesDialog> dialog;
    TKFPreferencesDialog::Create(dialog);
    dialog->SetWindowInfo(info);
    dialog->SetPlatformBounds(info.bounds, false, false);
    // A light ground under the controls, as a program's dialog has.
    TKRCountedPtr<TKFSolidColorPart> ground;
    TKFSolidColorPart::Create(ground);
    ground->SetFillColor(KFFillAttributes(0xECEC, 0xEAEA, 0xE4E4));
    ground->SetBounds(TKRRect(0, 0, 400, 320), false, false);
    dialog->AddChild(ground);
    TKRCountedPtr<TKFTextPopupPart> popup;
    TKFTextPopupPart::Create(popup);
    popup->SetPartID(KFPreferencesPopupID);
    popup->SetBounds(TKRRect(16, 12, 216, 32), false, false);
    dialog->AddChild(popup);
    TKRCountedPtr<TKFNodePart> host;
    TKFNodePart::Create(host);
    host->SetPartID(KFPreferencesHostID);
    host->SetBounds(TKRRect(16, 44, 384, 224), false, false);
    dialog->AddChild(host);
    std::vector<uint8_t> bytes = Record(dialog);
    dialog->Close();
    return bytes;
}

// The colour page: a title and the swatch row.
std::vector<uint8_t> ColourPageRecord()
{
    TKRCountedPtr<TKFNodePart> page;
    TKFNodePart::Create(page);
    page->SetBounds(TKRRect(0, 0, 368, 180), false, false);
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    label->SetTitle(TKRDynamicString("Interface colours"));
    label->SetBounds(TKRRect(8, 8, 300, 26), false, false);
    page->AddChild(label);
    TKRCountedPtr<TKFShowPrefColorsPart> swatches;
    TKFShowPrefColorsPart::Create(swatches);
    swatches->SetPartID(KFCode("swch"));
    swatches->SetFirstRole(QMScreenFirstRole);
    swatches->SetColorCount(QMScreenSwatches);
    // The right edge is 8 + 8 * 40 + 3 = 331, so the row is 323 wide: the last swatch starts 280
    // pixels into it and three pixels are left past 320.
    swatches->SetBounds(TKRRect(8, 40, 8 + QMScreenSwatches * QMScreenSwatchWidth + 3, 80), false,
                        false);
    page->AddChild(swatches);
    std::vector<uint8_t> bytes = Record(page);
    page->AsPart()->Close();
    return bytes;
}

} // namespace

void QMAddPreferencesScreenResources(ResourceFileBuilder& b)
{
    b.Add(FourCC("Dlog"), KFPreferencesDialogID, DialogRecord());
    // The ID has to be the one Open registers for the colours category.
    b.Add(FourCC("Node"), kColourPage, ColourPageRecord());
}

struct QMShownPreferences::State {
    TKFPrefsManager manager;
    TKRCountedPtr<TKFLeafPart> root;
    // Points into the part that root holds, so it is cleared whenever root is let go.
    TKFPreferencesDialog* dialog = nullptr;
};

QMShownPreferences::QMShownPreferences() : fState(new State) {}

QMShownPreferences::~QMShownPreferences()
{
    Close();
    delete fState;
}

void QMShownPreferences::Close()
{
    // The dialog was given the manager's address, so it is closed before the categories go. A
    // second call, as the destructor makes after an explicit Close, finds no dialog and skips
    // this.
    if (fState->dialog)
        fState->dialog->CloseDialog();
    fState->dialog = nullptr;
    fState->root = nullptr;
    fState->manager.DeleteCategories();
}

bool QMShownPreferences::Open(TKFApplication& application)
{
    TKFPrefsManager& manager = fState->manager;
    manager.RegisterCategory(KFCode("gnrl"), 10000, 10000, 0, &application.GetWindowSettings(),
                             sizeof(TKFWindowSettings), TKRDynamicString("General"), 0);
    manager.RegisterCategory(KFCode("CSch"), kColourPage, 10001, 0, &application.GetColorSettings(),
                             sizeof(TKFColorSettings), TKRDynamicString("Colours"), 1);
    KFLoadPartFromResource(KFCode("Dlog"), KFPreferencesDialogID, &fState->root, false);
    // Null when nothing was loaded or the part is of another type. An early false leaves the
    // categories and root in place for Close or the destructor to clear.
    fState->dialog = dynamic_cast<TKFPreferencesDialog*>(fState->root.Get());
    TKFPreferencesDialog* dialog = fState->dialog;
    if (!dialog)
        return false;
    dialog->SetManager(&manager);
    TKFLeafPart* popup = dialog->FindPartByIDPtr(int32_t(KFPreferencesPopupID), nullptr);
    if (!popup)
        return false;
    manager.FillCategoryPopup(popup);
    // The item is asked of the category after the pop-up is filled, not taken to equal the
    // category index 1.
    const int32_t item = manager.GetCategory(1)->GetPopupItem();
    popup->AsPart()->SetValue(&item, KFCode("in32"), false, false);
    dialog->SwitchToPage(1);
    dialog->MakeButtons();
    dialog->RefreshKind();
    dialog->Show(true, true);
    // The colour page counts as shown only when its swatch row can be found.
    return Swatches() != nullptr;
}

TKFLeafPart* QMShownPreferences::Dialog() const { return fState->dialog; }

TKFLeafPart* QMShownPreferences::Swatches() const
{
    TComponentDataPart* holder = fState->dialog ? fState->dialog->GetPageHolder(1) : nullptr;
    return holder ? holder->FindPartByIDPtr(int32_t(KFCode("swch")), nullptr) : nullptr;
}
