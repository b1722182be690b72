// The preset dialog's screen scene, kept apart from the system's headers: a 'Bfam'
// kind whose component paints each file's preview in a colour of its own, a temporary
// folder list of two folders of such files (the first describes its files), and the
// program's preset dialog prepared on it with the second file of the first folder selected.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "KRCountedPtrHelper.h"
#include "KRRect.h"

class TKFBaseWindow;

class QMPresetDialogScene {
public:
    QMPresetDialogScene();
    ~QMPresetDialogScene();
    QMPresetDialogScene(const QMPresetDialogScene&) = delete;
    QMPresetDialogScene& operator=(const QMPresetDialogScene&) = delete;

    // The kind, the folders and the dialog (not yet shown); false when one is missing.
    bool Start();
    TKFBaseWindow* Dialog() const;
    // The large preview's box on the screen, the selected file's colour (0xRRGGBB), and
    // the title and comment the dialog shows, with their boxes on the screen when asked.
    TKRRect LargePreviewOnScreen();
    uint32_t SelectedColour() const;
    std::string Title(TKRRect* onScreen = nullptr);
    std::string Comment(TKRRect* onScreen = nullptr);
    // The grid's scroll bar on the screen.
    TKRRect ScrollBarOnScreen();
    void Stop();

private:
    std::string Shown(int32_t partID, TKRRect* onScreen);
    struct Parts;
    std::unique_ptr<Parts> fParts;
};
