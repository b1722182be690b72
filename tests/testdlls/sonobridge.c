/* An audio library of our own: the host's nine operations record every call with its
   arguments and answer as the test's script says, and the records the host is handed
   are kept as bytes. */
#include <string.h>
#include <windows.h>

#include "sonobridge.h"

/* Hands its caller a host object with a table of nine functions and plays the audio device behind
   it from one shared record, g_script. A test fetches that record through KRTestAudioScriptOf,
   fills in the answers, lets the code under test call GetSonobridge and the operations, then reads
   back what was noted. Nothing here clears the record, so counts and old bytes stay until the test
   resets them. There is no locking. */
static KRTestAudioScript g_script;

typedef struct {
    void** operations;
} Host;

/* Counts past the limit but stores only the first KRTEST_AUDIO_CALLS calls: after 70 calls
   callCount is 70 and calls holds 64, so a reader must bound its index. Argument slots beyond
   count keep their earlier contents. */
static void Record(unsigned operation, unsigned count, const unsigned* args)
{
    if (g_script.callCount < KRTEST_AUDIO_CALLS) {
        KRTestAudioCall* call = &g_script.calls[g_script.callCount];
        unsigned i;
        call->operation = operation;
        for (i = 0; i < count && i < 9; ++i)
            call->args[i] = args[i];
    }
    ++g_script.callCount;
}

static int __stdcall GetDevice(Host* host, unsigned* device)
{
    unsigned args[1];
    (void)host;
    args[0] = (unsigned)(UINT_PTR)device;
    Record(0, 1, args);
    *device = g_script.deviceValue;
    return 0;
}

static int __stdcall SetLevel(Host* host, unsigned device, HWND window, unsigned level)
{
    unsigned args[3];
    (void)host;
    args[0] = device;
    args[1] = (unsigned)(UINT_PTR)window;
    args[2] = level;
    Record(1, 3, args);
    return 0;
}

/* The rates go into the caller's block at offsets 8 and 12 only after the block was copied, so the
   record shows what the caller passed in. The caller's block must hold at least 96 bytes. */
static int __stdcall GetCaps(Host* host, unsigned device, unsigned char* caps)
{
    unsigned args[2];
    unsigned size;
    (void)host;
    args[0] = device;
    memcpy(&size, caps, 4);
    args[1] = size;
    Record(2, 2, args);
    memcpy(g_script.caps, caps, sizeof g_script.caps);
    memcpy(caps + 8, &g_script.minRate, 4);
    memcpy(caps + 12, &g_script.maxRate, 4);
    return 0;
}

static int __stdcall MakeBuffer(Host* host, unsigned device, const unsigned char* description,
                                unsigned* buffer)
{
    unsigned args[1];
    const unsigned char* format;
    (void)host;
    args[0] = device;
    Record(3, 1, args);
    memcpy(g_script.description, description, sizeof g_script.description);
    /* The format's address lies at offset 16 of the description. When it is null, the format bytes
       of an earlier call remain in the record. */
    memcpy(&format, description + 16, sizeof format);
    if (format)
        memcpy(g_script.format, format, sizeof g_script.format);
    *buffer = g_script.bufferValue;
    return 0;
}

static int __stdcall Start(Host* host, unsigned buffer, unsigned flags)
{
    unsigned args[2];
    (void)host;
    args[0] = buffer;
    args[1] = flags;
    Record(4, 2, args);
    return g_script.startResult;
}

static int __stdcall Stop(Host* host, unsigned buffer)
{
    unsigned args[1];
    (void)host;
    args[0] = buffer;
    Record(5, 1, args);
    return 0;
}

static int __stdcall Lock(Host* host, unsigned buffer, unsigned offset, unsigned count,
                          void** first, unsigned* firstSize, void** second, unsigned* secondSize,
                          unsigned flags)
{
    unsigned args[4];
    (void)host;
    args[0] = buffer;
    args[1] = offset;
    args[2] = count;
    args[3] = flags;
    Record(6, 4, args);
    /* A scripted failure returns before the four outputs are touched, as the caller must not count
       on them then. */
    if (g_script.lockResult != 0)
        return g_script.lockResult;
    *first = g_script.first;
    *firstSize = g_script.firstSize;
    *second = g_script.second;
    *secondSize = g_script.secondSize;
    return 0;
}

static int __stdcall Unlock(Host* host, unsigned buffer, void* first, unsigned firstSize,
                            void* second, unsigned secondSize)
{
    unsigned args[5];
    (void)host;
    args[0] = buffer;
    args[1] = (unsigned)(UINT_PTR)first;
    args[2] = firstSize;
    args[3] = (unsigned)(UINT_PTR)second;
    args[4] = secondSize;
    Record(7, 5, args);
    return g_script.unlockResult;
}

static int __stdcall SetFrequency(Host* host, unsigned buffer, unsigned frequency)
{
    unsigned args[2];
    (void)host;
    args[0] = buffer;
    args[1] = frequency;
    Record(8, 2, args);
    return g_script.frequencyResult;
}

/* The position in this table is the number each function passes to Record, so a reordering here
   must be matched there. */
static void* g_operations[9] = {
    (void*)GetDevice, (void*)SetLevel, (void*)GetCaps,  (void*)MakeBuffer,  (void*)Start,
    (void*)Stop,      (void*)Lock,     (void*)Unlock,   (void*)SetFrequency,
};
static Host g_host = {g_operations};

int __stdcall GetSonobridge(Host** host)
{
    ++g_script.hostRequests;
    *host = &g_host;
    return 0;
}

KRTestAudioScript* KRTestAudioScriptOf(void)
{
    return &g_script;
}
