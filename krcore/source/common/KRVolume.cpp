// The common side of volumes and the program-wide system volume.
#include "KRVolume.h"

#include "KRFilePaths.h"

namespace {

// Program-wide, used from one thread.
std::string gSystemVolumeName;
bool gSystemVolumeKnown = false;
std::string gTemporaryFolderPath;

constexpr std::size_t kSystemVolumeNameCapacity = 255;
constexpr std::size_t kTemporaryFolderCapacity = 63;

} // namespace

TKRVolume::TKRVolume() { Clear(); }

TKRVolume::~TKRVolume() = default;

void TKRVolume::Clear()
{
    isReadOnly = isOptical = isRemote = isRemovable = isOther = isRAMDisk = false;
    freeBytes = usedBytes = totalBytes = 0;
}

KRErr TKRVolume::MatchFilePath(const std::string& filePath)
{
    return MatchPath(KRPathGetFolderPath(filePath));
}

TKRVolumeIterator::TKRVolumeIterator() : restart(true), hasVolume(true) {}

TKRVolumeIterator::~TKRVolumeIterator() = default;

KRErr TKRVolumeIterator::First(TKRVolume& volume)
{
    restart = true;
    return Next(volume);
}

void KRGetSystemVolumeName(std::string& name)
{
    if (!gSystemVolumeKnown) {
        std::string found;
        for (int32_t index = 1;; ++index) {
            std::string n;
            int32_t kind = KRGetDriveKind(index, n);
            if (kind == 1)
                break;
            found = n;
            if (kind == 2)
                break;
        }
        gSystemVolumeName = found.substr(0, kSystemVolumeNameCapacity);
        gSystemVolumeKnown = true;
    }
    name = gSystemVolumeName;
}

void KRSetSystemVolumeName(const std::string& name)
{
    gSystemVolumeName = name.substr(0, kSystemVolumeNameCapacity);
    gSystemVolumeKnown = true;
    KRBuildTemporaryFolderPath(gSystemVolumeName, gTemporaryFolderPath);
    gTemporaryFolderPath = gTemporaryFolderPath.substr(0, kTemporaryFolderCapacity);
}

void KRGetTemporaryFolderPath(std::string& path)
{
    std::string name;
    KRGetSystemVolumeName(name);
    KRBuildTemporaryFolderPath(name, gTemporaryFolderPath);
    gTemporaryFolderPath = gTemporaryFolderPath.substr(0, kTemporaryFolderCapacity);
    path = gTemporaryFolderPath;
}
