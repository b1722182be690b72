/*
 * Holds the key bindings of commands in a tree of contexts, groups and bindings, and fills groups
 * from resource records. Contexts own their groups and groups own their bindings, and each deletes
 * what it owns. New items come from CreateGroup and CreateBinding, for which the alias classes
 * have their own versions that make aliases. An alias is an editable copy that remembers the
 * binding it came from and marks itself once its key is set. A group record is read first, and
 * BuildGroup then turns its entries into bindings.
 */
#include "KRCommandBinding.h"

#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"

namespace {

constexpr const char* kSourcePath = "krcore/source/common/KRCommandBinding";
enum : int32_t {
    kLineNullBinding = 130,
    kLineNullGroup = 191,
};
// One entry as Read takes it in: four bytes of command and six fields of two bytes, 4 + 6 * 2 =
// 16. A change to those fields has to change this number too.
constexpr uint32_t kEntryBytes = 16;

// Only a to z are changed, so 'a' (0x61) becomes 'A' (0x41); other keys, accented letters among
// them, pass through as they are.
int16_t UpperCased(int16_t key) { return key >= 'a' && key <= 'z' ? int16_t(key - 0x20) : key; }

// Takes ownership of the new item: the array holds it on success, and on failure it is deleted
// before the raise, so the caller has nothing to clean up.
template <class T> T* Appended(TKRArray<T*>& items, T* made)
{
    if (!items.Append(made)) {
        delete made;
        KR_THROW(KRErrOutOfMemory);
    }
    return made;
}

} // namespace

// ---- bindings

TKRCommandBinding::TKRCommandBinding()
    : command(0), active(0), shift(0), shiftOptional(0), control(0), alt(0), key(0),
      context(nullptr)
{
}

// The copy starts with no context, unlike assignment below, which takes the other's.
TKRCommandBinding::TKRCommandBinding(const TKRCommandBinding& other)
    : command(other.command), active(other.active), shift(other.shift),
      shiftOptional(other.shiftOptional), control(other.control), alt(other.alt), key(other.key),
      name(other.name), context(nullptr)
{
}

TKRCommandBinding& TKRCommandBinding::operator=(const TKRCommandBinding& other)
{
    command = other.command;
    active = other.active;
    shift = other.shift;
    shiftOptional = other.shiftOptional;
    control = other.control;
    alt = other.alt;
    key = other.key;
    name = other.name;
    context = other.context;
    return *this;
}

TKRCommandBinding::~TKRCommandBinding() = default;

// Setting a key also makes the binding active. The key is stored in upper case, so SameKeyAs can
// compare keys directly.
void TKRCommandBinding::SetKey(uint8_t newShift, uint8_t newShiftOptional, uint8_t newControl,
                               uint8_t newAlt, int16_t newKey, const TKRString& newName)
{
    active = 1;
    shift = newShift;
    shiftOptional = newShiftOptional;
    control = newControl;
    alt = newAlt;
    key = UpperCased(newKey);
    name = newName;
}

// Shift counts only when neither side marks it optional: an S with optional shift matches both S
// and Shift+S, though those two do not match each other. Command, name and the active flag play no
// part.
bool TKRCommandBinding::SameKeyAs(const TKRCommandBinding& other) const
{
    if (key != other.key || alt != other.alt || control != other.control)
        return false;
    return shiftOptional || other.shiftOptional || shift == other.shift;
}

TKRCommandBindingAlias::TKRCommandBindingAlias() : mirrored(nullptr), changed(0) {}

// The mirrored binding is pointed at, not owned, so it has to outlive any use of that pointer.
TKRCommandBindingAlias::TKRCommandBindingAlias(TKRCommandBinding& binding)
    : TKRCommandBinding(binding), mirrored(&binding), changed(0)
{
}

void TKRCommandBindingAlias::SetKey(uint8_t newShift, uint8_t newShiftOptional, uint8_t newControl,
                                    uint8_t newAlt, int16_t newKey, const TKRString& newName)
{
    TKRCommandBinding::SetKey(newShift, newShiftOptional, newControl, newAlt, newKey, newName);
    changed = 1;
}

// ---- groups

TKRCommandBindingGroup::TKRCommandBindingGroup() : id(0) {}

TKRCommandBindingGroup::~TKRCommandBindingGroup()
{
    for (uint32_t i = 0; i < bindings.GetCount(); ++i)
        delete bindings[i];
}

TKRCommandBinding* TKRCommandBindingGroup::CreateBinding() { return new TKRCommandBinding; }

TKRCommandBinding* TKRCommandBindingGroup::FindBinding(int32_t command) const
{
    for (uint32_t i = 0; i < bindings.GetCount(); ++i)
        if (bindings[i] && bindings[i]->command == command)
            return bindings[i];
    return nullptr;
}

