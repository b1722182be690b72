// The PostScript context's cases that two test files share: the byte-for-byte tests
// compare each with its expected text, and the fragment writer hands the same drawings
// to the host's interpreter check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KRPostscriptGraphicContext.h"

namespace krps {

// The setup at 600 dots per inch and the trailer, written out from the output rules.
extern const char kSetup600[];
extern const char kTrailer[];

using Drawing = std::function<void(TKRPostscriptGraphicContext&)>;

// Everything a context writes, setup to trailer, around the drawing.
std::string Output(const Drawing& draw, uint16_t resolution = 600);

struct TextCase {
    const char* name;
    Drawing draw;
    const char* expected; // between the setup and the trailer
};

// One operation or a short run of them, replaced operations and the context's own.
std::vector<TextCase> ReplacedOperationCases();
// DrawTextInRect by alignment in the rectangle (5, 10, 80, 30), escapes among them.
std::vector<TextCase> TextInRectCases();

// Planes over caller-owned sample rows.
struct Planes {
    std::vector<std::vector<uint16_t>> samples;
    std::vector<KRSamplePlane> records;
    std::vector<const KRSamplePlane*> pointers;

    Planes(std::vector<std::vector<uint16_t>> rows, int32_t rowBytes);
    Planes(const Planes&) = delete;
    Planes& operator=(const Planes&) = delete;
    // The rows from first on, as a band's writer gets them.
    std::vector<KRSamplePlane> From(int32_t firstRow) const;
};

struct ImageDataCase {
    const char* name;
    std::vector<std::vector<uint16_t>> planes; // three (RGB) or four (CMYK)
    int32_t rowBytes;
    TKRRect rect;
    const char* expected; // what the data writer writes on its own
};

std::vector<ImageDataCase> ImageDataCases();

// The name as a file name: lower case, runs of anything but letters and digits as "-".
std::string FileName(const char* name);

} // namespace krps
