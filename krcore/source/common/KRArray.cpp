/*
 * Turns an overflowing array size into a thrown out-of-memory error.
 */
#include "KRArray.h"

#include "KRException.h"

void KRArraySizeOverflow() { KR_THROW(KRErrOutOfMemory); }
