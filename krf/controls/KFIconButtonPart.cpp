/*
 * Shares colour icons between buttons through one program-wide table with use counts, and keeps an
 * on/off byte that picks the icon to draw. SetSlot is the path by which an icon gets into a
 * button: it takes one use with AcquireIcon and gives the old one back with ReleaseIcon, and the
 * destructor gives back what is left. A value of type bool is stored first and announced
 * afterwards; other types go to the base class. The stream tokens carry the ids and keep flags,
 * not the icons.
 */
#include "controls/KFIconButtonPart.h"

#include "KRException.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

namespace {

constexpr const char* kSourcePath = "krf/KFIconButtonPart";

// The program's icons; entries kept past their last user go with the program.
struct TIconCache {
    // The entries hold plain pointers, so dropping the array would not free the icons; they are
    // deleted here whatever their use count.
    ~TIconCache()
    {
        for (uint32_t i = 0; i < entries.GetCount(); ++i)
            delete entries[i].icon;
    }
    // The index of the icon's entry, or -1.
    int32_t Find(const TKRColorIcon* icon) const
    {
        for (uint32_t i = 0; i < entries.GetCount(); ++i)
            if (entries[i].icon == icon)
                return static_cast<int32_t>(i);
        return -1;
    }

    TKRArray<TKFIconButtonPart::IconEntry> entries;
};

TIconCache& Cache()
{
    static TIconCache cache;
    return cache;
}

// In the order of the places, so the index of a key is the place it fills: 'HIOn' at 2 is
// kPressedIconOn.
constexpr uint32_t kIconKeys[TKFIconButtonPart::kIconCount] = {KFCode("IcOn"), KFCode("IcOf"),
                                                               KFCode("HIOn"), KFCode("HIOf")};

// 'ButF': 2 sticky, 4 toggle-off.
constexpr int32_t kStickyFlag = 2;
constexpr int32_t kToggleOffFlag = 4;

} // namespace

const char TKFIconButtonPart::kClassName[] = "TKFIconButtonPart";

TKFIconButtonPart::TKFIconButtonPart() : fValue(0)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    // SetSlot releases whatever the slot holds, so the slots must start with null.
    for (Slot& slot : fIcons)
        slot = {0, 0, nullptr};
}

void TKFIconButtonPart::Create(TKRCountedPtr<TKFIconButtonPart>& out)
{
    TKRCountedPtrOut<TKFIconButtonPart>(&out).AdoptNew(new TKFIconButtonPart);
}

TKFIconButtonPart::~TKFIconButtonPart()
{
    for (Slot& slot : fIcons) {
        ReleaseIcon(slot.icon);
        slot.icon = nullptr;
    }
    ResetMembers();
}

const char* TKFIconButtonPart::GetClassName() { return kClassName; }

// ---- the cache

TKRColorIcon* TKFIconButtonPart::AcquireIcon(int16_t id, bool keep)
{
    TIconCache& cache = Cache();
    for (uint32_t i = 0; i < cache.entries.GetCount(); ++i) {
        IconEntry& entry = cache.entries[i];
        if (entry.id != id)
            continue;
        ++entry.useCount;
        // The flag is only ever raised: one user asking for keep holds the entry for all of them,
        // and a later request without it changes nothing.
        if (keep)
            entry.keep = 1;
        return entry.icon;
    }
    if (id == 0)
        return nullptr;
    TKRColorIcon* icon = new TKRColorIcon(id);
    // Left out of the table, so the caller holds the sole pointer until ReleaseIcon deletes it;
    // asking again for the same id tries the load again.
    if (!icon->IsLoaded())
        return icon;
    if (!cache.entries.Append(IconEntry{id, icon, 1, static_cast<uint8_t>(keep)})) {
        // No entry refers to the icon yet, so it would leak past the throw.
        delete icon;
        KRThrow(KRErrOutOfMemory, kSourcePath, __LINE__);
    }
    return icon;
}

void TKFIconButtonPart::ReleaseIcon(TKRColorIcon* icon)
{
    if (!icon)
        return;
    TIconCache& cache = Cache();
    const int32_t index = cache.Find(icon);
    if (index < 0) {
        // Only icons whose resource did not load are handed out uncached.
        delete icon;
        return;
    }
    IconEntry& entry = cache.entries[static_cast<uint32_t>(index)];
    --entry.useCount;
    // With keep the entry stays at a use count of 0, and the next AcquireIcon of its id brings it
    // back to 1.
    if (entry.useCount > 0 || entry.keep)
        return;
    cache.entries.RemoveElements(static_cast<uint32_t>(index), 1);
    delete icon;
}

int16_t TKFIconButtonPart::GetIconID(TKRColorIcon* icon)
{
    IconEntry entry;
    // An icon that did not load answers 0 here although it was asked for by id; the slot still
    // knows that id.
    return GetIconEntry(icon, entry) ? entry.id : 0;
}

bool TKFIconButtonPart::GetIconEntry(TKRColorIcon* icon, IconEntry& entry)
{
    if (!icon)
        return false;
    const TIconCache& cache = Cache();
    const int32_t index = cache.Find(icon);
    if (index < 0)
        return false;
    entry = cache.entries[static_cast<uint32_t>(index)];
    return true;
}

uint32_t TKFIconButtonPart::CountCachedIcons() { return Cache().entries.GetCount(); }

// ---- the icons of the button

