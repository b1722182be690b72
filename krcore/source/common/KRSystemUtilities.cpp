/*
 * Answers questions about the system the program runs on and passes small requests to it: memory,
 * folders, screen size, beep, mouse capture, cancel key and colour choice. Memory status, beep,
 * key queue and colour dialog each go through a replaceable handler held in a file-level variable.
 * While that variable is null the platform's own service answers, or, for the dialog, a stub that
 * reports a cancel. The setters of these four return the handler they replace, so a caller can put
 * it back afterwards.
 */
#include "KRSystemUtilities.h"

#include <cstdio>
#include <string>

#include "KRColorRGB16.h"
#include "KREvent.h"
#include "KRFileOps.h"
#include "KRPlatform.h"
#include "KRRect.h"
#include "KRString.h"

namespace {

// The folder separator of the file system the program runs on.
const char gPathSeparator = '\\';

} // namespace

char KRGetPathSeparator() { return gPathSeparator; }

namespace {

KRMemoryStatusQuery gMemoryQuery = nullptr;
KRBeepHandler gBeepHandler = nullptr;

const KRKeyQueueSource gSystemKeyQueue = {KRPlatformPeekKeyMessage, KRPlatformRemoveKeyMessage};
// Null selects gSystemKeyQueue. The pointer is kept as given, so an installed source has to live
// until another one replaces it.
const KRKeyQueueSource* gKeyQueue = nullptr;

constexpr uint32_t kEscapeCharacter = 27;

// Nothing to show in a console run or a test: say so and answer as Cancel would.
bool NoColorDialog(uint8_t&, uint8_t&, uint8_t&)
{
    std::fputs("Colour dialog: none in this run, answered Cancel\n", stderr);
    std::fflush(stderr);
    return false;
}

KRColorDialog gColorDialog = nullptr;

} // namespace

void KRGetMemoryStatus(KRMemoryStatus& status)
{
    // Reset first: the platform call below receives just two of the fields, and the others must
    // not keep what the caller had in them.
    status = KRMemoryStatus();
    if (gMemoryQuery)
        gMemoryQuery(status);
    else
        KRPlatformGetMemoryStatus(status.totalPhysical, status.availableVirtual);
}

KRMemoryStatusQuery KRSetMemoryStatusQuery(KRMemoryStatusQuery query)
{
    KRMemoryStatusQuery before = gMemoryQuery;
    gMemoryQuery = query;
    return before;
}

// An unknown kind and a failed lookup both end as an empty path; the caller gets no other sign of
// failure.
void KRGetSpecialFolder(uint32_t kind, TKRString& path)
{
    std::string text;
    if (kind == KRSpecialFolderProgramFile) {
        if (KRGetApplicationPath(text) != KRNoErr)
            text.clear();
    } else if (kind == KRSpecialFolderAppData || kind == KRSpecialFolderDocuments) {
        if (!KRPlatformGetSpecialFolder(kind, text))
            text.clear();
    }
    path.SetText(text.data(), static_cast<uint32_t>(text.size()));
}

void KRReleaseSpecialFolderCache() { KRReleaseApplicationPath(); }

void KRGetPrimaryScreenRect(TKRRect& rect)
{
    int32_t width = 0, height = 0;
    KRPlatformGetPrimaryScreenSize(width, height);
    rect = TKRRect(0, 0, width, height);
}

void KRBeep(uint32_t duration)
{
    if (gBeepHandler)
        gBeepHandler(duration);
    else
        KRPlatformBeep(duration);
}

KRBeepHandler KRSetBeepHandler(KRBeepHandler handler)
{
    KRBeepHandler before = gBeepHandler;
    gBeepHandler = handler;
    return before;
}

void KRSetMouseCapture(bool capture) { KRPlatformSetMouseCapture(capture); }

void KRSetCoreNotificationCallback(KRCoreNotificationCallback) {}

const KRKeyQueueSource* KRSetKeyQueueSource(const KRKeyQueueSource* source)
{
    const KRKeyQueueSource* before = gKeyQueue;
    gKeyQueue = source;
    return before;
}

// Works through the queue from the front and discards what it passes, so keys typed ahead of a
// cancel key are lost to later readers. An emptied queue means false.
bool KRIsCancelKeyPressed()
{
    const KRKeyQueueSource& queue = gKeyQueue ? *gKeyQueue : gSystemKeyQueue;
    // Read once and applied to the whole queue: a queued '.' counts as cancel if control is down
    // at this call.
    const bool control = KRInputModifierState().control != 0;
    KRKeyMessage key;
    while (queue.peekFirst(key)) {
        if (key.keyDown) {
            const uint32_t character = KRPlatformKeyCharacter(key.virtualKey);
            // Left queued, so the key still reaches whoever handles it next.
            if (character == kEscapeCharacter || (character == '.' && control))
                return true;
        }
        // Key-up messages and other keys go, otherwise peekFirst would keep returning the same
        // message.
        queue.removeFirst();
    }
    return false;
}

KRColorDialog KRSetColorDialog(KRColorDialog dialog)
{
    const KRColorDialog before = gColorDialog;
    gColorDialog = dialog;
    return before;
}

bool KRChooseColor(TKRColorRGB16& color)
{
    // The dialog works with 8 bits a channel, so the high byte goes in and comes back as the high
    // byte: 0x1234 is offered as 0x12 and, if accepted unchanged, returns as 0x1200. A cancel
    // leaves the colour untouched, low bytes included.
    uint8_t red = static_cast<uint8_t>(color.red >> 8);
    uint8_t green = static_cast<uint8_t>(color.green >> 8);
    uint8_t blue = static_cast<uint8_t>(color.blue >> 8);
    if (!(gColorDialog ? gColorDialog : NoColorDialog)(red, green, blue))
        return false;
    color = TKRColorRGB16(static_cast<uint16_t>(red << 8), static_cast<uint16_t>(green << 8),
                          static_cast<uint16_t>(blue << 8));
    return true;
}
