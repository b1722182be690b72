/*
 * Builds the text in two parts: the shared resource walk adds one line per resource to a local
 * string and counts them, then the heading, which needs the final count, goes in front. A failure
 * to make or open the file returns before that, with the caller's listing already emptied.
 */
#include "ResourceListing.h"

#include <cstdio>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "SiftonResourceWalk.h"

namespace {

// A four-character code as its characters, in quotes; unprintable bytes as '.'.
std::string CodeText(uint32_t code)
{
    // Takes the most significant byte first: 0x53545223 gives 'STR#', with 0x53 ('S') coming from
    // shift 24.
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '.';
    }
    return text + "'";
}

} // namespace

KRErr SiftonListResources(const char* path, std::string& listing)
{
    listing.clear();
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        return KRErrOutOfMemory;
    KRErr err = file->SetFullPathName(path, false);
    if (err != KRNoErr)
        return err;
    TKRResourceFile resources(file, false, false);
    if (resources.GetOpenError() != KRNoErr)
        return resources.GetOpenError();

    std::string lines;
    uint32_t count = 0;
    SiftonForEachResource(resources, [&](uint32_t type, uint32_t, TKRResourceHandle* handle) {
        uint32_t attributes = 0;
        handle->GetAttributes(attributes);
        char line[96];
        std::snprintf(line, sizeof line, "%s %6d  0x%02X  %8lu  ", CodeText(type).c_str(),
                      handle->GetId(), static_cast<unsigned>(attributes & 0xFF),
                      static_cast<unsigned long>(handle->GetSize()));
        // The name is appended outside the fixed buffer, so its length cannot cut the line short.
        lines += line;
        lines += handle->GetName().IsEmpty()
                     ? std::string("-")
                     : "\"" + std::string(handle->GetName().GetCString()) + "\"";
        lines += "\n";
        // The walk hands over a use of each handle; it is given up only after the last read of the
        // name.
        handle->Release();
        ++count;
    });
    TKRDynamicString name;
    file->GetName(name);
    listing = std::string(name.GetCString()) + ": " + std::to_string(count) +
              (count == 1 ? " resource\n" : " resources\n");
    if (count > 0)
        listing += "type       id  attr      size  name\n" + lines;
    return KRNoErr;
}
