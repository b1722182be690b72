// Events, the posted-event queue, the input source and the mouse-tracking wait.
// Everything here belongs to the main thread; nothing is locked.
#include "KREvent.h"

#include <cstring>

#include "KRArray.h"
#include "KRCursor.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRIdleTimer.h"
#include "KRPlatform.h"

// A byte-by-byte comparison: two fields that are both nonzero but hold different values count as
// different.
bool KRModifierState::operator==(const KRModifierState& o) const
{
    return std::memcmp(this, &o, sizeof(KRModifierState)) == 0;
}

TKREvent::TKREvent(uint32_t k)
    : kind(k), window(nullptr), changesMenus(0), priority(KRDefaultEventPriority),
      family(KREventFamilyPlain), coalescing(0)
{
}

TKREvent::~TKREvent() {}
bool TKREvent::DeleteWhenDone() { return true; }
bool TKREvent::QueryFlag2() { return true; }
bool TKREvent::QueryFlag3() { return false; }
void TKREvent::Dispatch() {}

TKREventData::TKREventData() {}
TKREventData::~TKREventData() {}

// The event data takes its own list of counted pointers, so the files do not depend on the source
// array afterwards. Room for the full count is made first, and failing that the constructor
// throws.
TKROpenFilesEventData::TKROpenFilesEventData(const TKRCountedPtrArray<IKRFile>& source)
{
    const uint32_t count = source.GetCount();
    if (!files.SetCount(count))
        KR_THROW(KRErrOutOfMemory);
    for (uint32_t i = 0; i < count; ++i)
        files.SetElem(i, source[i]);
}

// The array's own destructor releases every file.
TKROpenFilesEventData::~TKROpenFilesEventData() {}

TKRQuitEventData::TKRQuitEventData() : mayQuit(1) {}

TKRPlatformEvent::TKRPlatformEvent()
    : TKREvent(0), time(0), where(0, 0), globalWhere(0, 0), character(0), keyCode(0), clickCount(0),
      command(0), eventData(nullptr), wheelDelta(0)
{
    family = KREventFamilyPlatform;
}

TKRPlatformEvent::~TKRPlatformEvent()
{
    // The event owns its data. The member is cleared before the delete, so code run by the data's
    // destructor cannot reach the dying object through the event.
    TKREventData* data = eventData;
    eventData = nullptr;
    delete data;
}

void TKRPlatformEvent::Dispatch() {}
bool TKRPlatformEvent::QueryFlag5() { return false; }

namespace {

// The byte left by the last character event, in the low eight bits; 0 after a pair has been
// completed.
uint16_t g_pendingLead = 0;

// Made by the first KRPostEvent. It holds plain pointers in posting order.
TKRArray<TKREvent*>* g_postedEvents = nullptr;

const KRInputSource* g_inputSource = nullptr;

// The distance between two coordinates without overflowing on far-apart values.
uint32_t Distance(int32_t a, int32_t b)
{
    // Unsigned subtraction gives the true gap even where a signed one would overflow: 2000000000
    // and -2000000000 are 4000000000 apart, which fits in 32 unsigned bits.
    return a > b ? static_cast<uint32_t>(a) - static_cast<uint32_t>(b)
                 : static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
}

} // namespace

uint16_t KRGetPendingLeadByte() { return g_pendingLead; }
void KRSetPendingLeadByte(uint16_t lead) { g_pendingLead = lead; }

// A lead byte turns its event into an empty one and waits; the next character event
// receives lead * 256 + trail.
int16_t TKRPlatformEvent::ComposeDoubleByteCharacter()
{
    // With 0x81 as a lead byte, a pending 0x81 and a new 0x40 make 0x8140. As an int16_t that is
    // negative, so readers should cast it to uint16_t before comparing.
    if (KRInputIsLeadByte(static_cast<uint8_t>(g_pendingLead & 0xFF))) {
        const uint16_t composed =
            static_cast<uint16_t>((g_pendingLead << 8) | (static_cast<uint16_t>(character) & 0xFF));
        character = static_cast<int16_t>(composed);
        g_pendingLead = 0;
        return character;
    }
    // Ordinary bytes are stored as well, but the lead-byte test above fails for them, so the next
    // character starts afresh.
    g_pendingLead = static_cast<uint16_t>(character) & 0xFF;
    if (!KRInputIsLeadByte(static_cast<uint8_t>(g_pendingLead)))
        return character;
    // The event stays in the caller's hands but no longer carries a character; the trail byte's
    // event will deliver the pair.
    kind = KREventKindEmpty;
    return 0;
}

// False means the queue did not take the event, because it was null or could not be appended, so
// the caller still has it.
bool KRPostEvent(TKREvent* event)
{
    if (!event)
        return false;
    if (!g_postedEvents)
        g_postedEvents = new TKRArray<TKREvent*>;
    return g_postedEvents->Append(event);
}

