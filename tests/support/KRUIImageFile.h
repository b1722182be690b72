// A resource file of 'UImg' resources for a test, opened as the current file, with
// memory offscreens and recording contexts as the graphics factories. At the end the
// shared-resource cache is emptied, the file closed and the factories put back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

class KRUIImageFile {
public:
    KRUIImageFile() : fBefore(KRSetGraphicsFactories(&Factories()))
    {
        KRStartResourceFiles();
        KRReleaseAllSharedResources();
    }
    ~KRUIImageFile()
    {
        KRReleaseAllSharedResources();
        for (auto it = fFiles.rbegin(); it != fFiles.rend(); ++it)
            delete *it;
        KRSetGraphicsFactories(fBefore);
    }
    KRUIImageFile(const KRUIImageFile&) = delete;
    KRUIImageFile& operator=(const KRUIImageFile&) = delete;

    // Opens the builder's file under the name; it becomes the current file.
    TKRResourceFile* Open(ResourceFileBuilder& builder, const std::string& name = "images.rsrc")
    {
        TKRResourceFile* file = KROpenResourceImage(fFolder / name, builder.Build());
        EXPECT_NE(file, nullptr);
        if (file)
            fFiles.push_back(file);
        return file;
    }
    // Closes a file opened here before the end.
    void Close(TKRResourceFile* file)
    {
        for (auto it = fFiles.begin(); it != fFiles.end(); ++it)
            if (*it == file) {
                fFiles.erase(it);
                delete file;
                return;
            }
    }

    std::string Path(const std::string& name) const { return fFolder / name; }

    static const KRGraphicsFactories& Factories()
    {
        static const KRGraphicsFactories factories = {KRNewMemoryOffscreen,
                                                      KRNewRecordingDeviceContext};
        return factories;
    }

private:
    const KRGraphicsFactories* fBefore;
    KRTempFolder fFolder;
    std::vector<TKRResourceFile*> fFiles;
};
