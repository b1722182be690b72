/*
 * Writes the image bytes to disk, then opens a resource file over the same path; a failed write or
 * open marks the test failed, yet the new object is still returned.
 */
#include "KRResourceImageFile.h"

#include <gtest/gtest.h>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRTempFolder.h"

TKRResourceFile* KROpenResourceImage(const std::string& path, const std::vector<uint8_t>& image)
{
    EXPECT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end()))) << path;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRResourceFile* f = new TKRResourceFile(file, false, false);
    EXPECT_EQ(KRNoErr, f->GetOpenError()) << path;
    return f;
}
