// A file's bytes replaced in one step: written whole under a temporary name beside it,
// plain or as one gzip member, then put in its place. On any failure the file is as it
// was and no temporary file is left.
#pragma once

#include <cstdint>

#include "KRFile.h"

// The gzip buffer size of the scene-file tools.
constexpr int32_t QMGzipBufferSize = 10000;

// A stream that cannot be opened or fails raises 0x80010024; a refused replacement its
// error.
void QMReplaceFileContents(IKRFile* file, const void* bytes, uint32_t count, bool gzip);

// The file's read-only attribute cleared (nothing when it has none); 0 or the error.
KRErr QMClearReadOnly(IKRFile* file);

// The standard alert of a folder conversion that could not read or write a file: the
// text and the file's path.
void QMAlertCannotRead(const TKRString& path);
void QMAlertCannotWrite(const TKRString& path);
