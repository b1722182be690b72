#include "KRShortcutFile.h"

#include <cstdint>

#include "KRTempFolder.h"

namespace {

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

} // namespace

std::string KRShortcutBytes(const std::string& target, bool targetIsFolder)
{
    std::string s;
    // Header: size, class id of shell links, flags (has link info), attributes,
    // three file times, file size, icon index, show command, hot key, reserved.
    Put32(s, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    s.append(reinterpret_cast<const char*>(clsid), 16);
    Put32(s, 0x00000002);
    Put32(s, targetIsFolder ? 0x10 : 0x20);
    s.append(24, '\0');
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 1);
    Put16(s, 0);
    Put16(s, 0);
    Put32(s, 0);
    Put32(s, 0);

    // Link info: a volume record (fixed drive, empty label), the local base path
    // and an empty common suffix.
    const uint32_t headerSize = 0x1C;
    const uint32_t volumeSize = 0x10 + 1;
    const uint32_t basePathOffset = headerSize + volumeSize;
    const uint32_t suffixOffset = basePathOffset + static_cast<uint32_t>(target.size()) + 1;
    const uint32_t infoSize = suffixOffset + 1;
    Put32(s, infoSize);
    Put32(s, headerSize);
    Put32(s, 1); // volume and local base path
    Put32(s, headerSize);
    Put32(s, basePathOffset);
    Put32(s, 0); // no network location
    Put32(s, suffixOffset);
    Put32(s, volumeSize);
    Put32(s, 3); // fixed drive
    Put32(s, 0x12345678);
    Put32(s, 0x10); // label offset
    s += '\0';
    s += target;
    s += '\0';
    s += '\0';
    // No extra data.
    Put32(s, 0);
    return s;
}

bool KRWriteShortcut(const std::string& linkPath, const std::string& target, bool targetIsFolder)
{
    return KRWriteWholeFile(linkPath, KRShortcutBytes(target, targetIsFolder));
}
