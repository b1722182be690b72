// Which face the system's font mapper takes for a family. The platform layer asks for
// every font in the Shift-JIS character set, so a font on the machine that covers it
// (a CJK fallback font, say) can win the match over the family asked for; what a test
// measures of a real font then belongs to that other face.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The face name a font made as the platform layer makes it gets on a memory context.
std::string KRSystemFaceFor(const char* family, uint16_t face = 0);

// First statement of a test that measures a real font of the family: it skips, naming
// the face taken instead, when the mapper does not give the family.
#define KR_SKIP_UNLESS_SYSTEM_FACE(family)                                                         \
    do {                                                                                           \
        const std::string krTaken = KRSystemFaceFor(family);                                       \
        if (krTaken != (family))                                                                   \
            GTEST_SKIP() << "the system's font mapper takes \"" << krTaken << "\" for \""          \
                         << (family) << "\": another font on this machine covers the "             \
                         << "character set better";                                                \
    } while (0)
