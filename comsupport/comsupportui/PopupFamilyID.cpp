// The family popup: its listing rule, its menu and its 'PpFm' tokens.
#include "comsupportui/PopupFamilyID.h"

#include <cstdio>
#include <vector>

#include "KRMenuBar.h"
#include "KRTokenValues.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentServer.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"

const char TPopupFamilyID::kClassName[] = "TPopupFamilyID";

namespace {

// The first submenu gets command 1 and later ones 0, so looking up command 1 finds the first
// submenu, before which single classes are inserted. Both values lie below 256, so SelectClass
// refuses them.
constexpr int32_t kFirstSubmenuCommand = 1;
constexpr int32_t kLaterSubmenuCommand = 0;
constexpr uint32_t kGroupLimit = 62;

void MakeItem(const TKRString& title, int32_t command, TKRCountedPtr<TKFMenu>& out)
{
    TKRMenuItemInfo info;
    info.name = title;
    info.command = command;
    TKFMenuBar::CreateFromItem(info, out);
}

void AddItem(TKFMenu* menu, const TKRString& title, int32_t command, int16_t position)
{
    TKRCountedPtr<TKFMenu> item;
    MakeItem(title, command, item);
    if (!item)
        return;
    menu->InsertItem(item.Get(), position);
    KREnableCommand(command, true);
}

// A class that passed the filters, with its group name parsed once for the pairwise comparisons of
// the grouping.
struct TListedClass {
    TComponentClass* record;
    TKRString63 group;
};

} // namespace

TPopupFamilyID::TPopupFamilyID()
    : fInclusionMask(0), fExclusionMask(0), fGroupByName(0), fGroupsAsSubmenus(0), fFixedClass(0),
      fOfferNone(1), fFamily(0), fFirstClass(nullptr)
{
    // The text popup draws its artwork by default; the family popup does not.
    SetDrawsImages(false);
}

void TPopupFamilyID::Create(TKRCountedPtr<TPopupFamilyID>& out)
{
    TKRCountedPtrOut<TPopupFamilyID>(&out).AdoptNew(new TPopupFamilyID);
}

const char* TPopupFamilyID::GetClassName() { return kClassName; }

// "Filters#12" gives group "Filters" and mask 12. In "A#B#4" the last '#' counts, so the group is
// "A#B" and the mask 4. "Tools#x" has no number after the '#': the result is false, the group is
// the whole text, and mask keeps its old value, so callers set it to 0 first.
bool TPopupFamilyID::ParseClassProperties(const TKRString& properties, uint32_t& mask,
                                          TKRString* group)
{
    const char* text = properties.GetCString();
    const uint32_t length = properties.GetByteLength();
    int32_t hash = -1;
    for (uint32_t i = 0; i < length; ++i)
        if (text[i] == '#')
            hash = static_cast<int32_t>(i);
    long number = 0;
    const bool found = hash >= 0 && std::sscanf(text + hash + 1, "%ld", &number) == 1;
    if (found)
        mask = static_cast<uint32_t>(number);
    if (group) {
        if (found) {
            const uint32_t cut = static_cast<uint32_t>(hash) < kGroupLimit
                                     ? static_cast<uint32_t>(hash)
                                     : kGroupLimit;
            group->SetText(text, cut);
        } else {
            group->SetText(text, length);
        }
    }
    return found;
}

bool TPopupFamilyID::PassesFilter(uint32_t classId, const TKRString& properties) const
{
    // A fixed class overrides both masks; the properties text is not even parsed.
    if (fFixedClass)
        return classId == fFixedClass;
    uint32_t mask = 0;
    const bool hasMask = ParseClassProperties(properties, mask, nullptr);
    // For a class with a mask, a set exclusion mask decides alone. With exclusion 4, mask 6 is
    // refused (6 & 4 is 4) and mask 3 passes, whatever the inclusion mask holds. A class without a
    // mask goes on to the next test, which it passes only when the inclusion mask is 0.
    if (fExclusionMask && hasMask)
        return (mask & fExclusionMask) == 0;
    return fInclusionMask == 0 || (hasMask && (mask & fInclusionMask) != 0);
}

