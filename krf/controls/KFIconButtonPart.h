// The icon button: a two-state button drawn with colour icons, one for on and one for
// off, each also in a pressed form. Its value goes to the parts bound to it. The icons
// come from one cache for the whole program, so that buttons showing the same icon load
// its 'CICN' resource once; an entry asked to be kept stays after its last user. Its
// section is 'IcnB'.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRColorIcon.h"
#include "controls/KFButtonPart.h"
#include "parts/KFAutoUpdate.h"

class TKFIconButtonPart : public TKFButtonPart, public TKFAutoUpdate {
public:
    static const char kClassName[];

    // One icon of the cache.
    struct IconEntry {
        int16_t id;
        TKRColorIcon* icon;
        int32_t useCount;
        uint8_t keep;
    };

    // The four places, in the order of the ids everywhere.
    enum : int32_t { kIconOn, kIconOff, kPressedIconOn, kPressedIconOff, kIconCount };

    // In a record an icon reference carries the keep flag in bit 16.
    static constexpr int32_t kKeepBit = 0x10000;

    TKFIconButtonPart();
    static void Create(TKRCountedPtr<TKFIconButtonPart>& out);
    ~TKFIconButtonPart() override;

    const char* GetClassName() override;
    // The icon of the value (on, off) and the look (pressed or not); dimmed when the
    // part is disabled.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- the icon button's own
    // Where the icon is drawn: the local bounds.
    virtual void GetIconBounds(TKRRect& rect);

    void SetOn(bool on);
    bool IsOn();
    // Each place takes the icon of its new id; nothing is invalidated.
    void SetIconIDs(int16_t on, int16_t off, int16_t pressedOn, int16_t pressedOff, bool keep);
    void SetIcons(const int16_t (&ids)[kIconCount], bool keep);
    TKRColorIcon* GetIcon(int32_t place) const { return fIcons[place].icon; }
    // The id asked for in the place, also when its resource did not load (0 for none).
    int16_t GetRequestedIconID(int32_t place) const { return fIcons[place].id; }

    // ---- the cache
    // The cached icon of the id (one more use), a new one that loaded (cached), or a new
    // one that did not load (not cached: it draws nothing). Id 0 answers null.
    static TKRColorIcon* AcquireIcon(int16_t id, bool keep);
    // One use less: an entry without uses and without keep goes with its icon. An icon
    // the cache does not hold is destroyed.
    static void ReleaseIcon(TKRColorIcon* icon);
    // 0 for null or an icon the cache does not hold.
    static int16_t GetIconID(TKRColorIcon* icon);
    static bool GetIconEntry(TKRColorIcon* icon, IconEntry& entry);
    static uint32_t CountCachedIcons();

    // ---- the value
    // 'bool': the value; with notify it goes to the bound parts and the enable family.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;

    // ---- IKFPart
    void GetValue(void* value, uint32_t type) override;

    // ---- the responder side
    // Also forgets the bound parts.
    void Disconnect() override;

    // ---- the stream side: 'IcOn', 'IcOf', 'HIOn', 'HIOf', 'ButF'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    // The id asked for, the keep flag asked for and the icon handed out.
    struct Slot {
        int16_t id;
        uint8_t keep;
        TKRColorIcon* icon;
    };

    void SetSlot(int32_t place, int16_t id, bool keep);

    Slot fIcons[kIconCount];
    uint8_t fValue;
};
