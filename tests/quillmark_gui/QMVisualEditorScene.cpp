/*
 * Builds a small part tree in memory, has the part writer turn it into a record, and shows that
 * record in the visual editor. The bytes go into a resource file on disk, and the document made on
 * that file finds the record again by type and id. The ids set while the tree is built matter
 * later, because the button is looked up by its id in the tree the editor holds.
 */
#include "QMVisualEditorScene.h"

#include <gtest/gtest.h>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRstrstream.h"
#include "QMEditorScreenSupport.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/ResourceFileBuilder.h"

namespace qmscreen {

namespace {

template <class T>
void Place(int32_t id, const TKRRect& bounds, TKFNodePart* into, const char* title = nullptr)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(bounds, false, false);
    // T needs a SetTitle even where no title is passed, as the call is compiled either way.
    if (title)
        part->SetTitle(TKRDynamicString(title));
    into->AddChild(part.Get());
}

} // namespace

std::vector<uint8_t> LabelButtonContainerRecord()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    Place<TKFStaticTextPart>(11, TKRRect(10, 10, 110, 30), root.Get(), "A label");
    Place<TKFTextButtonPart>(12, TKRRect(50, 40, 150, 64), root.Get(), "Button");
    TKRCountedPtr<TKFNodePart> container;
    TKFNodePart::Create(container);
    container->SetPartID(13);
    container->SetBounds(TKRRect(10, 80, 200, 160), false, false);
    Place<TKFStaticTextPart>(14, TKRRect(5, 5, 120, 25), container.Get(), "Inner label");
    root->AddChild(container.Get());
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, root.Get());
    // The offset after writing serves as the record's length, and the vector copies the bytes
    // because the stream ends with this function.
    const auto* start = reinterpret_cast<const uint8_t*>(out.GetStart());
    return std::vector<uint8_t>(start, start + out.GetOffset());
}

// A failed assertion returns from here at once, so the scene's later pointers stay null.
void OpenVisualEditorScene(KFTestApplication* app, const char* fileName, VisualEditorScene& scene)
{
    ResourceFileBuilder b;
    b.Add(Code("Node"), 128, LabelButtonContainerRecord());
    const std::vector<uint8_t> image = b.Build();
    const std::string path = scene.folder / fileName;
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end())));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    QMDocument::Create(scene.document, file, app);
    ASSERT_TRUE(scene.document);
    TQMWindow* window = scene.document->GetDocumentWindow();
    QMResourceDatabase* node = Find(window, Code("Node"), 128);
    ASSERT_TRUE(node);
    ASSERT_EQ(window->OpenResource(node, QMOpenWithOwnEditor), KRNoErr);
    // The cast gives null when the editor window is of another class, which the next assertion
    // reports.
    scene.editor =
        dynamic_cast<TQMWindowPartEditorInterface*>(node->GetEditor()->GetEditorWindow());
    ASSERT_TRUE(scene.editor);
    scene.root = scene.editor->GetEditedRoot();
    ASSERT_TRUE(scene.root);
    scene.button = scene.root->FindPartByIDPtr(12, nullptr);
    ASSERT_TRUE(scene.button);
}

} // namespace qmscreen
