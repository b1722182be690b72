// Services the Windows layer gives the common code. The common code includes no
// system header: it calls these, which krcore/source/win implements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "KRErrors.h"

// Recursive critical sections: the owning thread may enter again.
struct KRCriticalSection;
KRCriticalSection* KRNewCriticalSection();
void KRFreeCriticalSection(KRCriticalSection* section); // null ignored
void KREnterCriticalSection(KRCriticalSection* section);
void KRLeaveCriticalSection(KRCriticalSection* section);

// Atomic; each returns the new value.
int32_t KRInterlockedIncrement(volatile int32_t* counter);
int32_t KRInterlockedDecrement(volatile int32_t* counter);
// Atomic; returns the value the target held before.
int32_t KRInterlockedExchange(volatile int32_t* target, int32_t value);

// Ticks of 16 ms since the system started (the millisecond count shifted right by 4).
uint32_t KRGetTickCount();
// Milliseconds since the system started; wraps with the system's count.
uint32_t KRGetMilliseconds();
void KRSleep(uint32_t milliseconds);

// True when the system is of the NT family; asked once and kept (a failed question
// is asked again).
bool KRIsWindowsNT();

// The editor's form of the Windows layer, off (the extractor's) until switched: the
// support library loaded before the main frame, Control keys translated through the
// keyboard layout, and the type-manager client's fonts in the font list and outlines.
// The framework switches it with its own editor form.
void KRSetEditorPlatform(bool editor);
bool KRIsEditorPlatform();

// A Windows error number as a code of the core family.
KRErr KRMapWindowsError(uint32_t systemError);
// The calling thread's last Windows error number.
uint32_t KRGetLastSystemError();

// Version text "major.minor.fix.build" (four, three, two or one numbers); fields not
// given are 1, 0, 0, 0; a non-zero build gives stage 'b'. Null text changes nothing.
void KRParseVersionString(const wchar_t* text, uint32_t& major, uint32_t& minor, uint32_t& fixLevel,
                          char& stage, uint32_t& build);
// The version of the program's own file; outputs unchanged when it has none.
KRErr KRGetApplicationVersion(uint32_t& major, uint32_t& minor, uint32_t& fixLevel, char& stage,
                              uint32_t& build);
// Opens a path or an address with the shell's "open" verb: 0, or KRErrFileNotFound.
KRErr KROpenWithShell(const char* text);
// Opens an existing file with its associated program: KRErrFileNotFound when it is
// missing, KRErrNoAssociation, or KRErrFailed.
KRErr KRLaunchFile(const char* path);

// The private heap of the memory manager.
void* KRPlatformHeapCreate(std::size_t initialSize);
void* KRPlatformHeapAlloc(void* heap, std::size_t size);
void KRPlatformHeapFree(void* heap, void* block);
std::size_t KRPlatformHeapSize(void* heap, const void* block);
// True when block is an allocation of heap that is still in use.
bool KRPlatformHeapOwns(void* heap, const void* block);

// Fresh committed read-write virtual memory (null when refused), and its release
// (decommit, then release).
void* KRPlatformVirtualAllocate(std::size_t size);
void KRPlatformVirtualFree(void* block, std::size_t size);
bool KRPlatformLockPages(void* block, std::size_t size);
void KRPlatformUnlockPages(void* block, std::size_t size);
// Sets the process's working-set size; on success reads back what the system set.
bool KRPlatformSetWorkingSetSize(std::size_t* minimum, std::size_t* maximum);

// Global memory handles: movable zero-initialised ones, and fixed ones.
void* KRPlatformHandleAllocate(std::size_t size);
void* KRPlatformHandleLock(void* handle);
void KRPlatformHandleUnlock(void* handle);
void KRPlatformHandleFree(void* handle);
std::size_t KRPlatformHandleSize(void* handle);
bool KRPlatformHandleResize(void* handle, std::size_t size);
void* KRPlatformFixedHandleAllocate(std::size_t size); // its address, null on failure
void KRPlatformFixedHandleFree(void* address);         // nothing when no handle owns it

// Thread support: records the calling thread as the main thread, the processor count
// (0 when multiprocessing is not wanted) and allocates the core's one thread-local
// slot; throws TKRException -1 when no slot can be had.
void KRInitThreadSupport(bool multiprocessingWanted);
// NUMBER_OF_PROCESSORS, read up to 16 characters (1 when missing, longer or not a
// number); at least 2 when forced.
int32_t KRGetProcessorCount();
void KRSetForceMultiprocessor(bool force);
// The count recorded at start; 0 when multiprocessing is off.
int32_t KRGetSMPProcessorCount();
// The calling thread's value of the core's slot: null before the slot exists.
void* KRGetThreadLocal();
void KRSetThreadLocal(void* value);
void KRFreeThreadLocalSlot();

