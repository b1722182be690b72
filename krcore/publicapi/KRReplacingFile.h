// A whole file written anew without ever losing the old one: the bytes go to a
// temporary file beside the target, which takes the target's place in one step once it
// is complete and on the disk. Until then, and after any failure, the target is as it
// was and no temporary file is left.
#pragma once

#include "KRCountedPtrHelper.h"
#include "KRFile.h"

class TKRReplacingFile {
public:
    // Creates the empty temporary file beside the target; raises when it cannot.
    explicit TKRReplacingFile(IKRFile* target);
    // Deletes the temporary file unless it was put in place.
    ~TKRReplacingFile();
    TKRReplacingFile(const TKRReplacingFile&) = delete;
    TKRReplacingFile& operator=(const TKRReplacingFile&) = delete;

    // Where the new bytes go; closed again before PutInPlace.
    IKRFile* GetTemporary() const { return fTemporary; }
    IKRFile* GetTarget() const { return fTarget; }
    // The temporary file's bytes to the disk, then the file in the target's place
    // (KRPlatformReplaceFile through the resource writer's file services); raises when
    // either is refused, the target then being as it was.
    void PutInPlace();

private:
    TKRCountedPtr<IKRFile> fTarget;
    TKRCountedPtr<IKRFile> fTemporary;
    bool fInPlace = false;
};
