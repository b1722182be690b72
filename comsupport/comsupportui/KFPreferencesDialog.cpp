// The preferences dialog with its lazily loaded pages, the swatch row of colour pages,
// and the two classes' registrations.
#include <vector>

#include "KRColorScheme.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "comsupportui/ComponentDataPart.h"
#include "comsupportui/KFPrefsManager.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"

// ---- the dialog

const char TKFPreferencesDialog::kClassName[] = "TKFPreferencesDialog";

TKFPreferencesDialog::TKFPreferencesDialog() : fManager(nullptr), fCurrentPage(-1)
{
    // Sizes fPages for the program's manager. RunDialog calls SetManager again with itself, which
    // rebuilds the slots before any page is shown.
    SetManager(&KFGetProgramPrefsManager());
}

TKFPreferencesDialog::~TKFPreferencesDialog()
{
    // SwitchToPage keeps one holder at a time in the host, so just the current one has a parent to
    // leave. With fCurrentPage still -1 the holder is null and the step is skipped.
    if (TComponentDataPart* holder = GetPageHolder(fCurrentPage))
        if (auto* parent = dynamic_cast<TKFNodePart*>(holder->GetParentPtr()))
            parent->RemoveChild(holder);
    // Slot i belongs to category i. The page is found by the category's page id because
    // SwitchToPage set that id on it when loading.
    for (uint32_t i = 0; i < fPages.GetCount(); ++i) {
        TComponentDataPart* holder = fPages[i];
        TKFPrefsCategory* category = fManager ? fManager->GetCategory(int32_t(i)) : nullptr;
        if (!holder || !category)
            continue;
        if (TKFLeafPart* page = holder->FindPartByIDPtr(category->GetPageID(), nullptr))
            page->AsPart()->Close();
    }
    // The holders go last: each page is reached through its holder and must be closed while the
    // holder still exists.
    fPages.SetCount(0);
}

void TKFPreferencesDialog::Create(TKRCountedPtr<TKFPreferencesDialog>& out)
{
    TKRCountedPtrOut<TKFPreferencesDialog>(&out).AdoptNew(new TKFPreferencesDialog);
}

const char* TKFPreferencesDialog::GetClassName() { return kClassName; }

void TKFPreferencesDialog::SetManager(TKFPrefsManager* manager)
{
    fManager = manager;
    // Resetting to -1 lets the next SwitchToPage(0) load a page rather than return as if it were
    // already shown.
    fCurrentPage = -1;
    fPages.SetCount(0);
    const uint32_t count = manager ? manager->CountCategories() : 0;
    // Three categories give three null slots, which SwitchToPage fills on first visit. A null
    // manager gives none, so GetPageHolder answers null for any index.
    for (uint32_t i = 0; i < count; ++i)
        if (!fPages.Append(nullptr))
            KR_THROW(KRErrOutOfMemory);
}

// Null has two meanings, an index outside the slots (such as the initial -1) or a page not loaded
// yet, and callers treat both as nothing to show.
TComponentDataPart* TKFPreferencesDialog::GetPageHolder(int32_t index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= fPages.GetCount())
        return nullptr;
    return fPages[static_cast<uint32_t>(index)];
}

void TKFPreferencesDialog::SwitchToPage(int32_t index)
{
    // IndexOfPopupItem answers -1 for an item without a category, so such a choice leaves the
    // shown page alone.
    if (index == -1 || index == fCurrentPage)
        return;
    // The host is looked up before anything is moved, so a missing host raises with the page still
    // as it was.
    auto* host = dynamic_cast<TKFNodePart*>(FindPartByIDPtr(int32_t(KFPreferencesHostID), nullptr));
    if (!host)
        KRThrow(KRErrBadParameter, KFPrefsManagerSourcePath, KFPrefsManagerLineNoHost);
    // The old holder just leaves the host. Its slot in fPages still refers to it, so a return to
    // that page reuses the loaded parts.
    if (TComponentDataPart* shown = GetPageHolder(fCurrentPage))
        host->RemoveChild(shown);
    TKFPrefsCategory* category = fManager ? fManager->GetCategory(index) : nullptr;
    if (!category || static_cast<uint32_t>(index) >= fPages.GetCount())
        KRThrow(KRErrBadParameter, KFPrefsManagerSourcePath, KFPrefsManagerLineNoCategory);
    // Loads on first visit only. A page that does not load leaves its slot null, and a later
    // switch back tries again.
    if (!GetPageHolder(index)) {
        TKRCountedPtr<TKFLeafPart> page;
        {
            // Page ids are looked up with the file recorded at registration made current, if it is
            // still open. The inner braces limit 'saved', and so the changed current file, to this
            // one load.
            TKRSaveResourceFile saved;
            if (TKRResourceFile* file = KRFindOpenRecordedFile(category->GetResourceFile()))
                KRSetCurrentResourceFile(file);
            KFLoadPartFromResource(KFCode("Node"), category->GetPageID(), &page, false);
        }
        if (page) {
            TKRCountedPtr<TComponentDataPart> holder;
            TComponentDataPart::Create(holder);
            if (!holder) {
                // No holder will take the page over, so it has to be closed here before raising.
                page->AsPart()->Close();
                KRThrow(KRErrBadParameter, KFPrefsManagerSourcePath, KFPrefsManagerLineNoHolder);
            }
            fPages.SetElem(static_cast<uint32_t>(index), holder.Get());
            // The holder stands where the page stood; the page fills it.
            TKRRect bounds;
            page->AsPart()->GetBoundsInParent(bounds);
            holder->SetBounds(bounds, false, false);
            // A page at (10, 20, 210, 120) hands those bounds to its holder and becomes (0, 0,
            // 200, 100) inside it, so it appears at the same place.
            page->AsPart()->SetBounds(
                TKRRect(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top), false,
                false);
            page->AsPart()->SetPartID(category->GetPageID());
            holder->AddChild(page);
            // The page is already a child at this point, so its controls are under the holder when
            // they are bound to the category.
            holder->BindParts(category);
            holder->SetDataSource(category, false);
        }
    }
    if (TComponentDataPart* holder = GetPageHolder(index))
        host->AddChild(holder);
    host->AsPart()->Invalidate();
    fCurrentPage = index;
}

