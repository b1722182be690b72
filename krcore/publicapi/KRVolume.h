// Volumes (drives), their enumeration, the system volume and the temporary folder.
#pragma once

#include <cstdint>
#include <string>

#include "KRErrors.h"
#include "KRObject.h"

class TKRVolume : public TKRObject {
public:
    TKRVolume();
    virtual ~TKRVolume();
    // Matches the volume to the folder of a path ("C:\docs\a.txt" looks at C:).
    virtual KRErr MatchFilePath(const std::string& filePath);
    // Fills the fields for the volume that holds the path (platform).
    virtual KRErr MatchPath(const std::string& path) = 0;
    void Clear();

    bool isReadOnly;
    bool isOptical;
    bool isRemote;
    bool isRemovable;
    bool isOther;
    bool isRAMDisk;
    uint64_t freeBytes;
    uint64_t usedBytes;
    uint64_t totalBytes;
    std::string rootPath;
};

class TKRVolumeIterator : public TKRObject {
public:
    TKRVolumeIterator();
    virtual ~TKRVolumeIterator();
    // Starts again from the first volume.
    virtual KRErr First(TKRVolume& volume);
    // The following volume; KRErrEndOfFile after the last (platform).
    virtual KRErr Next(TKRVolume& volume) = 0;
    virtual bool HasVolume() const { return hasVolume; }

    bool restart;
    bool hasVolume;
};

// The platform's objects; the caller deletes them.
TKRVolume* KRNewVolume();
TKRVolumeIterator* KRNewVolumeIterator();

// 1 for an index outside 1..26; otherwise the drive's name and 2 for a fixed drive ("C:"
// and its label in lower case, the last "." of the name dropped), 0 and the letter and
// colon for any other kind.
int32_t KRGetDriveKind(int32_t index, std::string& name);
// What the platform tells of a drive: 1 for an index outside 1..26, 2 and the volume
// label (at most 64 characters, as the system spells it) for a fixed drive, 0 for any
// other kind.
using KRDriveLabelQuery = int32_t (*)(int32_t index, std::string& label);
int32_t KRPlatformQueryDrive(int32_t index, std::string& label);
// Another query in the platform's place (tests); answers the one installed before, null
// for the platform's. Null puts the platform's back.
KRDriveLabelQuery KRSetDriveLabelQuery(KRDriveLabelQuery query);
// "QuelmarTmp" at the root of the volume's drive, with a trailing separator, made
// when missing; the drive root (and a second separator) when it cannot be made.
void KRBuildTemporaryFolderPath(const std::string& systemVolumeName, std::string& path);

void KRGetSystemVolumeName(std::string& name);
void KRSetSystemVolumeName(const std::string& name);
void KRGetTemporaryFolderPath(std::string& path);
