/*
 * Collects bytes in a heap buffer that grows in fixed steps, with one byte kept beyond the
 * capacity for the terminator.
 */
#include "KRGrowableText.h"

#include "KRMemMgr.h"

namespace {
constexpr uint32_t kGrowth = 1000;
}

KRGrowableText::KRGrowableText()
    : fCapacity(kGrowth), fData(static_cast<char*>(KRAllocate(kGrowth + 1))), fLength(0)
{
}

KRGrowableText::~KRGrowableText() { KRFree(fData); }

void KRGrowableText::Append(char byte)
{
    // The 1001st byte lands in that extra slot, makes the length exceed 1000 and triggers growth
    // to 2001 bytes.
    fData[fLength++] = byte;
    if (fLength > fCapacity) {
        // Grown before the next byte or the terminator needs the room.
        fData = static_cast<char*>(KRReallocate(fData, fCapacity + kGrowth + 1));
        fCapacity += kGrowth;
    }
}

char* KRGrowableText::Terminate()
{
    // The length is left alone, so a later Append overwrites the terminator.
    fData[fLength] = 0;
    return fData;
}
