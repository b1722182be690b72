/*
 * Compares a saved resource file with the sample's tables after the walk's edits and gathers the
 * differences as lines of text, so an empty list means a match. ReadFileKind has to run once
 * before the program does, since CompareSavedFile sets that earlier type and creator against the
 * ones it reads afterwards. The comparison then moves inwards: the folder, the number of types,
 * the records one by one, and finally the window's part tree. Differences add up rather than
 * stopping the work, except that a file which cannot be opened ends it early.
 */
#include "WalkComparison.h"

#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <cstdio>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "WalkSteps.h"
#include "support/QMSampleTree.h"

using namespace qmsample;

namespace {

// The separator stays with the folder: "out\a.rsrc" splits into "out\" and "a.rsrc". Without a
// separator, npos + 1 wraps to 0, so the folder is empty and the name is the whole path.
std::string Folder(const std::string& file) { return file.substr(0, file.find_last_of("\\/") + 1); }
std::string Name(const std::string& file) { return file.substr(file.find_last_of("\\/") + 1); }

std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(v));
    return text;
}

std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Caps the dump at 160 bytes, or 320 digits; a longer record ends in "..." so the cut shows.
    for (size_t i = 0; i < bytes.size() && i < 160; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", unsigned(bytes[i]));
        text += byte;
    }
    return bytes.size() > 160 ? text + "..." : text;
}

// Empty `bytes` means the contents are not compared, while presence, name and attributes still
// are.
void CompareRecord(TKRResourceFile& file, const TestResource& expected,
                   const std::vector<uint8_t>& bytes, std::vector<std::string>& out)
{
    // The type's four bytes, highest first, are its letters: 0x50494354 gives 'PICT'.
    const std::string what = "'" +
                             std::string{char(expected.type >> 24), char(expected.type >> 16),
                                         char(expected.type >> 8), char(expected.type)} +
                             "' " + std::to_string(expected.id);
    const ReadRecord read = ReadRecordOf(file, expected.type, expected.id);
    if (!read.found) {
        out.push_back(what + " is missing");
        return;
    }
    if (read.name != expected.name)
        out.push_back(what + " is named \"" + read.name + "\", not \"" + expected.name + "\"");
    if (read.attributes != expected.attributes)
        out.push_back(what + " has the attributes " + Hex(read.attributes) + ", not " +
                      Hex(expected.attributes));
    if (!bytes.empty() && read.bytes != bytes)
        out.push_back(what + " holds " + std::to_string(read.bytes.size()) +
                      " bytes other than the " + std::to_string(bytes.size()) +
                      " expected:\n    read     " + HexBytes(read.bytes) + "\n    expected " +
                      HexBytes(bytes));
}

} // namespace

WalkFileKind ReadFileKind(const std::string& path)
{
    WalkFileKind kind;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    TKRFileInfo info;
    // The steps run in order and stop at the first failure, so `read` is set only when the type
    // and creator really came from the file.
    if (file && file->SetFullPathName(path.c_str(), false) == KRNoErr &&
        file->ReadInfo(info) == KRNoErr) {
        kind.read = true;
        kind.type = info.type;
        kind.creator = info.creator;
    }
    return kind;
}

std::vector<std::string> CompareSavedFile(const std::string& path, const WalkFileKind& before)
{
    std::vector<std::string> out;
    const WalkFileKind after = ReadFileKind(path);
    if (!after.read || !before.read)
        out.push_back("the file's type and creator could not be read");
    else if (after.type != before.type || after.creator != before.creator)
        out.push_back("the file's type and creator are " + Hex(after.type) + " " +
                      Hex(after.creator) + ", not " + Hex(before.type) + " " + Hex(before.creator));

    // Nothing but the file in its folder: no temporary file was left.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((Folder(path) + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // The wildcard search also returns the two directory entries and the file itself,
            // which are not leftovers.
            if (name != "." && name != ".." && name != Name(path))
                out.push_back("\"" + name + "\" was left beside the file");
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }

    // The program's end stopped the resource files.
    KRStartResourceFiles();
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRResourceFile resources(file, false, false);
    if (resources.GetOpenError() != KRNoErr) {
        out.push_back("the core's reader cannot open the file (" +
                      std::to_string(resources.GetOpenError()) + ")");
        return out;
    }
    // The loop below looks up only the sample's own records, so a type added by the save would
    // show up here alone.
    if (resources.CountTypes() != 4)
        out.push_back("the file holds " + std::to_string(resources.CountTypes()) + " types, not 4");

    std::vector<std::string> strings = SampleStrings();
    // Index 1 is the second string, the one the expected list has changed; the others keep the
    // sample's text.
    strings[1] = kNewSecondString;
    ResourceFileBuilder sample = SampleFile();
    // String and menu records are rebuilt with the edited texts, while pictures must match the
    // sample byte for byte. Other types pass empty bytes, so only their name and attributes are
    // checked here; the window's contents are compared as a tree further down.
    for (const TestResource& r : sample.Resources()) {
        if (r.type == FourCC("STR#"))
            CompareRecord(resources, r, StringsRecord(strings), out);
        else if (r.type == FourCC("CMNU"))
            CompareRecord(resources, r, MenuRecord(kNewOpenTitle), out);
        else if (r.type == FourCC("PICT"))
            CompareRecord(resources, r, r.data, out);
        else
            CompareRecord(resources, r, {}, out);
    }

    const ReadRecord window = ReadRecordOf(resources, FourCC("Wind"), kWindowID);
    if (window.found) {
        // A record that cannot be parsed throws, and the catch turns that into one more
        // difference, keeping those already gathered.
        try {
            FreshPartKinds kinds;
            const ReadTree tree = ReadWindowRecord(window.bytes);
            if (tree.rootClass != "TKFWindow" || tree.rootID != kRootPartID)
                out.push_back("'Wind' 128's root is " + tree.rootClass + " " +
                              std::to_string(tree.rootID));
            if (tree.windowTitle != kWindowTitle)
                out.push_back("'Wind' 128's window is titled \"" + tree.windowTitle + "\"");
            // The sample's window goes through the same reader, so both positions and sizes are
            // decoded alike before they are compared.
            const ReadTree sample = ReadWindowRecord(WindowRecord());
            if (!(tree.rootPosition == sample.rootPosition) || !(tree.rootSize == sample.rootSize))
                out.push_back("'Wind' 128's window stands at " +
                              std::to_string(tree.rootPosition.x) + "," +
                              std::to_string(tree.rootPosition.y) + " size " +
                              std::to_string(tree.rootSize.x) + "," +
                              std::to_string(tree.rootSize.y) + ", not as in the sample");
            // The parts are held against a table made for kLabelDrag, not against the sample tree
            // read above.
            for (const std::string& d : TreeDifferences(ExpectedParts(kLabelDrag), tree.parts))
                out.push_back("'Wind' 128: " + d);
        } catch (const TKRException& e) {
            out.push_back("'Wind' 128 does not read back: " + std::to_string(e.GetCode()));
        }
    }
    return out;
}