void TPopupFamilyID::BuildFamilyMenu(TKFMenu* menu, uint32_t family, bool offerNone,
                                     const KRClassIdFilter& filter)
{
    // Stored before the early return, so SelectClass looks in this family even when the menu was
    // already filled.
    fFamily = family;
    if (!menu || menu->CountItems() > 0)
        return;
    // Added before the family is looked up, so a menu for an unknown family still offers it.
    if (offerNone)
        AddItem(menu, fNoneTitle, static_cast<int32_t>(KRNoClassCode), -1);
    fFirstClass = nullptr;
    TComponentServer* server = KRGetComponentServer();
    TComponentFamily* known = server ? server->FindFamily(family) : nullptr;
    if (!known)
        return;

    TComponentClass* defaultClass = known->GetDefaultClass();
    std::vector<TListedClass> listed;
    TComponentClassList classes(family, true, false);
    for (uint32_t i = 0; i < classes.GetCount(); ++i) {
        TComponentClass* record = classes.Get(i);
        if (!PassesFilter(record->GetClassID(), record->GetProperties()))
            continue;
        if (filter && !filter(record->GetClassID()))
            continue;
        // The first listed class is taken, then replaced if the default class turns up. With A, B,
        // C listed and B the default, the result goes from A to B and C leaves it alone. A default
        // class that the filters drop is not used, and with nothing listed the field stays null.
        if (listed.empty() || record == defaultClass)
            fFirstClass = record;
        TListedClass entry{record, TKRString63()};
        uint32_t mask = 0;
        ParseClassProperties(record->GetProperties(), mask, &entry.group);
        listed.push_back(entry);
    }

    // Without grouping by name the list is flat, and the submenu setting has no effect.
    if (!fGroupByName) {
        for (const TListedClass& entry : listed)
            AddItem(menu, entry.record->GetName(), static_cast<int32_t>(entry.record->GetClassID()),
                    -1);
        return;
    }

    bool submenuMade = false;
    // Groups appear in the order of their first members. For groups X, Y, X the first pass adds
    // both X classes, the second adds Y, and the third finds X already placed and skips it.
    for (size_t i = 0; i < listed.size(); ++i) {
        bool placed = false;
        for (size_t j = 0; j < i && !placed; ++j)
            placed = listed[j].group == listed[i].group;
        if (placed)
            continue;
        // Entry i is the first of its group here, so one later match means at least two members; a
        // group of one gets no submenu.
        bool more = false;
        for (size_t j = i + 1; j < listed.size() && !more; ++j)
            more = listed[j].group == listed[i].group;

        TKRCountedPtr<TKFMenu> submenu;
        if (fGroupsAsSubmenus && more) {
            const int32_t command = submenuMade ? kLaterSubmenuCommand : kFirstSubmenuCommand;
            MakeItem(listed[i].group, command, submenu);
            if (submenu)
                menu->AppendItem(submenu.Get());
            submenuMade = true;
        } else if (!fGroupsAsSubmenus && menu->CountItems() > 0) {
            menu->AppendSeparator();
        }
        // Starts at i because no earlier entry can belong to this group.
        for (size_t j = i; j < listed.size(); ++j) {
            if (!(listed[j].group == listed[i].group))
                continue;
            const int32_t command = static_cast<int32_t>(listed[j].record->GetClassID());
            if (submenu) {
                AddItem(submenu.Get(), listed[j].record->GetName(), command, -1);
            } else if (fGroupsAsSubmenus) {
                // Single classes stand above every submenu.
                AddItem(menu, listed[j].record->GetName(), command,
                        menu->FindItemByCommand(kFirstSubmenuCommand));
            } else {
                AddItem(menu, listed[j].record->GetName(), command, -1);
            }
        }
    }
}

