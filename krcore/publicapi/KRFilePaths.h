// Path arithmetic shared by every file object: separators, names, extensions,
// folder paths and the relative references that token text stores. Nothing here
// touches the disk.
#pragma once

#include <cstdint>
#include <string>

#include "KRErrors.h"

constexpr char KRPathSeparator = '\\';
constexpr int KRMaxFileNameLength = 250;

// Turns every backslash, slash and colon (except a drive colon at index 1) into the
// separator, in place.
void KRNormalizeSeparators(char* text);
void KRNormalizeSeparators(std::string& text);

// The extension of a bare name, case kept; empty when there is none.
void KRGetExtensionOf(const char* name, std::string& extension);

// A path is relative unless it has a drive colon at index 1 or starts with two
// separators.
bool KRPathIsRelative(const std::string& path);
// A folder's path gets a trailing separator.
std::string KRPathWithFolderFlag(const std::string& path, bool isFolder);

std::string KRPathGetPathName(const std::string& path);
std::string KRPathGetName(const std::string& path, bool isFolder);
std::string KRPathGetFolderPath(const std::string& path);
std::string KRPathGetParentPath(const std::string& path);
std::string KRPathGetBaseName(const std::string& path, bool isFolder);
std::string KRPathGetExtension(const std::string& path);
std::string KRPathSetExtension(const std::string& path, const std::string& extension);
// The common form: the name replaces the last component.
std::string KRPathSetBaseName(const std::string& path, const std::string& name);
// The platform form: the old extension stays.
std::string KRPathSetBaseNameKeepExtension(const std::string& path, const std::string& name);
std::string KRPathGetURL(const std::string& path);
std::string KRPathGetRelativeTo(const std::string& path, const std::string& rootPath);
// The path that SetPathRelativeTo hands on to SetFullPathName.
std::string KRPathJoinRelative(const std::string& path, const std::string& rootPath);
bool KRPathIsSame(const std::string& a, const std::string& b);

// File references in token text: colon-separated, relative to the folder of the
// referring file (base, a full path), a leading run of colons climbing folders.
// A reference longer than 32767 bytes is refused with KRErrBadFormat.
KRErr KRMakeRelativePath(const std::string& target, std::string& out, const std::string& base);
// A reference that climbs above the base's root is refused with KRErrBadFormat.
KRErr KRResolveRelativePath(const std::string& ref, std::string& out, const std::string& base);
