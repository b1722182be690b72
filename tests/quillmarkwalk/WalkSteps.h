// The eleven steps of the walk over the sample: the resource list, the string list, the
// menu and the window edited, undone, redone, saved, and the program quit by its keys.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "WalkScript.h"

struct WalkOptions {
    // The copy of the sample the program edits.
    std::string file;
    // A step (from 1) whose check is replaced by one that cannot hold; 0: none.
    size_t impossibleStep = 0;
};

// The step that quits: the walk ends with the program's own end.
constexpr size_t kQuitStep = 11;

// The texts the walk types.
const char kNewSecondString[] = "Welcome to the editor";
const char kNewOpenTitle[] = "Open File";
constexpr int32_t kLabelDrag = 20;

std::vector<WalkStep> QuillmarkWalkSteps(const WalkOptions& options);

// The part palette open and docked at the desktop's side; false, with why, when not.
bool PartPaletteDocked(std::string& why);
