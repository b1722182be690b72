// Puts a resource file image on disk and opens it there (read-only, nothing preloaded),
// for tests that build their files byte by byte: the write and the open are checked,
// and the file opened last is the current one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TKRResourceFile;

TKRResourceFile* KROpenResourceImage(const std::string& path, const std::vector<uint8_t>& image);
