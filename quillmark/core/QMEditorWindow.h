// The window of every resource editor: a document windoid that shows one resource's
// bytes and gives the edited bytes back. Each editor's window class supplies both.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "windows/KFWindoidPart.h"

class TKFNodePart;
class TKRString;

class TQMEditorWindow : public TKFWindoidPart {
public:
    TQMEditorWindow();
    // Named at once (its title bar shows the name).
    explicit TQMEditorWindow(const TKRString& name);
    ~TQMEditorWindow() override;

    // ---- added operations, after the windoid's
    // Shows the resource's bytes.
    virtual void LoadData(const void* bytes, uint32_t size) = 0;
    using TKFWindoidPart::BringToFront;
    // Shown and brought to the front of its layer; false leaves it where it is.
    virtual void BringToFront(bool flag);
    // New bytes of the edited resource, which the caller frees (KRFree), and their
    // size: null only when they could not be made, an empty resource a block of size 0
    // (QMNewBytes).
    virtual void* GetData(uint32_t& size) = 0;

protected:
    // ---- what the windows that edit a list of rows share
    // The window's list of rows, a node part found by its ID, and its Delete button,
    // disabled until a row is added; either missing raises KRErrBadParameter at the
    // caller's source and lines.
    TKFNodePart* FindRowList(uint32_t listID, uint32_t deleteID, const char* sourcePath,
                             int32_t listLine, int32_t deleteLine);
    // The part of the ID enabled or disabled, when the window holds one.
    void EnablePartWithID(uint32_t id, bool enabled);
    // The list's row at the position, or null.
    static TKFNodePart* RowAt(TKFNodePart* list, int32_t position);
    // The program's 'Node' of the id as a row of class Row, with the part ID given, as
    // wide as the list's holder and as tall as it was loaded (its height the answer); a
    // tree of another class is closed and KRErrBadParameter raised at the caller's source
    // and line.
    template <class Row>
    static int32_t LoadRow(int16_t id, int32_t partID, TKFNodePart* list, const char* sourcePath,
                           int32_t line, TKRCountedPtr<TKFLeafPart>& row)
    {
        QMLoadProgramPart(TKRDynamicString(Row::kClassName), KFCode("Node"), id, row);
        if (!dynamic_cast<Row*>(row.Get())) {
            if (row)
                row->AsPart()->Close();
            KRThrow(KRErrBadParameter, sourcePath, line);
        }
        row->SetPartID(partID);
        return FitRowToList(row, list);
    }
    // The row taken out of its list and closed.
    static void CloseRow(TKFNodePart* list, TKFLeafPart* row);

private:
    static int32_t FitRowToList(TKFLeafPart* row, TKFNodePart* list);
};
