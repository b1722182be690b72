// The resources of a file listed one per line, in type order and then index order:
// type, id, attributes, size in bytes and name. The listing tool prints it for the
// files the extractor reads and writes.
#pragma once

#include <string>

#include "KRErrors.h"

// The listing of the file at path, after a heading line; the open error, and no
// listing, when it does not open as a resource file.
KRErr SiftonListResources(const char* path, std::string& listing);
