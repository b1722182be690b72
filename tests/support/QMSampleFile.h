// The editor's sample resource file, laid out from the records' tables: a string list,
// a menu, a window part tree and a picture nothing edits. The sample's test rebuilds
// the checked-in file from these, and the scripted walk compares what the editor saved
// with the same builders given the walk's edits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/KRMenuRecordBytes.h"
#include "support/KRStringListBytes.h"
#include "support/ResourceFileBuilder.h"

namespace qmsample {

constexpr int16_t kStringsID = 128;
constexpr int16_t kMenuID = 128;
constexpr int16_t kWindowID = 128;
constexpr int16_t kPictureID = 1000;
constexpr uint8_t kPictureAttributes = 0x24; // purgeable, preload

const char kStringsName[] = "Greetings";
const char kMenuName[] = "File";
const char kWindowName[] = "Sample window";
const char kPictureName[] = "Logo";

inline std::vector<std::string> SampleStrings()
{
    return {"Hello", "Welcome to Quillmark", "Goodbye"};
}

// The 'STR#' record of the strings.
inline std::vector<uint8_t> StringsRecord(const std::vector<std::string>& strings)
{
    return KRStringListBytes(strings);
}

// The 'CMNU' record of the File menu, its second item titled as given: the menu and its
// four items enabled (bits 0 to 4), and after the list's end the spare zero byte that
// the menu editor's writer leaves, so that a saved record can equal it.
inline std::vector<uint8_t> MenuRecord(const std::string& openTitle)
{
    std::vector<uint8_t> record = records::MenuRecord(
        kMenuID, "File",
        {{"New", 'N', 0, 1010}, {openTitle, 'O', 0, 1020}, {"-", 0, 0, 0}, {"Quit", 'Q', 0, 1036}},
        0x1F);
    record.push_back(0);
    return record;
}

// The window's parts: the root window (1), the first label (10), the text button (11),
// the node (12) and the node's label (13).
constexpr int32_t kRootPartID = 1;
constexpr int32_t kLabelPartID = 10;
constexpr int32_t kButtonPartID = 11;
constexpr int32_t kNodePartID = 12;
constexpr int32_t kInnerLabelPartID = 13;

struct SamplePart {
    const char* className;
    int32_t id;
    int32_t parentID; // 0: the root
    int32_t x, y, width, height;
    const char* title; // null: none
};

// The children in the record's order, positions relative to their parent.
inline std::vector<SamplePart> SampleParts()
{
    return {{"TKFStaticTextPart", kLabelPartID, kRootPartID, 20, 20, 120, 20, "First label"},
            {"TKFTextButtonPart", kButtonPartID, kRootPartID, 20, 60, 80, 24, "Push"},
            {"TKFNodePart", kNodePartID, kRootPartID, 20, 100, 220, 60, nullptr},
            {"TKFStaticTextPart", kInnerLabelPartID, kNodePartID, 10, 10, 120, 20, "Second label"}};
}

const char kWindowTitle[] = "Sample window";
// 'Bnds' lists top, left, bottom, right; the part's own position and size say the same.
const char kWindowBounds[] = "40,40,240,340";
const char kWindowPosition[] = "40,40";
const char kWindowSize[] = "300,200";

namespace detail {

inline std::string Section(const char* className)
{
    const std::string name(className);
    if (name == "TKFStaticTextPart")
        return "STxt";
    if (name == "TKFTextButtonPart")
        return "TBtn";
    return "Node";
}

inline std::string PartText(const SamplePart& part, const std::vector<SamplePart>& all)
{
    std::string text = std::string("PCls {\r\nClsN \"") + part.className + "\"\r\nPExt ''''\r\n" +
                       "RClN \"" + part.className + "\"\r\n" + Section(part.className) +
                       " {\r\nPIDT " + std::to_string(part.id) + "\r\nPPsT " +
                       std::to_string(part.x) + "," + std::to_string(part.y) + "\r\nPSzT " +
                       std::to_string(part.width) + "," + std::to_string(part.height) + "\r\n";
    if (part.title)
        text += std::string("Titl \"") + part.title + "\"\r\n";
    for (const SamplePart& child : all)
        if (child.parentID == part.id)
            text += "Chld {\r\n" + PartText(child, all) + "}\r\n";
    return text + "}\r\n}\r\n";
}

} // namespace detail

// The 'Wind' record: a window root holding the parts, as token text.
inline std::vector<uint8_t> WindowRecord()
{
    const std::vector<SamplePart> parts = SampleParts();
    std::string text = "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\n"
                       "Wind {\r\nPIDT " +
                       std::to_string(kRootPartID) + "\r\nPPsT " + kWindowPosition + "\r\nPSzT " +
                       kWindowSize + "\r\nWInf {\r\nWndT 3\r\nClos 1\r\nResz 0\r\nTitl \"" +
                       kWindowTitle + "\"\r\nBnds " + kWindowBounds + "\r\n}\r\n";
    for (const SamplePart& part : parts)
        if (part.parentID == kRootPartID)
            text += "Chld {\r\n" + detail::PartText(part, parts) + "}\r\n";
    text += "}\r\n}\r\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A small picture record: its size word, its 16 x 16 frame and the version opcode of a
// version 2 picture; nothing reads further.
inline std::vector<uint8_t> PictureRecord()
{
    return {0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x11, 0x02, 0xFF};
}

// The whole sample: strings, menu, window and picture.
inline ResourceFileBuilder SampleFile()
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("STR#"), kStringsID, kStringsName, StringsRecord(SampleStrings()));
    b.AddNamed(FourCC("CMNU"), kMenuID, kMenuName, MenuRecord("Open"));
    b.AddNamed(FourCC("Wind"), kWindowID, kWindowName, WindowRecord());
    b.AddNamed(FourCC("PICT"), kPictureID, kPictureName, PictureRecord(), kPictureAttributes);
    return b;
}

} // namespace qmsample
