// One output of a run, written under a temporary name in the output's folder and put
// in the output's place in one step once the whole run has succeeded, so that a run
// that fails leaves every earlier output as it was.
#pragma once

#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRFile.h"

class TSiftonOutputFile {
public:
    // Creates the empty temporary file beside the target; raises when it cannot.
    explicit TSiftonOutputFile(IKRFile* target);
    // Deletes the temporary file unless it was put in place.
    ~TSiftonOutputFile();
    TSiftonOutputFile(const TSiftonOutputFile&) = delete;
    TSiftonOutputFile& operator=(const TSiftonOutputFile&) = delete;

    IKRFile* GetTemporary() const { return fTemporary; }
    IKRFile* GetTarget() const { return fTarget; }
    // The temporary file (closed by then) takes the target's place; raises when the
    // system refuses, the target then being as it was.
    void PutInPlace();

private:
    TKRCountedPtr<IKRFile> fTarget;
    TKRCountedPtr<IKRFile> fTemporary;
    bool fInPlace = false;
};