TKRCommandBinding* TKRCommandBindingGroup::NewBinding()
{
    return Appended(bindings, CreateBinding());
}

void TKRCommandBindingGroup::SortBindings()
{
    KRSortByName(bindings, kSourcePath, kLineNullBinding);
}

TKRCommandBinding* TKRCommandBindingGroupAlias::CreateBinding()
{
    return new TKRCommandBindingAlias;
}

// ---- contexts

TKRCommandBindingContext::TKRCommandBindingContext() : id(0) {}

TKRCommandBindingContext::~TKRCommandBindingContext()
{
    for (uint32_t i = 0; i < groups.GetCount(); ++i)
        delete groups[i];
}

TKRCommandBindingGroup* TKRCommandBindingContext::CreateGroup()
{
    return new TKRCommandBindingGroup;
}

TKRCommandBindingGroup* TKRCommandBindingContext::FindGroup(uint32_t groupId) const
{
    for (uint32_t i = 0; i < groups.GetCount(); ++i)
        if (groups[i] && groups[i]->id == groupId)
            return groups[i];
    return nullptr;
}

TKRCommandBindingGroup* TKRCommandBindingContext::NewGroup()
{
    return Appended(groups, CreateGroup());
}

// Gives the first match in stored order together with its group, or null for both. A binding that
// is itself in this context is not skipped, so it can be found as its own match.
void TKRCommandBindingContext::FindBindingForKey(const TKRCommandBinding& binding,
                                                 TKRCommandBinding*& found,
                                                 TKRCommandBindingGroup*& group) const
{
    found = nullptr;
    group = nullptr;
    for (uint32_t g = 0; g < groups.GetCount(); ++g) {
        TKRCommandBindingGroup* candidates = groups[g];
        if (!candidates)
            continue;
        for (uint32_t b = 0; b < candidates->bindings.GetCount(); ++b) {
            TKRCommandBinding* candidate = candidates->bindings[b];
            if (candidate && candidate->SameKeyAs(binding)) {
                found = candidate;
                group = candidates;
                return;
            }
        }
    }
}

void TKRCommandBindingContext::SortGroups() { KRSortByName(groups, kSourcePath, kLineNullGroup); }

TKRCommandBindingGroup* TKRCommandBindingContextAlias::CreateGroup()
{
    return new TKRCommandBindingGroupAlias;
}

// ---- group records

void TKRCommandBindingGroupRecord::Read(TKRResourceStream& stream)
{
    // Everything is read into locals and handed over at the end, so a raise midway leaves the
    // record as it was. The order of the calls is the order of the stored fields.
    TKRRecordReader in(stream);
    const uint16_t listId = in.UShort();
    const uint16_t index = in.UShort();
    const uint32_t group = in.ULong();
    TKRArray<TKRCommandBindingRecord> read;
    KRReadCountedEntries(in, kEntryBytes, read, [&](TKRCommandBindingRecord& entry) {
        entry.command = in.Long();
        entry.nameIndex = in.Short();
        entry.key = in.Short();
        entry.modifiers = in.Short();
        entry.control = in.Short();
        entry.alt = in.Short();
        entry.flags = in.UShort();
    });
    stringListId = listId;
    nameIndex = index;
    groupId = group;
    entries.Swap(read);
}

void TKRCommandBindingGroupRecord::BuildGroup(TKRCommandBindingGroup& group) const
{
    // The id is stored unsigned but used as signed: 0xFF38 becomes -200.
    const int16_t listId = static_cast<int16_t>(stringListId);
    // An index of 0 leaves the group's name alone, while a failed lookup makes it empty.
    if (nameIndex != 0) {
        TKRDynamicString groupName;
        if (KRGetIndexedStringCurrent(groupName, listId, nameIndex) != KRNoErr)
            groupName.SetLength(0);
        group.name = groupName;
    }
    group.id = groupId;
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        const TKRCommandBindingRecord& entry = entries[i];
        // Entries not in use give no binding. The others are added to whatever the group already
        // holds.
        if (!(entry.flags & TKRCommandBindingRecord::InUse))
            continue;
        TKRDynamicString commandName;
        if (KRGetIndexedStringCurrent(commandName, listId, entry.nameIndex) != KRNoErr)
            commandName.SetLength(0);
        TKRCommandBinding* binding = group.NewBinding();
        binding->command = entry.command;
        binding->SetKey(
            uint8_t(entry.modifiers & TKRCommandBindingRecord::ShiftBit),
            uint8_t((entry.modifiers & TKRCommandBindingRecord::ShiftOptionalBit) ? 1 : 0),
            uint8_t(entry.control & 0xFF), uint8_t(entry.alt & 0xFF), entry.key, commandName);
    }
}
