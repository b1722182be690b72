// What every handler of one extraction run works on: the new resource file (the
// '.dat') and the strings stream (the '.txt'). The context owns neither.
#pragma once

#include <cstdint>

#include "KRErrors.h"

class TKFLeafPart;
class TKRResourceFile;
class TKRResourceHandle;
class TKRResourceStream;
class TKRiostream;
class TResourceStrings;
class TSiftonConsole;

struct TExtractionContext {
    TKRResourceFile* newResFile = nullptr;
    TKRiostream* stringStream = nullptr;
    // Where a tree that did not load is told of, under the input's path as given.
    TSiftonConsole* console = nullptr;
    const char* inputPath = "";

    // The handler the resource's type chooses; unlisted types are copied.
    void ExtractResource(TKRResourceFile* input, uint32_t type, uint32_t index, int16_t id);

    // Reads the resource at index of the type into the record, writes it again with its
    // strings taken out and adds it, with the input's name and attributes, to the new
    // file; its strings form one block of the strings file. A resource that cannot be
    // fetched gives nothing.
    template <class R>
    void ExtractTypedResource(R& record, TKRResourceFile* input, uint32_t type, uint32_t index);

    // Loads the part tree of the type and id through the chain that starts at the input
    // and writes it again with its strings taken out. A tree that does not load gives
    // an empty resource and no block, and one line on the console that names it. The
    // loaded tree is closed afterwards.
    void ExtractPartResource(uint32_t type, int16_t id);
    // The part's record as token text, each localisable string as its index and a line
    // end, added to the file without name and attributes; its strings form a block. No
    // part, or a stream that failed, gives an empty resource (a failed stream still
    // lists the strings it collected).
    void WritePartResource(TKRResourceFile* file, TKFLeafPart* part, uint32_t type, int16_t id);

    // A copy of the handle's resource (type, id, name, attributes, bytes) in the file.
    void AddOutputResource(TKRResourceFile* file, TKRResourceHandle* handle);
    // The resource copied unchanged; no block.
    void CopyResource(TKRResourceFile* input, uint32_t type, uint32_t index);

    // One block of the strings file: the type as its key ('STR ' for 'STR#'), the id and
    // each string, in order.
    void WriteStringsBlock(uint32_t type, int16_t id, const TResourceStrings* strings);

private:
    // "<type> <id> did not load and is written empty", in the form of the failure line.
    void ReportNotLoaded(uint32_t type, int16_t id, KRErr code, const char* sourceFile,
                         int32_t line);
    // The written record as the new file's resource, and its block.
    void AddWrittenRecord(TKRResourceHandle* input, TKRResourceStream& written,
                          const TResourceStrings* strings);
};

// The block key of a resource type.
uint32_t SiftonStringsBlockKey(uint32_t type);

// Adds a detached handle to the file with the attribute byte; raises the file's
// refusal, the handle then still belonging to the caller.
void SiftonAddWithAttributes(TKRResourceFile* file, TKRResourceHandle* handle, uint32_t attributes);
