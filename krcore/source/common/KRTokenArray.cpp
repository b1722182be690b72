/*
 * Checks an array's element count and reads its key codes, turning bad input into format errors.
 */
#include "KRTokenArray.h"

void KRCheckTokenArrayCount(TKRiostream& stream, int32_t count)
{
    if (count < 0)
        KR_THROW(KRErrBadFormat);
    if (count == 0)
        return;
    const int32_t here = stream.Tell();
    const int32_t left = stream.MeasureLength() - here;
    // With 10 bytes left, a count of 10 passes and 11 is refused.
    if (count > left)
        KR_THROW(KRErrBadFormat);
}

uint32_t KRReadTokenArrayCode(TKRiostream& stream)
{
    try {
        return KRReadTokenKey(stream);
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrEndOfFile)
            throw;
    }
    KR_THROW(KRErrBadFormat);
}
