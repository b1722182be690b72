// The rows of the document window's lists: a type with its count and total size, a
// resource with its state, attributes, size, id and name.
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMWindow.h"
#include "lists/KFListPart.h"
#include "parts/KFSchemeColor.h"

namespace {

// The list's colours: the text on its background, and black on its selection.
constexpr int32_t kRowTextRole = 31;
constexpr int32_t kSelectedRowTextRole = 0;
// One line, centred vertically, the background left as it is.
constexpr uint32_t kRowFlags = 4;
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kAlignRight = 4;

// Below this many bytes a size is shown in bytes.
constexpr uint32_t kBytesLimit = 10240;
constexpr uint32_t kKilobytesLimit = 0x100000;
constexpr uint32_t kMegabytesLimit = 0x40000000;

void DrawText(IKRGraphicContext* context, const TKRRect& rect, const TKRString& text,
              uint32_t alignment, bool emphasised)
{
    if (rect.right <= rect.left)
        return;
    if (!emphasised) {
        context->DrawTextInRect(rect, text, alignment, kRowFlags);
        return;
    }
    TKRSaveFont savedFont(context);
    // The style the context draws in now, resolved: a face of its own detaches a style
    // from the standard one it follows.
    TKRTextStyle current;
    context->GetTextStyle(current);
    TKRString63 name;
    current.GetFontName(name);
    context->SetTextStyle(TKRTextStyle(name, current.GetSize(), QMEmphasisFace));
    context->DrawTextInRect(rect, text, alignment, kRowFlags);
}

// The image at the left edge, centred in the row's height.
void DrawImage(IKRGraphicContext* context, TKRUIImageDisplay& image, const TKRRect& row,
               int32_t left)
{
    TKRRect bounds;
    image.GetImageBounds(bounds);
    if (!image.HasImage()) {
        // A pending image is looked for again at each drawing.
        image.DrawInRect(context, bounds, bounds, nullptr);
        image.GetImageBounds(bounds);
    }
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0)
        return;
    const int32_t top = row.top + (row.bottom - row.top - height) / 2;
    image.Draw(context, TKRRect(left, top, left + width, top + height), nullptr);
}

void SetRowColour(IKRGraphicContext* context, bool selected)
{
    context->SetTextColor(KFSchemeRoleColor(selected ? kSelectedRowTextRole : kRowTextRole));
}

} // namespace

void QMFormatResourceSize(uint32_t size, TKRString& out)
{
    out.SetLength(0);
    TKRDynamicString number;
    int16_t unit = 0;
    if (size < kBytesLimit) {
        number.SetInteger(static_cast<int32_t>(size));
    } else if (size < kKilobytesLimit) {
        number.SetInteger(static_cast<int32_t>(size >> 10));
        unit = 2;
    } else if (size < kMegabytesLimit) {
        number.SetInteger(static_cast<int32_t>(size >> 20));
        unit = 3;
    } else {
        number.SetInteger(static_cast<int32_t>(size >> 30));
        unit = 4;
    }
    out.Append(number);
    if (unit == 0)
        return;
    TKRDynamicString text;
    if (KRGetIndexedStringCurrent(text, QMSizeUnitsID, unit) == KRNoErr)
        out.Append(text);
}

void TQMWindow::DrawTypeRow(const KFListMessageRecord& record)
{
    QMDatabase* type = GetTypeNode(record.cell);
    IKRGraphicContext* context = record.context;
    if (!type || !context)
        return;
    TKRSaveColors savedColors(context);
    SetRowColour(context, record.argument.selected != 0);
    const TKRRect& row = record.cellRect;

    TKRDynamicString code;
    code.SetNumberOrCode(type->GetKey(), true);
    const bool ownEditor = QMFindEditorCreator(type->GetKey()) != QMGetDefaultEditorCreator();
    DrawText(
        context,
        TKRRect(row.left + QMTypeRowTextLeft, row.top, row.left + QMTypeRowCountLeft, row.bottom),
        code, kAlignLeft, ownEditor);

    TKRDynamicString count;
    count.SetInteger(static_cast<int32_t>(type->GetChildCount()));
    DrawText(context, TKRRect(row.left + QMTypeRowCountLeft, row.top, row.right, row.bottom), count,
             kAlignLeft, false);

    uint32_t total = 0;
    for (uint32_t i = 0; i < type->GetChildCount(); ++i)
        total += static_cast<QMResourceDatabase*>(type->GetChild(i))->GetSize();
    TKRDynamicString size;
    QMFormatResourceSize(total, size);
    DrawText(context, TKRRect(row.left, row.top, row.right - QMRowSizeRightInset, row.bottom), size,
             kAlignRight, false);
}

void TQMWindow::DrawResourceRow(const KFListMessageRecord& record)
{
    QMResourceDatabase* node = GetShownResource(record.cell);
    IKRGraphicContext* context = record.context;
    if (!node || !context)
        return;
    TKRSaveColors savedColors(context);
    SetRowColour(context, record.argument.selected != 0);
    const TKRRect& row = record.cellRect;

    // 14042 open with unsaved changes, 14041 open without, 14040 bytes held unopened.
    QMEditor* editor = node->GetEditor();
    if (editor && editor->GetChangeCount() > 0)
        DrawImage(context, fStatusImages[0], row, row.left);
    else if (editor)
        DrawImage(context, fStatusImages[2], row, row.left);
    else if (node->IsModified(0))
        DrawImage(context, fStatusImages[1], row, row.left);

    for (int32_t i = 0; i < 5; ++i)
        if ((node->GetAttributes() & QMAttributeColumns[i].bit) && fAttributeImages[i])
            DrawImage(context, *fAttributeImages[i], row, row.left + QMAttributeColumns[i].offset);

    TKRDynamicString size;
    QMFormatResourceSize(node->GetSize(), size);
    DrawText(context, TKRRect(row.left, row.top, row.right - QMRowSizeRightInset, row.bottom), size,
             kAlignRight, false);

    TKRDynamicString id;
    id.SetInteger(node->GetID());
    DrawText(context,
             TKRRect(row.left + QMResourceRowStatusWidth, row.top, row.left + QMResourceRowIDRight,
                     row.bottom),
             id, kAlignRight, true);

    if (const TKRDynamicString* name = node->GetName())
        DrawText(context,
                 TKRRect(row.left + QMResourceRowNameLeft, row.top, row.right - QMRowSizeRightInset,
                         row.bottom),
                 *name, kAlignLeft, false);
}
