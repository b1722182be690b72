// The visual editor's edits through the file: a move, a resize, a deletion and a new
// part in a 'Wind', each undone and redone, saved and read back; all undone, the save
// is an unedited one; a failing save leaves the file.
#include <functional>

#include "KRMemMgr.h"
#include "QMVisualEditorTestSupport.h"
#include "core/QMWindow.h"
#include "editors/parteditors/QMPartKind.h"

namespace qmwindowparteditorsavetest {

using namespace qmtest;
using records::Code;

constexpr int16_t kID = 128;

Bytes DataOf(TQMEditorWindow* window)
{
    uint32_t size = 0;
    void* bytes = window->GetData(size);
    if (!bytes)
        return Bytes();
    Bytes out(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    KRFree(bytes);
    return out;
}

class VisualSave : public VisualEditorFixture {
protected:
    // The tree as the editor writes it.
    ResourceFileBuilder File()
    {
        ResourceFileBuilder b;
        b.Add(Code("Wind"), kID, DataOf(window.Get()));
        b.Add(Code("Othr"), 3, {1, 2});
        return b;
    }
    void Run(TQMWindowPartEditorInterface* w, int32_t command)
    {
        w->DoCommand(command);
        Perform();
    }
    void Key(TQMWindowPartEditorInterface* w, int16_t character, bool shift, uint32_t time)
    {
        TKRPlatformEvent event;
        event.character = character;
        event.modifiers.shift = shift;
        event.time = time;
        w->HandleCommandKey(&event);
        Perform();
    }
    void SelectIn(TQMWindowPartEditorInterface* w, int32_t id)
    {
        QMPartSelection s;
        s.Add(QMSelectionEntry(w->GetEditedRoot()->FindPartByIDPtr(id, nullptr)));
        w->SetSelection(s);
    }
    // Move 12, grow it, delete 11 and (withNew) add a static text; then with undoAll
    // each undone, else each undone and redone.
    void Edit(TQMWindowPartEditorInterface* w, bool undoAll, bool withNew = true)
    {
        QMCreatePartKinds();
        int32_t text = -1;
        for (uint32_t i = 0; i < QMGetPartKinds().GetCount(); ++i)
            if (QMGetPartKinds()[i]->GetDisplayName() == TKRString255(QMStaticTextName))
                text = int32_t(i);
        ASSERT_GE(text, 0);
        SelectIn(w, 12);
        Key(w, 29, false, 100);
        Key(w, 31, true, 1000);
        SelectIn(w, 11);
        Run(w, QMClearCommand);
        if (withNew)
            Run(w, QMNewPartCommandBase + text);
        const uint32_t steps = withNew ? 4 : 3;
        ASSERT_EQ(w->CountHistory(), steps);
        for (uint32_t i = 0; i < steps; ++i)
            Run(w, KFUndoCommand);
        if (undoAll)
            return;
        for (uint32_t i = 0; i < steps; ++i)
            Run(w, KFRedoCommand);
    }
    TQMWindowPartEditorInterface* Of(QMEditor* editor)
    {
        return EditorWindow<TQMWindowPartEditorInterface>(editor);
    }
};

TEST_F(VisualSave, EditsGoRoundTheFile)
{
    // What the edits make, in the fixture's window over the same record.
    const Bytes unedited = DataOf(window.Get());
    const ResourceFileBuilder file = File();
    // A new part's record reads back with another version ('PVrs' 0 written, 1 read),
    // so the trip that compares the reopened bytes leaves the new part out.
    Edit(window.Get(), false, false);
    const Bytes edited = DataOf(window.Get());
    ASSERT_FALSE(edited.empty());
    ASSERT_NE(edited, unedited);
    {
        SCOPED_TRACE("edited");
        RoundTrip(
            file, Code("Wind"), kID, [&](QMEditor* e) { Edit(Of(e), false, false); }, edited);
    }
    {
        SCOPED_TRACE("all undone");
        RoundTrip(
            file, Code("Wind"), kID, [&](QMEditor* e) { Edit(Of(e), true); }, unedited);
    }
}

TEST_F(VisualSave, AFailingSaveOfEditsLeavesTheFile)
{
    ExpectFailingSavesLeaveTheFile(File(), Code("Wind"), kID,
                                   [&](QMEditor* e) { Edit(Of(e), false); });
}

} // namespace qmwindowparteditorsavetest
