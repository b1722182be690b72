// 'TBAR' toolbar records for tests, laid out byte by byte from the record's table:
// title, rows, count, then per tool its command, name, key, click command, always
// enabled and kind, and for kind 5 its one image id.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/RecordTestSupport.h"

namespace toolbarrecords {

// A tool of kind 5 (one image, no effects) that is always enabled.
inline records::Bytes PlainTool(uint32_t command, const std::string& name, uint16_t key,
                                int16_t clickCommand, int16_t image)
{
    using namespace records;
    return Cat({BE32(command), Counted(name), BE16(key), BE16(uint16_t(clickCommand)), BE16(1),
                BE16(5), BE16(uint16_t(image))});
}

inline records::Bytes Toolbar(const std::string& title, int16_t rows,
                              std::initializer_list<records::Bytes> tools)
{
    using namespace records;
    Bytes out = Cat({Counted(title), BE16(uint16_t(rows)), BE16(uint16_t(tools.size()))});
    for (const Bytes& tool : tools)
        out.insert(out.end(), tool.begin(), tool.end());
    return out;
}

// "Two": the mode tools 701 "Pen" (key P) and 702 "Ink" (key I), both of the image.
inline records::Bytes TwoModeTools(int16_t image)
{
    return Toolbar("Two", 0,
                   {PlainTool(701, "Pen", 'P', -1, image), PlainTool(702, "Ink", 'I', -1, image)});
}

} // namespace toolbarrecords
