// A row of the menu window's item list: the selection, the item's text or divider, its
// submenu arrow or key equivalent, and its mark.
#include "KRColorIcon.h"
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "core/KFApplication.h"
#include "editors/menus/QMMenuEditor.h"

namespace {

// Both values go to DrawTextInRect as its alignment: the item's text starts at the left inset,
// while the key equivalent ends at the right one.
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kAlignRight = 4;
const TKRColorRGB16 kSelectedRow(0x3535, 0x3535, 0x9B9B);
const TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);
const TKRColorRGB16 kBlack(0, 0, 0);

void DrawIcon(IKRGraphicContext* context, int16_t id, int32_t x, int32_t y, bool dimmed)
{
    TKRColorIcon icon(id);
    icon.Draw(context, x, y, dimmed);
}

} // namespace

// Answers both the cell and the selection messages of the list, so it paints the background afresh
// each time and the text over it. Without a context or an item it paints nothing.
void TQMMenuWindow::DrawItemRow(IKRGraphicContext* context, const TKRRect& row, int32_t position,
                                bool selected)
{
    QMMenuItem* item = GetItem(position);
    if (!context || !item)
        return;
    // The icons and the prefixes are the program's, whatever file is current.
    TKRSaveResourceFile savedFile;
    if (TKFApplication* application = KFGetApplication())
        if (TKRResourceFile* own = application->GetResourceFiles())
            KRSetCurrentResourceFile(own);
    TKRSaveColors savedColors(context);
    TKRColorRGB16 textColour;
    // Read before the ink replaces it, and put back by hand on the last line.
    context->GetTextColor(textColour);

    const TKRColorRGB16& ink = selected ? kWhite : kBlack;
    if (selected)
        context->FillRectWithColor(row, kSelectedRow);
    else
        context->EraseRect(row);
    context->SetPenColor(ink);
    context->SetTextColor(ink);
    // Only the icons look disabled.
    const bool dimmed = !(item->enabled && fMenuEnabled);

    TKRDynamicString text;
    item->GetText(text);
    if (text.GetByteLength() > 0 && text.GetCString()[0] == '-') {
        if (text.GetByteLength() == 1) {
            context->DrawLine(row.left, row.top + 7, row.right - 1, row.top + 7);
        } else {
            context->DrawLine(row.left, row.top + 1, row.right - 1, row.top + 1);
            const TKRDynamicString rest(text.GetCString() + 1);
            context->DrawTextInRect(
                TKRRect(row.left + QMMenuRowDividerTextInset, row.top + 1, row.right, row.bottom),
                rest, kAlignLeft, QMMenuRowTextFlags);
        }
    } else {
        context->DrawTextInRect(
            TKRRect(row.left + QMMenuRowTextInset, row.top, row.right, row.bottom), text,
            kAlignLeft, QMMenuRowTextFlags);
        // A submenu's row shows the arrow alone, with no key equivalent and no mark.
        if (item->IsSubmenu()) {
            DrawIcon(context, QMMenuSubmenuIconID, row.right - QMMenuRowSubmenuInset, row.top + 2,
                     dimmed);
        } else {
            // Only a key byte of 0 lets the item's text supply the key, and then without shift or
            // alt.
            QMMenuKey key = QMDecodeMenuKey(item->key);
            if (item->key == 0)
                key = {QMSlashKeyOfText(text), false, false};
            if (key.character != 0) {
                TKRDynamicString shown;
                // The index is 1 for a plain key, 2 with shift, 3 with alt and 4 with both. The
                // string comes from the current resource file, hence the switch above.
                KRGetIndexedStringCurrent(shown, QMMenuShortcutPrefixesID,
                                          1 + (key.shift ? 1 : 0) + (key.alt ? 2 : 0));
                shown.AppendChar(key.character);
                context->DrawTextInRect(TKRRect(row.left + QMMenuRowTextInset, row.top,
                                                row.right - QMMenuRowKeyInset, row.bottom),
                                        shown, kAlignRight, QMMenuRowTextFlags);
            }
            // Any other mark value draws nothing.
            if (item->mark == QMCheckMark || item->mark == QMDiamondMark)
                DrawIcon(context,
                         item->mark == QMCheckMark ? QMMenuCheckIconID : QMMenuDiamondIconID,
                         row.left + QMMenuRowMarkInset, row.top + 4, dimmed);
        }
    }
    context->SetTextColor(textColour);
}
