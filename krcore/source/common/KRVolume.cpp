// The common side of volumes and the program-wide system volume.
#include "KRVolume.h"

#include <cstring>

#include "KRDynamicString.h"
#include "KRFilePaths.h"
#include "KRString.h"

namespace {

// Program-wide, used from one thread. Fixed buffers: nothing here is freed after
// the memory manager has shut down.
constexpr std::size_t kSystemVolumeNameCapacity = 255;
constexpr std::size_t kTemporaryFolderCapacity = 63;
char gSystemVolumeName[kSystemVolumeNameCapacity + 1];
// Kept apart from the name, because a search that finds no drive leaves an empty name and must not
// be repeated.
bool gSystemVolumeKnown = false;
char gTemporaryFolderPath[kTemporaryFolderCapacity + 1];

// Cut at the capacity on a character boundary.
void Keep(char* buffer, std::size_t capacity, const std::string& text)
{
    // The capacity leaves out the closing zero, for which the buffers have one byte more. If the
    // first byte to be dropped continues a UTF-8 character, the cut moves back to the start of
    // that character: with capacity 63 and a two-byte character at 62 and 63, 62 bytes are kept.
    std::size_t n = text.size() < capacity ? text.size() : capacity;
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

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

namespace {

KRDriveLabelQuery gDriveLabelQuery = nullptr;

} // namespace

// Returns the former query so that the caller can put it back. Null brings the platform's own
// query into use again.
KRDriveLabelQuery KRSetDriveLabelQuery(KRDriveLabelQuery query)
{
    const KRDriveLabelQuery before = gDriveLabelQuery;
    gDriveLabelQuery = query;
    return before;
}

// Drives count from 1, so index 3 gives "C:". A result of 1 leaves the name untouched and ends the
// search in KRGetSystemVolumeName; 2 means that a label was added; any other kind is reported as
// 0.
int32_t KRGetDriveKind(int32_t index, std::string& name)
{
    std::string label;
    const int32_t kind =
        (gDriveLabelQuery ? gDriveLabelQuery : &KRPlatformQueryDrive)(index, label);
    if (kind == 1)
        return 1;
    name = std::string(1, static_cast<char>('A' - 1 + index)) + ":";
    if (kind != 2)
        return 0;
    TKRDynamicString lower(label.c_str());
    KRMakeLowerCase(&lower);
    name.append(lower.GetCString(), lower.GetByteLength());
    // Removes just the last dot: label "DATA.VOL" on drive 3 gives "C:datavol".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot, 1);
    return 2;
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
            // Stored before the test for kind 2, so the first labelled drive wins. Without one,
            // the last drive before the first result of 1 remains.
            found = n;
            if (kind == 2)
                break;
        }
        Keep(gSystemVolumeName, kSystemVolumeNameCapacity, found);
        gSystemVolumeKnown = true;
    }
    name = gSystemVolumeName;
}

void KRSetSystemVolumeName(const std::string& name)
{
    Keep(gSystemVolumeName, kSystemVolumeNameCapacity, name);
    gSystemVolumeKnown = true;
    std::string path;
    KRBuildTemporaryFolderPath(gSystemVolumeName, path);
    Keep(gTemporaryFolderPath, kTemporaryFolderCapacity, path);
}

// Built anew from the current name on each call. The caller gets the text as cut to the fixed
// buffer, not the full built path.
void KRGetTemporaryFolderPath(std::string& path)
{
    std::string name;
    KRGetSystemVolumeName(name);
    std::string built;
    KRBuildTemporaryFolderPath(name, built);
    Keep(gTemporaryFolderPath, kTemporaryFolderCapacity, built);
    path = gTemporaryFolderPath;
}
