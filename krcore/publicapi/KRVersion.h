// Program versions: four numbers, shown as dotted text.
#pragma once

#include <cstdint>

class TKRString;

struct TKRVersion {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t third = 0;
    int32_t fourth = 0;
};

// Takes the first part off a dotted text: the number before the first dot (commas
// ignored); the text keeps what follows the dot. An empty text gives 0.
int32_t KRParseVersionPart(TKRString& text);
// Parts missing from the text become 0.
void KRParseVersion(TKRVersion& version, const TKRString& text);
// "major.minor", then ".third" when the third part is not 0; the fourth is never shown.
void KRFormatVersion(const TKRVersion& version, TKRString& text);
