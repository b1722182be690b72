// The body-part editor: a 'Body' resource, the token block of one scalable image (four
// image display records, two offset points and its slices), shown as a numbered list
// of slices named by their functions and as frames over the image. The selected slice's
// rectangle, constraint bytes and function flags are edited in controls; slices are
// added, deleted and reordered; the image records are edited through a selector. Only
// the slice drags over the image are undoable.
#pragma once

#include <cstdint>

#include "KRRect.h"
#include "KRUIImageDisplay.h"
#include "core/QMDatabase.h"
#include "core/QMEditor.h"
#include "editors/forms/QMRecordListWindow.h"

class TKFLeafPart;
class TQMBodyPartImageDisplay;

// Where the editor's errors are raised from, and the lines they name.
constexpr const char* QMBodyPartEditorSourcePath = "quillmark/editors/QMBodyPartEditor";
enum : int32_t {
    // A control the window's tree lacks: no line.
    QMBodyPartEditorLineNoControl = 0,
    QMBodyPartEditorLineNoSlice = 349,
    QMBodyPartEditorLineNoSelectedRecord = 486,
    QMBodyPartEditorLineNoEditedRecord = 543,
    QMBodyPartEditorLineNoSelectedIndex = 586,
    QMBodyPartEditorLineNoRectRecord = 593,
    QMBodyPartEditorLineNoRectSlice = 599,
};

constexpr int16_t QMBodyPartWindowID = 12003;
constexpr int16_t QMBodyFunctionNamesID = 13003;
constexpr uint32_t QMBodyKind = 0x426F6479; // 'Body'
// Every edit of the window.
constexpr int32_t QMBodyEditChange = 23226;

// The function flags with a check box: bits 0 to 9.
constexpr uint16_t QMBodyFunctionMask = 0x03FF;
struct QMBodyFunction {
    uint16_t bit;
    uint32_t box;
    int32_t nameIndex;
};
// The boxes of bits 0 to 9 in bit order.
extern const QMBodyFunction QMBodyFunctions[10];
constexpr uint32_t QMBodyNoFunctionBox = 0x46634E6E; // 'FcNn'
constexpr int32_t QMBodyNoFunctionName = 1;

// The slice's display name: string 1 of 'STR#' 13003 for no flags, else the names of
// bits 0 to 9 joined by " & ".
void QMBodySliceName(uint16_t flags, TKRString& out);

// The record of one slice in the window.
class QMBodySliceNode : public QMDatabase {
public:
    QMBodySliceNode();
    QMBodySliceNode(const TKRString& name, const TKRRect& placement, const TKRRect& rect,
                    const uint8_t (&constraints)[4], uint16_t flags);

    TKRRect placement;
    TKRRect rect;
    // left, top, right, bottom
    uint8_t constraints[4];
    uint16_t flags;
};

class QMBodyPartEditor : public QMEditor {
public:
    QMBodyPartEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMBodyPartEditor() override;

    // 'Wind' 12003 of the program's resources with the window's own class switched on,
    // titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

class TQMBodyPartWindow : public TQMRecordListWindow {
public:
    static const char kClassName[];

    TQMBodyPartWindow();
    ~TQMBodyPartWindow() override;
    static void Create(TKRCountedPtr<TQMBodyPartWindow>& out);
    const char* GetClassName() override;

    // ---- the editor window's
    // The records, the list and the display from the resource's scalable image; a
    // malformed block raises as the token reader does.
    void LoadData(const void* bytes, uint32_t size) override;
    // The scalable image of the records written; null when the stream failed.
    void* GetData(uint32_t& size) override;

    // ---- the record list's
    // The controls are read as they change: nothing is left to apply.
    bool ApplyControls(QMDatabase* record) override;
    QMDatabase* CreateRecord(QMDatabase* model) override;
    // Each keeps the display's slices in step; the drags' indexes no longer hold.
    void InsertRecord(QMDatabase* record, int32_t index) override;
    void RemoveRecord(int32_t index) override;

    // ---- the window
    // The record list's, then every control found (a missing one raises).
    void ReadSubParts(TKRiostream& stream) override;
    using TQMRecordListWindow::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    // ---- the slice and image controls
    void ShowSlice(QMBodySliceNode* record);
    void ReadSlice(QMBodySliceNode* record);
    void ShowImageRecord(int32_t position, bool notify);
    void ReadImageControls();
    // The four offset fields: left and top of the top left offset, then right and bottom
    // of the bottom right one.
    void ShowOffsets();
    void ReadOffsets();

    QMBodySliceNode* GetSlice(int32_t row);
    TQMBodyPartImageDisplay* GetDisplay() const { return fDisplay.Get(); }
    TKRUIImageDisplay& GetImageRecord(int32_t position) { return fImages[position]; }
    const TKRPoint& GetTopLeftOffset() const { return fTopLeft; }
    const TKRPoint& GetBottomRightOffset() const { return fBottomRight; }
    TKFLeafPart* GetControl(uint32_t id);

private:
    int32_t IntegerOf(TKFLeafPart* part);
    void ShowInteger(TKFLeafPart* part, int32_t value, bool notify);
    bool IsChecked(TKFLeafPart* part);
    void ShowChecked(TKFLeafPart* part, bool checked);
    // The list's selected row with its record; null for none, line raised for a row
    // without one.
    QMBodySliceNode* SelectedSlice(int32_t line);

    TKRPoint fTopLeft;
    TKRPoint fBottomRight;
    TKRUIImageDisplay fImages[4];
    TKRCountedPtr<TKFLeafPart> fImageSelector;
    TKRCountedPtr<TKFLeafPart> fImageID;
    TKRCountedPtr<TKFLeafPart> fImageTransparency;
    TKRCountedPtr<TKFLeafPart> fImageChop;
    TKRCountedPtr<TKFLeafPart> fHitImageID;
    TKRCountedPtr<TQMBodyPartImageDisplay> fDisplay;
    TKRCountedPtr<TKFLeafPart> fOffsets[4];
    // top, left, bottom, right
    TKRCountedPtr<TKFLeafPart> fSliceRect[4];
    // top, left, bottom, right
    TKRCountedPtr<TKFLeafPart> fConstraints[4];
    TKRCountedPtr<TKFLeafPart> fNoFunction;
    TKRCountedPtr<TKFLeafPart> fFunctions[10];
    uint8_t fShowing;
};
