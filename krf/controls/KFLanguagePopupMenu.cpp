/*
 * Appends one item per interface language to the pop-up's menu while a record's sub-parts are
 * read.
 */
#include "controls/KFLanguagePopupMenu.h"

#include "KRMenuBar.h"
#include "core/KFApplication.h"
#include "menus/KFMenu.h"

const char TKFLanguagePopupMenu::kClassName[] = "TKFLanguagePopupMenu";

TKFLanguagePopupMenu::TKFLanguagePopupMenu() = default;

TKFLanguagePopupMenu::~TKFLanguagePopupMenu() = default;

void TKFLanguagePopupMenu::Create(TKRCountedPtr<TKFLanguagePopupMenu>& out)
{
    TKRCountedPtrOut<TKFLanguagePopupMenu>(&out).AdoptNew(new TKFLanguagePopupMenu);
}

const char* TKFLanguagePopupMenu::GetClassName() { return kClassName; }

void TKFLanguagePopupMenu::ReadSubParts(TKRiostream& stream)
{
    // Calls the leaf part's step directly, so the text pop-up's own version does not run.
    TKFLeafPart::ReadSubParts(stream);
    TKFApplication* application = KFGetApplication();
    TKFMenu* menu = GetMenu();
    if (!application || !menu)
        return;
    for (uint32_t i = 0; i < application->CountLanguages(); ++i) {
        TKRMenuItemInfo description;
        description.name = application->GetLanguageName(i);
        // The command is the language's code and not the index i, so a choice does not depend on
        // the order of the list.
        description.command = static_cast<int32_t>(application->GetLanguageCode(i));
        TKRCountedPtr<TKFMenu> item;
        TKFMenuBar::CreateFromItem(description, item);
        menu->AppendItem(item);
    }
}