TKREvent* KRTakePostedEvent()
{
    if (!g_postedEvents || g_postedEvents->GetCount() == 0)
        return nullptr;
    // The pointer is read before its slot is removed. The event itself is not deleted: whoever
    // takes it becomes responsible for it.
    TKREvent* first = (*g_postedEvents)[0];
    g_postedEvents->RemoveElements(0, 1);
    return first;
}

uint32_t KRCountPostedEvents() { return g_postedEvents ? g_postedEvents->GetCount() : 0; }

// The pointer is kept, so the source must outlive its use. Each hook may be null on its own, and
// that one question then goes to the platform while the others still use the source.
const KRInputSource* KRSetInputSource(const KRInputSource* source)
{
    const KRInputSource* old = g_inputSource;
    g_inputSource = source;
    return old;
}

bool KRInputMouseButtonDown()
{
    if (g_inputSource && g_inputSource->isMouseButtonDown)
        return g_inputSource->isMouseButtonDown();
    return KRIsMouseButtonDown();
}

TKRPoint KRInputMousePosition()
{
    TKRPoint p(0, 0);
    if (g_inputSource && g_inputSource->getMousePosition)
        g_inputSource->getMousePosition(&p);
    else
        KRGetMousePosition(&p);
    return p;
}

KRModifierState KRInputModifierState()
{
    const KRModifierState* m = nullptr;
    if (g_inputSource && g_inputSource->getModifierState)
        m = g_inputSource->getModifierState();
    else
        m = KRGetModifierState();
    // A source or platform without a state gives a default one, so callers need no null test.
    return m ? *m : KRModifierState();
}

bool KRInputIsLeadByte(uint8_t byte)
{
    if (g_inputSource && g_inputSource->isLeadByte)
        return g_inputSource->isLeadByte(byte);
    return KRPlatformIsDBCSLeadByte(byte);
}

int16_t KRInputKeyState(int32_t virtualKey)
{
    if (g_inputSource && g_inputSource->getKeyState)
        return g_inputSource->getKeyState(virtualKey);
    return KRPlatformGetKeyState(virtualKey);
}

bool KRIsKeyDown(uint16_t virtualKey)
{
    if (g_inputSource && g_inputSource->isKeyDown)
        return g_inputSource->isKeyDown(virtualKey);
    return KRPlatformIsKeyDown(virtualKey);
}

uint32_t KRInputKeyboardLayout()
{
    if (g_inputSource && g_inputSource->getKeyboardLayout)
        return g_inputSource->getKeyboardLayout();
    return KRPlatformGetKeyboardLayout();
}

// Shares the isMouseButtonDown hook with KRInputMouseButtonDown; the two differ only in the
// platform call used without it.
bool KRIsStillDown()
{
    if (g_inputSource && g_inputSource->isMouseButtonDown)
        return g_inputSource->isMouseButtonDown();
    return KRPlatformIsStillDown();
}

void KRSetCursorPosition(const TKRPoint& where)
{
    if (g_inputSource && g_inputSource->setCursorPosition)
        g_inputSource->setCursorPosition(where);
    else
        KRPlatformSetCursorPosition(where);
}

// Waits while the button is held. It returns true for a move, a modifier change or a timeout, and
// false once the button is up. where and modifiers carry the old values in and the new ones out,
// written only on a change; a null one is not watched. A timeout of 0 sets no limit.
bool KRWaitForMouseChange(TKRPoint* where, KRModifierState* modifiers, uint32_t timeout,
                          const TKRPoint* tolerance)
{
    bool done = false;
    // Unsigned subtraction carries over the wrap: a start of 0xFFFFFFF0 and a present tick of 0x10
    // give 32 elapsed.
    const uint32_t start = KRCurrentTick();
    while (!done && KRInputMouseButtonDown()) {
        if (where) {
            const TKRPoint now = KRInputMousePosition();
            bool moved;
            // The tolerance itself is still no move: with 3 allowed and where->x at 10, 13 keeps
            // waiting and 14 ends the wait. Either axis is enough.
            if (tolerance)
                moved = Distance(now.x, where->x) > static_cast<uint32_t>(tolerance->x) ||
                        Distance(now.y, where->y) > static_cast<uint32_t>(tolerance->y);
            else
                moved = now.x != where->x || now.y != where->y;
            if (moved) {
                *where = now;
                done = true;
            }
        }
        if (modifiers) {
            const KRModifierState now = KRInputModifierState();
            // The buttons are what is held; only the other six bytes count as a change.
            KRModifierState compare = now;
            // The old button bytes are copied into the comparison value only; when another byte
            // differs, the caller receives the true new buttons.
            compare.leftButton = modifiers->leftButton;
            compare.rightButton = modifiers->rightButton;
            if (compare != *modifiers) {
                *modifiers = now;
                done = true;
            }
        }
        // Elapsed ticks rather than a deadline, so a wrapping count cannot end the
        // wait early or make it endless.
        if (timeout != 0 && KRCurrentTick() - start > timeout)
            done = true;
    }
    return done;
}
