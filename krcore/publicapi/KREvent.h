// Events: the common base of everything the loops and the deferred queue carry, the
// window-system event the platform layer fills, the modifier record, the posted-event
// queue and the short polling waits of mouse tracking.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRRect.h"

class IKRFile;

// Eight bytes: left button, right button, control, shift, caps lock, alt, an always-0
// byte and a flag byte.
struct KRModifierState {
    KRModifierState()
        : leftButton(0), rightButton(0), control(0), shift(0), capsLock(0), alt(0), reserved(0),
          flag(0)
    {
    }
    // The eight bytes in their order, in one step (the key translation sets a record
    // so, with the shift byte 0).
    KRModifierState(uint8_t left, uint8_t right, uint8_t controlKey, uint8_t shiftKey,
                    uint8_t capsLockKey, uint8_t altKey, uint8_t seventh, uint8_t flagByte)
        : leftButton(left), rightButton(right), control(controlKey), shift(shiftKey),
          capsLock(capsLockKey), alt(altKey), reserved(seventh), flag(flagByte)
    {
    }
    bool operator==(const KRModifierState& other) const;
    bool operator!=(const KRModifierState& other) const { return !(*this == other); }

    uint8_t leftButton;
    uint8_t rightButton;
    uint8_t control;
    uint8_t shift;
    uint8_t capsLock;
    uint8_t alt;
    uint8_t reserved;
    uint8_t flag;
};
static_assert(sizeof(KRModifierState) == 8, "the modifier record is eight bytes");

constexpr int32_t KRDefaultEventPriority = 64;
constexpr uint32_t KREventFamilyPlain = 0;
constexpr uint32_t KREventFamilyPlatform = 1;
constexpr uint32_t KREventFamilyAction = 2; // also platform events that carry data
constexpr uint32_t KRCoalesceDropNew = 1;
constexpr uint32_t KRCoalesceReplaceQueued = 4;
constexpr uint32_t KREventKindEmpty = 40;

class TKREvent {
public:
    explicit TKREvent(uint32_t kind);
    virtual ~TKREvent();
    virtual bool DeleteWhenDone();
    virtual bool QueryFlag2();
    virtual bool QueryFlag3();
    virtual void Dispatch();

    uint32_t kind;
    void* window;
    uint8_t changesMenus;
    int32_t priority; // ascending in the deferred queue; equal ones keep posting order
    uint32_t family;
    uint32_t coalescing;
};

// A payload a platform event owns.
class TKREventData {
public:
    TKREventData();
    virtual ~TKREventData();
};

// The files of an open-files event (dropped, sent by a second instance or named at
// start-up), in order. Holds its own reference to each file.
class TKROpenFilesEventData : public TKREventData {
public:
    // Copies the list; raises KRErrOutOfMemory when the copy cannot be made.
    explicit TKROpenFilesEventData(const TKRCountedPtrArray<IKRFile>& files);
    ~TKROpenFilesEventData() override;
    TKROpenFilesEventData(const TKROpenFilesEventData&) = delete;
    TKROpenFilesEventData& operator=(const TKROpenFilesEventData&) = delete;

    TKRCountedPtrArray<IKRFile> files;
};

// The quit request's answer: the framework clears the byte to refuse quitting.
class TKRQuitEventData : public TKREventData {
public:
    TKRQuitEventData();
    uint8_t mayQuit; // 1 until refused
};

class TKRPlatformEvent : public TKREvent {
public:
    TKRPlatformEvent();
    ~TKRPlatformEvent() override; // deletes the event data
    // The event owns its data, and a copy would delete it a second time.
    TKRPlatformEvent(const TKRPlatformEvent&) = delete;
    TKRPlatformEvent& operator=(const TKRPlatformEvent&) = delete;
    void Dispatch() override;
    virtual bool QueryFlag5();

    // Joins a lead byte and the trail byte of the next character event; see the .cpp.
    int16_t ComposeDoubleByteCharacter();

    uint32_t time; // message time / 16
    TKRPoint where;
    TKRPoint globalWhere;
    KRModifierState modifiers;
    int16_t character;
    int16_t keyCode;
    int16_t clickCount;
    uint32_t command;
    TKREventData* eventData;
    int16_t wheelDelta;
};

// The lead byte that waits for its trail byte; 0 when none.
uint16_t KRGetPendingLeadByte();
void KRSetPendingLeadByte(uint16_t lead);

// Appends to the platform loop's queue, which owns the event from then on; false when
// the queue cannot grow (the event stays with the caller).
bool KRPostEvent(TKREvent* event);
// The oldest posted event, removed from the queue and handed to the caller; null
// when none waits. The loop delivers and deletes these before reading messages.
TKREvent* KRTakePostedEvent();
uint32_t KRCountPostedEvents();

// Where the mouse, modifier, key and lead-byte state comes from: the platform unless
// a test installed a scripted source. A null member falls back to the platform.
struct KRInputSource {
    bool (*isMouseButtonDown)();
    void (*getMousePosition)(TKRPoint* where);
    const KRModifierState* (*getModifierState)();
    bool (*isLeadByte)(uint8_t byte);
    // A key's state when the message being handled was posted: the top bit set
    // while it is down, bit 0 while it is toggled on.
    int16_t (*getKeyState)(int32_t virtualKey);
    // The keyboard layout of the calling thread; its low word is the language id.
    uint32_t (*getKeyboardLayout)();
    // Where KRSetCursorPosition moves the cursor (screen coordinates).
    void (*setCursorPosition)(const TKRPoint& where);
    // Whether a key is down now (Caps Lock: whether it is toggled on).
    bool (*isKeyDown)(uint16_t virtualKey);
};
// Answers the source installed before; null puts the platform back.
const KRInputSource* KRSetInputSource(const KRInputSource* source);
bool KRInputMouseButtonDown();
TKRPoint KRInputMousePosition();
KRModifierState KRInputModifierState();
bool KRInputIsLeadByte(uint8_t byte);
int16_t KRInputKeyState(int32_t virtualKey);
uint32_t KRInputKeyboardLayout();
// A key down now, whatever message is being handled; for Caps Lock (20) whether its
// light is on. A source's own answer when it has one.
bool KRIsKeyDown(uint16_t virtualKey);
// A button held and no button-up message waiting; a source's own button state when
// it has one. Mouse-tracking loops poll it.
bool KRIsStillDown();

// Polls while a mouse button is down until the mouse leaves the tolerance around
// *where, a modifier other than the mouse buttons changes, or timeout ticks pass
// (0: no limit). Updates *where or *modifiers in place. True when something
// changed or the time ran out, false when the buttons were released first.
bool KRWaitForMouseChange(TKRPoint* where, KRModifierState* modifiers, uint32_t timeout,
                          const TKRPoint* tolerance);
