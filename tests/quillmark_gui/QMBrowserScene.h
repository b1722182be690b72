// The browser's screen scene, kept apart from the system's headers: a browser part over
// two temporary folders of preset files in a document window, the second folder
// collapsed, the first current.
#pragma once

#include <vector>

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRRect.h"

class TBrowserGroup;
class TBrowserPart;
class TKFWindoidPart;
class KRTempFolder;

class QMBrowserScene {
public:
    QMBrowserScene();
    ~QMBrowserScene();
    QMBrowserScene(const QMBrowserScene&) = delete;
    QMBrowserScene& operator=(const QMBrowserScene&) = delete;

    // The folders, the family and the group in the database, and the window shown;
    // false when a folder does not hold its files.
    bool Start();
    void Stop();

    struct SectionEdge {
        TKRPoint onScreen; // the middle of the section's left edge
        TKRPoint inside;   // four pixels right of it
        bool current;
        int32_t height;
    };
    std::vector<SectionEdge> Sections();
    // The highlight colour as 0xRRGGBB.
    static uint32_t Highlight();

private:
    KRTempFolder* fTmp;
    bool fOwnThreads = false;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<TKFWindoidPart> fWindow;
    TKRCountedPtr<TBrowserPart> fBrowser;
};