// One region of the process's address space, as the system reports it.
enum KRRegionState : uint32_t { KRRegionCommitted, KRRegionReserved, KRRegionFree, KRRegionOther };
enum KRRegionType : uint32_t { KRRegionPrivate, KRRegionMapped, KRRegionImage, KRRegionUnknown };
// Protection bits, in the order the memory report names them.
enum : uint32_t {
    KRProtectReadOnly = 1u << 0,
    KRProtectReadWrite = 1u << 1,
    KRProtectWriteCopy = 1u << 2,
    KRProtectExecute = 1u << 3,
    KRProtectExecuteRead = 1u << 4,
    KRProtectExecuteReadWrite = 1u << 5,
    KRProtectGuard = 1u << 6,
    KRProtectNoAccess = 1u << 7,
    KRProtectNoCache = 1u << 8,
};
struct KRMemoryRegion {
    uintptr_t base;
    std::size_t size;
    KRRegionState state;
    KRRegionType type;
    uint32_t protection;
};
// The region holding address; false when the system answers nothing.
bool KRPlatformQueryRegion(uintptr_t address, KRMemoryRegion* region);

// Asks the processor whether it has MMX (false when it cannot be asked). KRInitPlatform
// stores the answer in the one processor-feature flag (KRSetProcessorHasMMX, KRMemFill.h).
bool KRPlatformDetectMMX();

// Start-up and teardown of the platform layer (processor flags, exception handlers).
void KRInitPlatform();
void KRShutdownPlatform();

// Text services of the ANSI code page and the system's casing.
// Case-insensitive comparison of two NUL-terminated texts (lstrcmpiA).
int32_t KRPlatformCompareIgnoreCase(const char* a, const char* b);
// Upper- or lower-cases count bytes in place as characters of the ANSI code page.
void KRPlatformUpperCaseAnsi(char* text, uint32_t count);
void KRPlatformLowerCaseAnsi(char* text, uint32_t count);
// The other case of one UTF-16 unit; the unit itself when it has none.
uint16_t KRPlatformUpperCaseUnit(uint16_t unit);
uint16_t KRPlatformLowerCaseUnit(uint16_t unit);
// True when the byte is a lead byte of the ANSI code page's double-byte set.
bool KRPlatformIsDBCSLeadByte(uint8_t byte);

// The first character of the user's "sDecimal" setting in the "intl" section, as
// UTF-16; 0 when the setting is empty.
uint16_t KRPlatformReadDecimalSetting();
// As CharNextA and CharPrevA: characters of the ANSI code page.
const char* KRCharNext(const char* pointer);
const char* KRCharPrev(const char* start, const char* pointer);

// Japanese double-byte text, converted through the system's code page 932. The
// C library's "jpn" locale is that code page; converting directly leaves the
// process-wide locale alone and needs no locale to be installed.
// The character at bytes (available of them, at most 2 read): the number of bytes it
// takes (1 or 2) and its unit, or 0 when the bytes make no character.
uint32_t KRPlatformDecodeJapanese(const uint8_t* bytes, uint32_t available, uint16_t* unit);
// The unit's 1 or 2 bytes and their number; 0 when the code page has no exact
// character for it.
uint32_t KRPlatformEncodeJapanese(uint16_t unit, uint8_t out[2]);

// True when the calling system thread is the one recorded at start-up
// (KRInitPlatform records the thread that calls it).
bool KRIsMainThread();

// How many blocks of KRPlatformVirtualAllocate are alive (thread stacks among them).
int32_t KRPlatformVirtualCount();

// The three words of the thread information block that a stack switch carries.
void* KRGetStackBaseWord();
void KRSetStackBaseWord(void* value);
void* KRGetStackLimitWord();
void KRSetStackLimitWord(void* value);
void* KRGetExceptionChainWord();
void KRSetExceptionChainWord(void* value);

// Called by every cooperative stack switch; nothing to do on this system.
void KRThreadSwitchHook();

// Register context of a cooperative thread: frame pointer, the three callee-saved
// general registers, stack pointer and resume address in the first six words.
constexpr int KRRegisterWords = 16;
extern "C" {
// Answers 0 when saving and the value given to KRResumeRegisters when resumed.
int KRSaveRegisters(uint32_t* registers) __attribute__((returns_twice));
[[noreturn]] void KRResumeRegisters(const uint32_t* registers, int value);
// Calls entry(argument) on the stack whose high end is top; entry must not return.
[[noreturn]] void KRContinueOnStack(void* top, void (*entry)(void*), void* argument);
}

