/*
 * Builds the list of steps that a script runs against the sample document: open three editors,
 * change a string, a menu title and a label's place, undo and redo the move, save, quit. The
 * lookup helpers find windows, parts and rows afresh on every call and answer null or -1 when
 * something is not there, so that a check can simply fail and be tried again. Other helpers turn a
 * part or list cell into a screen point to click. Each step starts from the state the one before
 * it left, so their order matters.
 */
#include "WalkSteps.h"

#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <algorithm>
#include <cstdio>

#include "KRDynamicString.h"
#include "controls/KFEditTextPart.h"
#include "core/QMDatabase.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMWindow.h"
#include "editors/menus/QMMenuEditor.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "editors/strings/QMStringEditor.h"
#include "editors/support/QMPartEditorWindow.h"
#include "editors/support/QMPartPalette.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "lists/KFListPart.h"
#include "parts/KFLayerPart.h"
#include "support/QMSampleFile.h"
#include "windows/KFDesktopWindow.h"

namespace {

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

std::string TypeText(uint32_t type)
{
    // Highest byte first, so 0x57696E64 reads "Wind".
    return std::string{char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

// The document window of the sample, wherever the desktop keeps it.
TQMWindow* DocumentWindow()
{
    // A missing desktop ends the loop before its first turn. Layers are searched in index order
    // and the first window of the right class wins, so the walk counts on one open document.
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    for (int32_t layer = 0; desktop && layer < KFLayerCount; ++layer) {
        TKFLayerPart* windows = desktop->GetLayer(layer);
        if (!windows)
            continue;
        TKRCountedPtrArray<TKFLeafPart>& children = windows->GetChildren();
        for (uint32_t i = 0; i < children.GetCount(); ++i)
            if (auto* window = dynamic_cast<TQMWindow*>(children[i]))
                return window;
    }
    return nullptr;
}

int32_t TypeRow(TQMWindow* window, uint32_t type)
{
    // The rows end where GetTypeNode gives null, so no count is needed. With rows CMNU, PICT, STR#
    // and Wind, STR# gives 2 and an unlisted type gives -1.
    for (int32_t row = 0; QMDatabase* node = window->GetTypeNode(row); ++row)
        if (node->GetKey() == type)
            return row;
    return -1;
}

QMResourceDatabase* Resource(uint32_t type, int16_t id)
{
    TQMWindow* window = DocumentWindow();
    if (!window)
        return nullptr;
    QMDatabase* typeNode = window->GetTypeNode(TypeRow(window, type));
    for (uint32_t i = 0; typeNode && i < typeNode->GetChildCount(); ++i) {
        auto* node = static_cast<QMResourceDatabase*>(typeNode->GetChild(i));
        if (node->GetID() == id)
            return node;
    }
    return nullptr;
}

// Null stands for every way the editor can be absent: no such resource, no editor for it, a window
// of another class, or one not yet shown. Checks can thus ask from the first tick on, before the
// window has come up.
template <class T> T* EditorWindow(uint32_t type, int16_t id)
{
    QMResourceDatabase* node = Resource(type, id);
    QMEditor* editor = node ? node->GetEditor() : nullptr;
    auto* window = editor ? dynamic_cast<T*>(editor->GetEditorWindow()) : nullptr;
    return window && window->IsShown() ? window : nullptr;
}

// The part's screen rectangle where its ancestors show it: a part may reach past its
// window, which clips it.
TKRRect Visible(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    // Each ancestor narrows the rectangle: a part from 0 to 200 in a window from 50 to 150 leaves
    // 50 to 150. A part wholly outside gives a reversed rectangle, such as left 200 and right 150,
    // so callers that need room on the screen test for right greater than left.
    for (TKFLeafPart* up = part->GetParentLeafPtr(); up; up = up->GetParentLeafPtr()) {
        TKRRect a;
        up->GetLocalBounds(a);
        up->LocalToScreenRect(a);
        r = TKRRect(std::max(r.left, a.left), std::max(r.top, a.top), std::min(r.right, a.right),
                    std::min(r.bottom, a.bottom));
    }
    return r;
}

TKRPoint Centre(TKFLeafPart* part)
{
    const TKRRect r = Visible(part);
    return TKRPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TKRPoint CellCentre(TKFListPart* list, int32_t cell)
{
    TKRRect r;
    list->GetCellRect(cell, r);
    list->LocalToScreenRect(r);
    // Only the horizontal range is cut to the list's visible part: a cell from 0 to 400 in a list
    // shown from 0 to 120 is clicked at 60. The vertical middle is the cell's own, so the row must
    // already be scrolled into view.
    const TKRRect shown = Visible(list);
    return TKRPoint((std::max(r.left, shown.left) + std::min(r.right, shown.right)) / 2,
                    (r.top + r.bottom) / 2);
}

// Inside the field, right of its text: the caret lands after the last character.
TKRPoint RightEnd(TKFLeafPart* field)
{
    const TKRRect r = Visible(field);
    return TKRPoint(r.right - 4, (r.top + r.bottom) / 2);
}

// A null part never counts as focused, even when nothing has the focus.
bool Focused(TKFLeafPart* part) { return part && KFGetFirstResponderPtr() == part->AsResponder(); }

// What has the focus instead, for a failure's text.
std::string FocusText()
{
    auto* part = dynamic_cast<TKFLeafPart*>(KFGetFirstResponderPtr());
    if (!part)
        return KFGetFirstResponderPtr() ? "something other than a part" : "nothing";
    return std::string(part->GetClassName()) + " " + std::to_string(part->GetPartID());
}

// Always false, so that a check can set its reason and return in one statement; the script reports
// the last reason if time runs out.
bool Fails(std::string& why, const std::string& what)
{
    why = what;
    return false;
}

// Clicks the type's row in the document window, then its one resource's row, then
// Return: the stages that open a resource's editor.
std::vector<WalkStage> OpenByReturn(uint32_t type, int16_t id,
                                    std::function<bool(std::string&)> opened)
{
    const std::string name = "'" + TypeText(type) + "'";
    return {
        {[type](TWalkInput& in) {
             // Row and window are looked up when the stage runs, not when the list is built, since
             // no document need be open at that time.
             TQMWindow* window = DocumentWindow();
             in.Click(CellCentre(window->GetTypeList(), TypeRow(window, type)));
         },
         [type, name](std::string& why) {
             TQMWindow* window = DocumentWindow();
             if (!window || window->GetShownType() != TypeRow(window, type))
                 return Fails(why, "the document window does not show the " + name + " row");
             return true;
         }},
        {[](TWalkInput& in) { in.Click(CellCentre(DocumentWindow()->GetResourceList(), 0)); },
         [type, id, name](std::string& why) {
             TQMWindow* window = DocumentWindow();
             const std::vector<QMResourceDatabase*> selected = window->SelectedResources();
             // The next stage only types Return, so the list needs the focus as well as the
             // selection, and the selection must be exactly this resource. The click went to row
             // 0, which fits types with a single resource.
             if (!window->IsResourceListFocused() || selected.size() != 1 ||
                 selected[0] != Resource(type, id))
                 return Fails(why, "the " + name + " resource row is not selected");
             return true;
         }},
        {[](TWalkInput& in) { in.Character('\r'); }, std::move(opened)},
    };
}

// Backspaces over the old text, then the new text.
void TypeOver(TWalkInput& in, size_t oldLength, const std::string& text)
{
    // Backspaces work from the caret, so it must stand after the last character, where a click at
    // RightEnd puts it. For "Open" the length is 4; too few would leave old letters in front of
    // the new text.
    in.Type(std::string(oldLength, '\b'));
    in.Type(text);
}

TKFLeafPart* EditedPart(int32_t id)
{
    auto* editor = EditorWindow<TQMWindowPartEditorInterface>(FourCC("Wind"), qmsample::kWindowID);
    TKFLeafPart* root = editor ? editor->GetEditedRoot() : nullptr;
    return root ? root->FindPartByIDPtr(id, nullptr) : nullptr;
}

// The first label where it should be (its parent's coordinates) and selected.
bool LabelAt(int32_t x, std::string& why)
{
    auto* editor = EditorWindow<TQMWindowPartEditorInterface>(FourCC("Wind"), qmsample::kWindowID);
    TKFLeafPart* label = EditedPart(qmsample::kLabelPartID);
    if (!editor || !label)
        return Fails(why, "the visual editor lost the first label");
    TKRPoint at;
    label->GetPosition(at);
    // Both coordinates are compared exactly: x with the caller's value, y with the sample's, as
    // the walk moves the label only sideways.
    if (at.x != x || at.y != qmsample::SampleParts()[0].y)
        return Fails(why, "the first label stands at " + std::to_string(at.x) + "," +
                              std::to_string(at.y) + ", not at " + std::to_string(x) + "," +
                              std::to_string(qmsample::SampleParts()[0].y));
    if (!editor->GetSelection().Contains(label) || editor->GetSelection().GetCount() != 1)
        return Fails(why, "the first label is not the one selected part");
    return true;
}

uint64_t LastWrite(const std::string& file)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // 0 stands for a file whose attributes cannot be read. Otherwise the two 32-bit halves join
    // into one number, which is only compared for a change.
    if (!GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

std::string RectText(const TKRRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Open, the property drawer stands wholly on the screen, at least its open depth wide,
// with its panel shown above its buttons.
bool PropertyDrawerOnScreen(std::string& why)
{
    TQMPartEditorWindow* drawer = QMShownPropertyDrawer();
    if (!drawer)
        return Fails(why, "the property drawer is not open");
    TKRRect whole;
    drawer->GetLocalBounds(whole);
    drawer->LocalToScreenRect(whole);
    const TKRRect shown = Visible(drawer);
    // Visible cuts by the ancestors, so an uncut rectangle lies inside all of them; the screen's
    // left and right edges are then tested apart from that.
    if (!(shown == whole) || whole.left < 0 || whole.right > GetSystemMetrics(SM_CXSCREEN))
        return Fails(why, "the property drawer stands at " + RectText(whole) + ", of which only " +
                              RectText(shown) + " is on the screen");
    if (whole.right - whole.left < drawer->GetOpenDepth())
        return Fails(why, "the property drawer is " + std::to_string(whole.right - whole.left) +
                              " wide, less than its open depth");
    TKFLeafPart* place = drawer->FindPartByIDPtr(int32_t(QMPartEditorInterfaceID), nullptr);
    TKFLeafPart* apply = drawer->FindPartByIDPtr(int32_t(QMPartEditorApplyID), nullptr);
    if (!drawer->GetPlugin() || !place || !apply)
        return Fails(why, "the property drawer shows no panel");
    // The panel may exist and still be clipped to nothing, so its visible rectangle is measured.
    // The button is compared with the bottom of the panel's place, not of the panel, and must end
    // within the drawer.
    const TKRRect panel = Visible(drawer->GetPlugin()), button = Visible(apply);
    if (panel.right <= panel.left || panel.bottom <= panel.top)
        return Fails(why, "the property drawer's panel takes no room on the screen");
    if (button.top < Visible(place).bottom || button.bottom > whole.bottom)
        return Fails(why, "the property drawer's apply button at " + RectText(button) +
                              " is not below its panel's place");
    return true;
}

} // namespace

bool PartPaletteDocked(std::string& why)
{
    TQMPartPalette* palette = g_QMPartPalette.Get();
    if (!palette || !palette->IsShown())
        return Fails(why, "the part palette is not open");
    if (!palette->IsDocked())
        return Fails(why, "the part palette is not docked at the desktop's side");
    const TKRRect shown = Visible(palette);
    if (shown.right - shown.left <= 0 || shown.bottom - shown.top <= 0)
        return Fails(why, "the part palette is open but takes no room on the screen");
    // The editors' cascade starts at fixed points of the screen, so the palette docked at
    // the left may cover the first column of editors: only its place is checked.
    return true;
}

std::vector<WalkStep> QuillmarkWalkSteps(const WalkOptions& options)
{
    const uint32_t strType = FourCC("STR#"), menuType = FourCC("CMNU"), windType = FourCC("Wind");
    std::vector<WalkStep> steps;

    // No input: the stage waits for the program to open the sample. Later stages use the window
    // and its type list without a null test, so this step has to pass first.
    steps.push_back({"resource-list",
                     {{nullptr,
                       [](std::string& why) {
                           TQMWindow* window = DocumentWindow();
                           if (!window || !window->IsShown())
                               return Fails(why, "no document window is shown");
                           std::string types;
                           // The names are joined with single spaces and none in front, giving
                           // "CMNU PICT STR# Wind". The cell count is tested too, so both the
                           // nodes and the list on the screen must have four rows.
                           for (int32_t row = 0; QMDatabase* node = window->GetTypeNode(row); ++row)
                               types += (row ? " " : "") + TypeText(node->GetKey());
                           if (window->GetTypeList()->GetCellCount() != 4 ||
                               types != "CMNU PICT STR# Wind")
                               return Fails(why, "the document window lists \"" + types + "\"");
                           return true;
                       }}},
                     // The program's start: a minute or more under the processor emulator.
                     180000});

    steps.push_back(
        {"string-editor", OpenByReturn(strType, qmsample::kStringsID, [](std::string& why) {
             auto* strings = EditorWindow<TQMStringWindow>(FourCC("STR#"), qmsample::kStringsID);
             if (!strings)
                 return Fails(why, "no string-list editor is shown");
             // Three rows and an entry for the last one, index 2, must exist before the next step
             // clicks in row 1.
             if (strings->CountStrings() != 3 || !strings->GetRowEntry(2))
                 return Fails(why, "the string-list editor shows " +
                                       std::to_string(strings->CountStrings()) + " rows");
             return true;
         })});

    steps.push_back(
        {"string-typed",
         {{[](TWalkInput& in) {
               auto* strings = EditorWindow<TQMStringWindow>(FourCC("STR#"), qmsample::kStringsID);
               in.Click(RightEnd(strings->GetRowEntry(1)));
           },
           [](std::string& why) {
               auto* strings = EditorWindow<TQMStringWindow>(FourCC("STR#"), qmsample::kStringsID);
               if (!strings || !Focused(strings->GetRowEntry(1))) {
                   // Gathers facts for the failure text: which rows have the focus, for example "
                   // row0", and the point to click, worked out again from the row's present place.
                   std::string rows;
                   for (int32_t i = 0; strings && i < 3; ++i)
                       rows += Focused(strings->GetRowEntry(i)) ? " row" + std::to_string(i) : "";
                   if (strings) {
                       TKRPoint p = RightEnd(strings->GetRowEntry(1));
                       rows += " clicked " + std::to_string(p.x) + "," + std::to_string(p.y);
                   }
                   return Fails(why, "the second row's text does not have the focus (" +
                                         FocusText() + " has" + rows + ")");
               }
               return true;
           }},
          {[](TWalkInput& in) {
               // The old length comes from the sample, so the whole second string is deleted
               // before the new one is typed; the Tab follows to leave the row.
               TypeOver(in, qmsample::SampleStrings()[1].size(), kNewSecondString);
               in.Character('\t');
           },
           [](std::string& why) {
               auto* strings = EditorWindow<TQMStringWindow>(FourCC("STR#"), qmsample::kStringsID);
               if (!strings || strings->CountStrings() != 3)
                   return Fails(why, "the string list no longer has three rows");
               const std::string second = Text(strings->GetString(1));
               if (second != kNewSecondString)
                   return Fails(why, "the second string reads \"" + second + "\"");
               // The neighbours are compared as well, since keys that landed in the wrong row
               // would change them.
               if (Text(strings->GetString(0)) != qmsample::SampleStrings()[0] ||
                   Text(strings->GetString(2)) != qmsample::SampleStrings()[2])
                   return Fails(why, "the first or the third string changed");
               return true;
           }}}});

    steps.push_back({"menu-editor", OpenByReturn(menuType, qmsample::kMenuID, [](std::string& why) {
                         auto* menu =
                             EditorWindow<TQMMenuWindow>(FourCC("CMNU"), qmsample::kMenuID);
                         if (!menu)
                             return Fails(why, "no menu editor is shown");
                         // The sample's menu has four items, and later checks address them by
                         // position from 0: New at 0, Open at 1, Quit at 3.
                         if (menu->CountItems() != 4)
                             return Fails(why, "the menu editor shows " +
                                                   std::to_string(menu->CountItems()) + " items");
                         return true;
                     })});

    // This lambda and the next are copied into the stages and keep no pointer, so each call finds
    // the editor that is open then.
    auto itemTitle = []() -> TKFLeafPart* {
        auto* menu = EditorWindow<TQMMenuWindow>(FourCC("CMNU"), qmsample::kMenuID);
        return menu ? menu->FindPartByIDPtr(int32_t(QMItemTitleID), nullptr) : nullptr;
    };
    auto itemText = [](int32_t position) {
        auto* menu = EditorWindow<TQMMenuWindow>(FourCC("CMNU"), qmsample::kMenuID);
        TKRDynamicString text;
        if (QMMenuItem* item = menu ? menu->GetItem(position) : nullptr)
            item->GetText(text);
        return Text(text);
    };
    steps.push_back(
        {"menu-item-typed",
         {{[](TWalkInput& in) {
               auto* menu = EditorWindow<TQMMenuWindow>(FourCC("CMNU"), qmsample::kMenuID);
               in.Click(CellCentre(menu->GetList(), 1));
           },
           [itemTitle](std::string& why) {
               auto* menu = EditorWindow<TQMMenuWindow>(FourCC("CMNU"), qmsample::kMenuID);
               auto* field = dynamic_cast<TKFEditTextPart*>(itemTitle());
               if (!menu || menu->SelectedRow() != 1 || !field)
                   return Fails(why, "the \"Open\" item is not selected");
               TKRDynamicString shown;
               // The field must already show the old title, or the four backspaces of the last
               // stage would delete something else.
               field->GetValueAsString(shown);
               if (Text(shown) != "Open")
                   return Fails(why, "the item's title field shows \"" + Text(shown) + "\"");
               return true;
           }},
          {[itemTitle](TWalkInput& in) { in.Click(RightEnd(itemTitle())); },
           [itemTitle](std::string& why) {
               if (!Focused(itemTitle()))
                   return Fails(why, "the item's title field does not have the focus (" +
                                         FocusText() + " has)");
               return true;
           }},
          // The field hands its text to the item when it is left.
          {[](TWalkInput& in) {
               TypeOver(in, 4, kNewOpenTitle);
               in.Character('\t');
           },
           [itemText](std::string& why) {
               auto* menu = EditorWindow<TQMMenuWindow>(FourCC("CMNU"), qmsample::kMenuID);
               if (!menu || menu->CountItems() != 4 || menu->SelectedRow() != 1)
                   return Fails(why, "the menu no longer has four items with the second selected");
               const std::string open = itemText(1);
               if (open != kNewOpenTitle)
                   return Fails(why, "the second item reads \"" + open + "\"");
               if (itemText(0) != "New" || itemText(3) != "Quit")
                   return Fails(why, "another item changed");
               return true;
           }}}});

    steps.push_back(
        {"visual-editor", OpenByReturn(windType, qmsample::kWindowID, [](std::string& why) {
             auto* editor =
                 EditorWindow<TQMWindowPartEditorInterface>(FourCC("Wind"), qmsample::kWindowID);
             if (!editor)
                 return Fails(why, "no visual editor is shown");
             TKFLeafPart* root = editor->GetEditedRoot();
             TKRPoint at;
             if (root)
                 root->GetPosition(at);
             if (!root || at.x != 10 || at.y != 10)
                 return Fails(why, "the edited window does not stand at (10, 10)");
             // The drag, undo and redo steps find the label by its ID; here every sample part must
             // be found the same way before any is touched.
             for (const qmsample::SamplePart& part : qmsample::SampleParts())
                 if (!root->FindPartByIDPtr(part.id, nullptr))
                     return Fails(why, "the edited window has no part " + std::to_string(part.id));
             if (!PropertyDrawerOnScreen(why))
                 return false;
             // Two rectangles overlap when each begins before the other ends, on both axes. The
             // tests are strict, so a drawer whose left edge is 400 beside an editor that ends at
             // 400 passes.
             const TKRRect shown = Visible(QMShownPropertyDrawer()), edited = Visible(editor);
             if (shown.left < edited.right && edited.left < shown.right &&
                 shown.top < edited.bottom && edited.top < shown.bottom)
                 return Fails(why, "the property drawer covers the visual editor");
             return PartPaletteDocked(why);
         })});

    steps.push_back({"label-dragged",
                     {{[](TWalkInput& in) {
                           // The start is taken from the label's visible middle when the stage
                           // runs; y is the same at both ends, which LabelAt relies on.
                           const TKRPoint from = Centre(EditedPart(qmsample::kLabelPartID));
                           in.Drag(from, TKRPoint(from.x + kLabelDrag, from.y));
                       },
                       [](std::string& why) {
                           return LabelAt(qmsample::SampleParts()[0].x + kLabelDrag, why);
                       }}}});
    // Undo must bring back the sample's x and leave the label selected, and redo must then reach
    // the dragged x again. Save follows redo, so the label is in its moved place when the file is
    // written.
    steps.push_back(
        {"undo",
         {{[](TWalkInput& in) { in.ControlKey('Z'); },
           [](std::string& why) { return LabelAt(qmsample::SampleParts()[0].x, why); }}}});
    steps.push_back({"redo",
                     {{[](TWalkInput& in) { in.ControlKey('Y'); },
                       [](std::string& why) {
                           return LabelAt(qmsample::SampleParts()[0].x + kLabelDrag, why);
                       }}}});

    const std::string file = options.file;
    // Read while the list is built, before any of its steps has run, and copied into the check: a
    // write shows as a stamp different from this one.
    const uint64_t before = LastWrite(file);
    steps.push_back({"save",
                     {{[](TWalkInput& in) { in.ControlKey('S'); },
                       [file, before](std::string& why) {
                           if (LastWrite(file) == before)
                               return Fails(why, "the file was not written");
                           TQMWindow* window = DocumentWindow();
                           if (!window || window->IsModified(2))
                               return Fails(why, "the document still has unsaved changes");
                           return true;
                       }}}});

    // Its result is the program's end, which the walk's caller checks.
    steps.push_back({"quit",
                     {{[](TWalkInput& in) { in.ControlKey('Q'); },
                       [](std::string& why) { return Fails(why, "the program did not end"); }}}});

    // Steps count from 1, so 3 picks steps[2], the typed string; 0 or a number past the end
    // changes nothing.
    if (options.impossibleStep >= 1 && options.impossibleStep <= steps.size()) {
        WalkStep& step = steps[options.impossibleStep - 1];
        // Only the last stage's check is replaced, so the step still posts its input and its
        // earlier stages must pass. The new check cannot hold, and the script fails the step when
        // its time is over.
        step.stages.back().reached = [](std::string& why) {
            return Fails(why, "the walk's own test: this check cannot hold");
        };
        step.timeoutMs = 5000;
    }
    return steps;
}
