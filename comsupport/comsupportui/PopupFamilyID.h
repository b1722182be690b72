// The family popup: a text popup listing the classes of one component family, by
// name, optionally grouped by the group names of the classes' properties texts and
// filtered by their mask bits. The choosers use it as their class menu; it is
// registered as "TPopupFamilyID" and keeps its tokens in 'PpFm'.
#pragma once

#include <cstdint>
#include <functional>

#include "KRFixedString.h"
#include "controls/KFTextPopupPart.h"

class TComponentClass;
class TKFMenu;

// A further test of the classes a menu lists; empty accepts every class.
using KRClassIdFilter = std::function<bool(uint32_t classId)>;

class TPopupFamilyID : public TKFTextPopupPart {
public:
    static const char kClassName[];

    TPopupFamilyID();
    static void Create(TKRCountedPtr<TPopupFamilyID>& out);

    // Fills the menu once: an empty menu gets the none item when asked, then the
    // family's listed classes (grouped when asked); a menu with items stays as it is.
    void BuildFamilyMenu(TKFMenu* menu, uint32_t family, bool offerNone,
                         const KRClassIdFilter& filter);
    // The class a command stands for, the popup set to it; null for 'void', commands
    // below 256 and a command the popup does not take.
    TComponentClass* SelectClass(int32_t command);
    void CopySettings(const TPopupFamilyID& other);
    // The group name (cut to 62 characters) before the last '#' and the "%ld" mask
    // after it; without '#' or a number, no mask and the whole text is the group.
    static bool ParseClassProperties(const TKRString& properties, uint32_t& mask, TKRString* group);
    bool PassesFilter(uint32_t classId, const TKRString& properties) const;

    // The menu emptied and built again with the popup's settings.
    void Rebuild(const KRClassIdFilter& filter = KRClassIdFilter());

    uint32_t GetInclusionMask() const { return fInclusionMask; }
    void SetInclusionMask(uint32_t mask) { fInclusionMask = mask; }
    uint32_t GetExclusionMask() const { return fExclusionMask; }
    void SetExclusionMask(uint32_t mask) { fExclusionMask = mask; }
    bool GetGroupByName() const { return fGroupByName != 0; }
    void SetGroupByName(bool on) { fGroupByName = on; }
    bool GetGroupsAsSubmenus() const { return fGroupsAsSubmenus != 0; }
    void SetGroupsAsSubmenus(bool on) { fGroupsAsSubmenus = on; }
    uint32_t GetFixedClass() const { return fFixedClass; }
    void SetFixedClass(uint32_t classId) { fFixedClass = classId; }
    bool GetOfferNone() const { return fOfferNone != 0; }
    void SetOfferNone(bool on) { fOfferNone = on; }
    const TKRString31& GetNoneTitle() const { return fNoneTitle; }
    void SetNoneTitle(const TKRString& title) { fNoneTitle = title; }
    uint32_t GetFamily() const { return fFamily; }
    void SetFamily(uint32_t family) { fFamily = family; }
    TComponentClass* GetFirstClass() const { return fFirstClass; }

    const char* GetClassName() override;
    // The text popup's step, then the menu of the family read.
    void ReadSubParts(TKRiostream& stream) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    uint32_t fInclusionMask;
    uint32_t fExclusionMask;
    uint8_t fGroupByName;
    uint8_t fGroupsAsSubmenus;
    uint32_t fFixedClass;
    uint8_t fOfferNone;
    TKRString31 fNoneTitle;
    uint32_t fFamily;
    TComponentClass* fFirstClass; // the server's
};
