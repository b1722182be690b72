// Shell shortcut files laid out byte by byte (header, then the location of a
// local target), with no shell object involved: making them through the shell
// waits forever under a display-less Wine.
#pragma once

#include <string>

// The bytes of a shortcut to target, an ANSI path on a fixed drive.
std::string KRShortcutBytes(const std::string& target, bool targetIsFolder);
bool KRWriteShortcut(const std::string& linkPath, const std::string& target, bool targetIsFolder);