TComponentClass* TPopupFamilyID::SelectClass(int32_t command)
{
    // Refused before the selection is touched, so the popup keeps its current choice.
    if (command == static_cast<int32_t>(KRNoClassCode) || command < 256)
        return nullptr;
    SetSelectedAction(command, true);
    // The selection is read back because the popup may not take the command; the class lookup goes
    // ahead only if it did.
    if (GetSelectedAction() != command)
        return nullptr;
    TComponentServer* server = KRGetComponentServer();
    return server ? server->FindClass(fFamily, static_cast<uint32_t>(command)) : nullptr;
}

// The fixed class, the none item's setting and its title are not copied, and the menu is not
// touched: a Rebuild is needed before the copied settings show in it.
void TPopupFamilyID::CopySettings(const TPopupFamilyID& other)
{
    fInclusionMask = other.fInclusionMask;
    fExclusionMask = other.fExclusionMask;
    fGroupByName = other.fGroupByName;
    fGroupsAsSubmenus = other.fGroupsAsSubmenus;
    fFamily = other.fFamily;
    fFirstClass = other.fFirstClass;
}

void TPopupFamilyID::Rebuild(const KRClassIdFilter& filter)
{
    // Emptied first, because BuildFamilyMenu leaves a menu with items as it is. The filter is not
    // kept between calls: a caller that used one has to pass it again, or the classes it held back
    // are listed.
    RemoveAllItems();
    BuildFamilyMenu(GetMenu(), fFamily, fOfferNone != 0, filter);
}

void TPopupFamilyID::ReadSubParts(TKRiostream& stream)
{
    // Items that the base step leaves in the menu make the build below do nothing. A family of 0
    // counts as no family, so no menu is built.
    TKFTextPopupPart::ReadSubParts(stream);
    if (fFamily)
        BuildFamilyMenu(GetMenu(), fFamily, fOfferNone != 0, KRClassIdFilter());
}

uint32_t TPopupFamilyID::GetSectionKey() { return KFCode("PpFm"); }

void TPopupFamilyID::ReadToken(uint32_t key, TKRiostream& stream)
{
    // These cases only store settings; none of them rebuilds a menu that is already filled.
    switch (key) {
    case KFCode("MskI"):
        fInclusionMask = KRReadTokenULong(stream);
        return;
    case KFCode("MskE"):
        fExclusionMask = KRReadTokenULong(stream);
        return;
    case KFCode("SPso"):
        fGroupByName = KRReadTokenBool(stream);
        return;
    case KFCode("SPsu"):
        fGroupsAsSubmenus = KRReadTokenBool(stream);
        return;
    case KFCode("None"):
        fOfferNone = KRReadTokenBool(stream);
        return;
    case KFCode("fmly"):
        fFamily = KRReadTokenKey(stream);
        return;
    case KFCode("DrB2"):
        SetDrawsImages(KRReadTokenBool(stream));
        return;
    default:
        TKFTextPopupPart::ReadToken(key, stream);
        return;
    }
}

void TPopupFamilyID::WriteTokens(TKRiostream& stream)
{
    // After the base's tokens, only values that differ from the constructor's defaults are
    // written. The none item is on by default, so its token appears only as false, while the other
    // switches appear only as true. Changing a default in the constructor would therefore change
    // what existing records mean.
    TKFTextPopupPart::WriteTokens(stream);
    if (fFamily)
        KRWriteKeyToken(stream, KFCode("fmly"), fFamily);
    if (!fOfferNone)
        KRWriteBoolToken(stream, KFCode("None"), false);
    if (DrawsImages())
        KRWriteBoolToken(stream, KFCode("DrB2"), true);
    if (fGroupByName)
        KRWriteBoolToken(stream, KFCode("SPso"), true);
    if (fGroupsAsSubmenus)
        KRWriteBoolToken(stream, KFCode("SPsu"), true);
    // The masks are read, so they are written too: a record read and written again
    // keeps its filter.
    if (fInclusionMask)
        KRWriteULongToken(stream, KFCode("MskI"), fInclusionMask);
    if (fExclusionMask)
        KRWriteULongToken(stream, KFCode("MskE"), fExclusionMask);
}