// Mouse and keyboard now. The position is in screen coordinates.
struct TKRPoint;
struct KRModifierState;
bool KRIsMouseButtonDown(); // left, right or middle
void KRGetMousePosition(TKRPoint* where);
// The system's cursor position, whatever the input source (screen coordinates).
void KRPlatformSetCursorPosition(const TKRPoint& where);
// A button down and no left, right or middle button-up message waiting (not removed).
bool KRPlatformIsStillDown();
// The global modifier record, refreshed from the keyboard by this call.
KRModifierState* KRGetModifierState();
// GetKeyState: the key when the current message was posted (top bit down, bit 0
// toggled).
int16_t KRPlatformGetKeyState(int32_t virtualKey);
// GetAsyncKeyState's down bit; for Caps Lock GetKeyState's toggle bit.
bool KRPlatformIsKeyDown(uint16_t virtualKey);
// The calling thread's keyboard layout handle as a number; its low word is the
// layout's language id.
uint32_t KRPlatformGetKeyboardLayout();

// (Re)starts the event loop's 1 ms timer and keeps the idle period for
// KRGetIdlePeriod (10 until the first start). A non-zero period makes the loop wait
// for messages; 0 makes it poll.
void KRStartEventTimer(uint32_t idlePeriod);
uint32_t KRGetIdlePeriod();

// A hook over the messages first to last of every window the dispatcher sees; an answer
// of true swallows the message (no handler, no default processing). The newest hook
// whose range holds a message is asked, and only that one.
using KRMessageRangeCallback = bool (*)(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                        void* userData);
void KRAddMessageRangeHook(KRMessageRangeCallback callback, uint32_t first, uint32_t last,
                           void* userData);
// Removes the newest hook with this callback and user data; nothing when none has.
void KRRemoveMessageRangeHook(KRMessageRangeCallback callback, void* userData);

// Counting semaphores between system threads.
struct KRSemaphore;
constexpr uint32_t KRWaitForever = 0xFFFFFFFF;
KRSemaphore* KRNewSemaphore(int32_t maximum, int32_t initialCount); // null when refused
void KRFreeSemaphore(KRSemaphore* semaphore);                       // null ignored
void KRReleaseSemaphore(KRSemaphore* semaphore);
// True when taken within the time-out (milliseconds; KRWaitForever: no limit).
bool KRWaitForSemaphore(KRSemaphore* semaphore, uint32_t timeout);

// A worker system thread: its entry installs the exception handlers, gives the start
// record its id and runs it. Answers the thread's system id, 0 when it could not be
// made. A priority code other than 0 is applied through KRMapThreadPriority.
class TKRSMPRemoteQueue;
using KRSystemThreadBody = void (*)(uint32_t id, void* parameter);
uint32_t KRCreateSystemThread(uint32_t stackSize, KRSystemThreadBody body, void* parameter,
                              TKRSMPRemoteQueue* queue, int32_t priority, uint8_t* abortFlag);
// Called on every worker system thread around its body, on that thread: started before
// it, ended after it (null: nothing). A program sets them once, before its workers run.
using KRSystemThreadHook = void (*)();
void KRSetSystemThreadHooks(KRSystemThreadHook started, KRSystemThreadHook ended);
// The system priority of a priority code: 1 and 2 normal (0), any other the lowest (-2).
int32_t KRMapThreadPriority(int32_t code);

// The total physical memory and the free address space of the process, in bytes.
void KRPlatformGetMemoryStatus(uint32_t& totalPhysical, uint32_t& availableVirtual);
// The user's application-data (kind 1) or documents (kind 2) folder as UTF-8; false
// when the system cannot tell.
bool KRPlatformGetSpecialFolder(uint32_t kind, std::string& path);
void KRPlatformBeep(uint32_t duration);
void KRPlatformGetPrimaryScreenSize(int32_t& width, int32_t& height);
void KRPlatformSetMouseCapture(bool capture);
// The calling thread's queue of keyboard messages, the system behind KRKeyQueueSource.
struct KRKeyMessage;
bool KRPlatformPeekKeyMessage(KRKeyMessage& key);
void KRPlatformRemoveKeyMessage();
// The character a virtual key gives with no modifier in the current keyboard layout;
// 0 when it gives none.
uint32_t KRPlatformKeyCharacter(uint32_t virtualKey);

// Puts the file at replacementPath in the place of the one at targetPath (UTF-8
// paths, both closed, on one volume) in one step: a rename over the target, never a
// copy and never a delete first. At every moment the target's name holds either the
// whole old file or the whole replacement, and is never missing; when the call
// answers 0 the rename itself is on the disk and the replacement's name is gone. On
// any error both files stay as they were. The replacement's bytes must already be on
// the disk (KRPlatformFlushFile) for them to survive a power loss.
KRErr KRPlatformReplaceFile(const char* targetPath, const char* replacementPath);
// Writes what the system still holds of an open file (the platform handle of an
// IKRFile) to the disk; KRErrBadParameter for a null handle.
KRErr KRPlatformFlushFile(void* platformHandle);