void TKFIconButtonPart::SetSlot(int32_t place, int16_t id, bool keep)
{
    Slot& slot = fIcons[place];
    // The new icon first: an icon of the same id stays loaded.
    TKRColorIcon* icon = AcquireIcon(id, keep);
    // Reached only when AcquireIcon did not throw, so a failure leaves the slot with its old icon.
    ReleaseIcon(slot.icon);
    slot = {id, static_cast<uint8_t>(keep), icon};
}

void TKFIconButtonPart::SetIconIDs(int16_t on, int16_t off, int16_t pressedOn, int16_t pressedOff,
                                   bool keep)
{
    const int16_t ids[kIconCount] = {on, off, pressedOn, pressedOff};
    SetIcons(ids, keep);
}

void TKFIconButtonPart::SetIcons(const int16_t (&ids)[kIconCount], bool keep)
{
    for (int32_t place = 0; place < kIconCount; ++place)
        SetSlot(place, ids[place], keep);
}

void TKFIconButtonPart::GetIconBounds(TKRRect& rect) { GetLocalBounds(rect); }

void TKFIconButtonPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    // The pressed icons lie two places after the plain ones: off and pressed gives 1 + 2 = 3,
    // kPressedIconOff.
    const int32_t place = (fValue ? kIconOn : kIconOff) + (IsPressed() ? 2 : 0);
    TKRColorIcon* icon = fIcons[place].icon;
    if (!icon)
        return;
    TKRRect bounds;
    GetIconBounds(bounds);
    icon->DrawInRect(context, bounds, !IsEnabled());
}

// ---- the value

void TKFIconButtonPart::SetOn(bool on)
{
    const uint8_t value = on;
    SetValue(&value, KFValueTypeBool, true, true);
}

bool TKFIconButtonPart::IsOn()
{
    uint8_t value = 0;
    GetValue(&value, KFValueTypeBool);
    return value != 0;
}

void TKFIconButtonPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeBool) {
        TKFButtonPart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    if (!value)
        return;
    TKFIconButtonPart::StoreValue(value, type);
    // Called whether or not the byte changed, so setting the same value again still redraws and
    // notifies.
    TKFIconButtonPart::ValueChanged(type, invalidate, notify);
}

bool TKFIconButtonPart::StoreValue(const void* value, uint32_t type)
{
    if (type != KFValueTypeBool)
        return TKFButtonPart::StoreValue(value, type);
    if (!value)
        return false;
    const uint8_t before = fValue;
    // The byte is kept as given, not reduced to 0 or 1, so going from 1 to 2 counts as a change.
    fValue = *static_cast<const uint8_t*>(value);
    return fValue != before;
}

void TKFIconButtonPart::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeBool) {
        TKFButtonPart::ValueChanged(type, invalidate, notify);
        return;
    }
    if (invalidate)
        Invalidate();
    if (!notify)
        return;
    // The bound parts receive the value as a 32-bit integer, and before the enable message goes
    // out.
    TKFTypedValue typed = {KFValueTypeInt32, fValue};
    UpdateMembers(this, &typed, nullptr);
    BroadcastEnable(fValue != 0);
}

void TKFIconButtonPart::GetValue(void* value, uint32_t type)
{
    if (type == KFValueTypeBool) {
        if (value)
            *static_cast<uint8_t*>(value) = fValue;
        return;
    }
    TKFButtonPart::GetValue(value, type);
}

void TKFIconButtonPart::Disconnect()
{
    TKFButtonPart::Disconnect();
    ResetMembers();
}

// ---- the section

uint32_t TKFIconButtonPart::GetSectionKey() { return KFCode("IcnB"); }

void TKFIconButtonPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    for (int32_t place = 0; place < kIconCount; ++place) {
        if (key != kIconKeys[place])
            continue;
        const int32_t reference = KRReadTokenLong(stream);
        // A reference of 0x10080 gives id 0x80, that is 128, with keep set.
        const int16_t id = static_cast<int16_t>(reference & 0xFFFF);
        if (id != fIcons[place].id)
            SetSlot(place, id, (reference & kKeepBit) != 0);
        return;
    }
    if (key == KFCode("ButF")) {
        const int32_t flags = KRReadTokenLong(stream);
        SetSticky((flags & kStickyFlag) != 0);
        SetToggleOff((flags & kToggleOffFlag) != 0);
        return;
    }
    TKFButtonPart::ReadToken(key, stream);
}

void TKFIconButtonPart::WriteTokens(TKRiostream& stream)
{
    TKFButtonPart::WriteTokens(stream);
    for (int32_t place = 0; place < kIconCount; ++place) {
        const Slot& slot = fIcons[place];
        // An id whose resource did not load is written as asked, so a rewrite keeps it.
        if (slot.id == 0)
            continue;
        IconEntry entry;
        // Keep is also written when another user raised it on the shared entry.
        const bool keep = slot.keep || (GetIconEntry(slot.icon, entry) && entry.keep);
        const int32_t reference = static_cast<int32_t>(slot.id) | (keep ? kKeepBit : 0);
        KRWriteLongToken(stream, kIconKeys[place], reference);
    }
    // Written even when both are off, so that reading also clears flags set before.
    const int32_t flags = (IsSticky() ? kStickyFlag : 0) | (CanToggleOff() ? kToggleOffFlag : 0);
    KRWriteLongToken(stream, KFCode("ButF"), flags);
}
