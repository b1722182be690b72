// The browser window's screen scene, kept apart from the system's headers: a browser
// content part (its tabs, the layout box, the square-only part and the item count) over
// two groups of temporary folders of preset files whose previews are pictures of their
// own, in a document window. The first group's second folder is collapsed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KRRect.h"

class QMBrowserTabsScene {
public:
    QMBrowserTabsScene();
    ~QMBrowserTabsScene();
    QMBrowserTabsScene(const QMBrowserTabsScene&) = delete;
    QMBrowserTabsScene& operator=(const QMBrowserTabsScene&) = delete;

    // The folders, the family, the groups and the window shown; false when a folder does
    // not hold its files or the tabs are not built.
    bool Start();
    // What Start found missing.
    const std::string& Failure() const;
    void Stop();

    // The tab names, in order, and the tab shown.
    std::vector<std::string> TabNames();
    int32_t CurrentTab();
    // The middle of the first file's picture on the screen and its colour (0xRRGGBB);
    // the height of the collapsed section.
    TKRPoint FirstPreviewOnScreen();
    uint32_t FirstPreviewColour();
    int32_t CollapsedHeight();

private:
    struct Parts;
    std::unique_ptr<Parts> fParts;
};
