// What the visual editor's screen tests share: a part tree of a label (11), a button (12)
// and a container (13) holding a label (14), written to a resource file of the test's own
// as 'Node' 128, opened in a document and shown in the visual editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "core/QMDocument.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "support/KFTestApplication.h"
#include "support/KRTempFolder.h"

namespace qmscreen {

// The 300 x 200 tree's record as the part writer writes it.
std::vector<uint8_t> LabelButtonContainerRecord();

struct VisualEditorScene {
    KRTempFolder folder;
    TKRCountedPtr<QMDocument> document;
    TQMWindowPartEditorInterface* editor = nullptr;
    TKFLeafPart* root = nullptr;
    TKFLeafPart* button = nullptr;
};

// The tree in `fileName` inside the scene's folder, its document made and 'Node' 128
// open in its own editor (call through ASSERT_NO_FATAL_FAILURE).
void OpenVisualEditorScene(KFTestApplication* app, const char* fileName, VisualEditorScene& scene);

} // namespace qmscreen