void TKFPreferencesDialog::ApplyPages()
{
    // Pages never visited have null slots and are passed over; their records are left untouched.
    for (uint32_t i = 0; i < fPages.GetCount(); ++i) {
        TComponentDataPart* holder = fPages[i];
        if (!holder)
            continue;
        // The record is written before the message goes out, so a part that reacts to it finds the
        // new values in the record.
        holder->UpdateDataFromParts();
        // The holder is the sender: its parts hear the message, the holder does not.
        holder->ListenerMessage(KFPreferencesAppliedMessage, holder->AsResponder(), 0);
    }
    // Done once after the loop, when every loaded page has stored its values.
    if (TKFApplication* application = KFGetApplication())
        application->SetColorScheme();
}

uint8_t TKFPreferencesDialog::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged && fManager) {
        TKFLeafPart* popup = FindPartByIDPtr(int32_t(KFPreferencesPopupID), nullptr);
        // Controls on the pages send value changes too, so the sender is compared with the pop-up
        // before switching. The item starts at -1, which switches nothing if no value is
        // delivered.
        if (popup && sender == popup->AsResponder()) {
            int32_t item = -1;
            popup->AsPart()->GetValue(&item, KFCode("in32"));
            SwitchToPage(fManager->IndexOfPopupItem(item));
        }
    }
    const uint8_t result = TKFDialogoidPart::HandleMessage(code, sender, data);
    // Applying waits until the dialogoid has handled the change; its result is returned unaltered.
    if (code == KFPartMessageValueChanged && KFGetLivePreferences())
        ApplyPages();
    return result;
}

// ---- the swatch row

const char TKFShowPrefColorsPart::kClassName[] = "TKFShowPrefColorsPart";

TKFShowPrefColorsPart::TKFShowPrefColorsPart() : fFirstRole(0), fColorCount(1) {}

void TKFShowPrefColorsPart::Create(TKRCountedPtr<TKFShowPrefColorsPart>& out)
{
    TKRCountedPtrOut<TKFShowPrefColorsPart>(&out).AdoptNew(new TKFShowPrefColorsPart);
}

const char* TKFShowPrefColorsPart::GetClassName() { return kClassName; }

void TKFShowPrefColorsPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    // A count of zero would divide by zero below.
    if (!context || fColorCount <= 0)
        return;
    TKRRect bounds;
    AsPart()->GetLocalBounds(bounds);
    // Whole-number division: 100 wide with 3 colours gives cells of 33, at 0 to 33, 33 to 66 and
    // 66 to 99, and the last unit stays undrawn.
    const int32_t width = (bounds.right - bounds.left) / fColorCount;
    for (int32_t i = 0; i < fColorCount; ++i) {
        const TKRRect cell(bounds.left + i * width, bounds.top, bounds.left + (i + 1) * width,
                           bounds.bottom);
        // A role past the scheme's answers role 0's black.
        context->FillRectWithColor(cell, g_KRColorScheme.GetRoleColor(fFirstRole + i));
    }
}

void TKFShowPrefColorsPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("CLID"):
        // The stream holds a role code while the field holds a role number that DrawContent can
        // count up from; WriteTokens converts back.
        fFirstRole = KRColorRoleFromCode(KRReadTokenKey(stream));
        return;
    case KFCode("colC"):
        fColorCount = KRReadTokenLong(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFShowPrefColorsPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteKeyToken(stream, KFCode("CLID"), KRColorRoleToCode(fFirstRole));
    KRWriteLongToken(stream, KFCode("colC"), fColorCount);
}

// ---- the registrations

namespace {

// RunDialog relies on this row: loading the 'Dlog' must produce this class for its dynamic_cast to
// succeed.
TClassRegister<TKFPreferencesDialog> gRegisterPreferencesDialog;
TClassRegister<TKFShowPrefColorsPart> gRegisterShowPrefColorsPart;

} // namespace
