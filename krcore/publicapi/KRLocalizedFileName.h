// Localized file names: a process-wide suffix that names the language variant of a
// file ("Help fr.txt" beside "Help.txt") or of a folder.
#pragma once

class IKRFile;

// Empty until set; an empty text turns localized names off again. At most 15 bytes are
// kept.
void KRSetLocalizationSuffix(const char* text);

// With a suffix set, the file's base name gets the suffix appended (after a blank with
// withSpace), its extension kept; a folder's whole name gets it. With checkExists, a
// variant that is not on disk gives the file back its plain name. Without a suffix, or
// for a file without a name (an empty path, a drive's root), nothing changes.
void KRLocalizeFileName(IKRFile* file, bool checkExists, bool withSpace);
