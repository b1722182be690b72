// The bytes of a 'STR#' string list, for resource fixtures: a big-endian count of two
// bytes, then each string with its length in the byte before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> KRStringListBytes(const std::vector<std::string>& strings)
{
    std::vector<uint8_t> v = {uint8_t(strings.size() >> 8), uint8_t(strings.size())};
    for (const std::string& s : strings) {
        v.push_back(uint8_t(s.size()));
        v.insert(v.end(), s.begin(), s.end());
    }
    return v;
}
