// The string lists the edit text reads from the program's resource file, for tests: the
// action names ('STR#' 10001, the edit's name at item 15, the menu texts of Undo and
// Redo at 5, 6, 11 and 14), the range alert (10003:
// the message with ^0 the kind's word, ^1 and ^2 the bounds and ^3 the unit, the two
// words, the unknown-unit message) and the twelve unit names (12002, item unit + 1).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace kfedittext {

constexpr int16_t kActionNamesID = 10001;
constexpr int16_t kRangeAlertID = 10003;
constexpr int16_t kUnitNamesID = 12002;

inline const std::vector<std::string>& UnitNames()
{
    static const std::vector<std::string> names = {"pt", "px", "pc", "in", "ft", "mi",
                                                   "mm", "cm", "m",  "km", "ag", "ci"};
    return names;
}

inline const std::vector<std::string>& RangeAlertStrings()
{
    static const std::vector<std::string> strings = {"The ^0 must lie between ^1 and ^2 ^3.",
                                                     "whole number", "number",
                                                     "The unit is not known."};
    return strings;
}

inline std::string ActionName() { return "Typing"; }

// The application's Undo and Redo menu texts share the list: items 5 and 6 name the
// action, 11 and 14 say there is none.
inline void AddEditTextResources(ResourceFileBuilder& b)
{
    std::vector<std::string> actions;
    for (int i = 1; i < 15; ++i)
        actions.push_back("Action " + std::to_string(i));
    actions[4] = "Undo <<<something>>>";
    actions[5] = "Redo <<<something>>>";
    actions[10] = "Can't Undo";
    actions[13] = "Can't Redo";
    actions.push_back(ActionName());
    b.Add(FourCC("STR#"), kActionNamesID, KRStringListBytes(actions));
    b.Add(FourCC("STR#"), kRangeAlertID, KRStringListBytes(RangeAlertStrings()));
    b.Add(FourCC("STR#"), kUnitNamesID, KRStringListBytes(UnitNames()));
}

// The lists in a file of a folder of its own, the current file from the start of the
// chain while the object lives.
class ResourceFile {
public:
    explicit ResourceFile(bool withLists = true)
    {
        KRStartResourceFiles();
        ResourceFileBuilder b;
        if (withLists)
            AddEditTextResources(b);
        else
            b.Add(FourCC("STR#"), 1, KRStringListBytes({"unrelated"}));
        fFile = KROpenResourceImage(fFolder / "edittext.rsrc", b.Build());
        EXPECT_NE(fFile, nullptr);
    }
    ~ResourceFile()
    {
        delete fFile;
        KRStartResourceFiles();
    }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    bool IsOpen() const { return fFile != nullptr; }

private:
    KRTempFolder fFolder;
    TKRResourceFile* fFile = nullptr;
};

} // namespace kfedittext
