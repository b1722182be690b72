/*
 * Edits a static text's title, justification, truncation, wrapping, orientation and colour through
 * a panel. Justification and truncation share one word of bits in the part but have a popup each,
 * so the small functions at the top split that word into two items and join it again.
 * UpdatePanelFromPart fills the bound controls, BuildChangeAction collects them in the action's
 * record, and ExchangeLevels swaps the record with the part, so a second run brings the earlier
 * settings back.
 */
#include "editors/parteditors/QMStaticTextPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

namespace {

// Pairs one bit of the justification word with the popup item that shows it.
struct BitItem {
    uint32_t bit;
    int32_t item;
};
const BitItem kJustifications[] = {{1, 2}, {2, 3}, {4, 4}, {8, 5}};
// The order decides when several bits are set, as the first match wins: 0x30 shows 'CtCn', because
// 0x10 stands before 0x20.
const BitItem kTruncations[] = {
    {0x40, KFCode("CtLf")}, {0x10, KFCode("CtCn")}, {0x20, KFCode("CtRt")}};
// The justification item that stands for none of the bits.
constexpr int32_t kNoJustificationItem = 1;

// An item without an entry gives 0, that is, no bits. The two items for "none", 1 and 'CtNo', rely
// on this and must stay out of the tables.
uint32_t BitOf(const BitItem* table, size_t count, int32_t item)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].item == item)
            return table[i].bit;
    return 0;
}

} // namespace

// Tests the bits in table order and returns the first match. For 0x12, bit 1 is clear and bit 2 is
// set, so the item is 3; the truncation bit 0x10 plays no part here.
int32_t QMJustificationItem(uint32_t just)
{
    for (const BitItem& entry : kJustifications)
        if (just & entry.bit)
            return entry.item;
    return kNoJustificationItem;
}

int32_t QMTruncationItem(uint32_t just)
{
    for (const BitItem& entry : kTruncations)
        if (just & entry.bit)
            return entry.item;
    return KFCode("CtNo");
}

uint32_t QMJustFromItems(int32_t justificationItem, int32_t truncationItem)
{
    // Item 3 and 'CtCn' give 2 | 0x10, which is 0x12 again. The result holds only bits from the
    // two tables. The counts 4 and 3 are the table lengths and must change with them.
    return BitOf(kJustifications, 4, justificationItem) | BitOf(kTruncations, 3, truncationItem);
}

// A new record starts with the framework's default fill colour, until BuildChangeAction stores the
// panel's colour in it.
QMStaticTextValues::QMStaticTextValues() : fill(g_KFDefaultFillAttributes.GetColor()) {}

// ---- the action

QMStaticTextChangeAction::QMStaticTextChangeAction(int32_t command, TKFActionResponder* target,
                                                   TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMStaticTextChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* text = dynamic_cast<TKFStaticTextPart*>(GetPart());
    if (!text)
        return;
    QMStaticTextValues& v = fStaticText;
    // The title is copied into a string of its own before SetTitle replaces it; the record needs
    // the old text afterwards.
    const TKRDynamicString oldTitle(text->GetTitle());
    text->SetTitle(v.title);
    v.title = oldTitle;

    const uint32_t oldJust = text->GetJustification();
    text->SetJustification(v.just);
    v.just = oldJust;

    const uint8_t oldWrap = text->GetWrap() ? 1 : 0;
    text->SetWrap(v.wrap != 0);
    v.wrap = oldWrap;

    bool upward = false;
    bool downward = false;
    // The record covers the upward flag only. The downward flag is read so that it can be handed
    // back unchanged, as the setter takes both.
    text->GetOrientation(upward, downward);
    text->SetOrientation(v.orientation != 0, downward);
    v.orientation = upward ? 1 : 0;

    const TKRColorRGB16 oldFill = text->GetTextColor().GetColor();
    text->SetTextColor(v.fill);
    v.fill = oldFill;
}

// ---- the plug-in

QMStaticTextPEP::QMStaticTextPEP()
{
    AddSection(QMStaticTextPanelID, QMStaticTextName, [this](TKFLeafPart* panel) {
        const char* source = QMStaticTextPEPSourcePath;
        QMBindControl(panel, 1, source, 197, fTitle);
        QMBindControl(panel, KFCode("TJst"), source, 200, fJustification);
        QMBindControl(panel, KFCode("TCut"), source, 204, fTruncation);
        QMBindControl(panel, KFCode("Wrap"), source, 207, fWrap);
        QMBindControl(panel, KFCode("Orie"), source, 210, fOrientation);
        QMBindControl(panel, KFCode("TxtC"), source, 213, fColour);
    });
}

QMStaticTextPEP::~QMStaticTextPEP() {}

void QMStaticTextPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMStaticTextPEP);
}

void QMStaticTextPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* text = dynamic_cast<TKFStaticTextPart*>(part);
    if (!text)
        return;
    fTitle->SetValueAsString(text->GetTitle(), true);
    const uint32_t just = text->GetJustification();
    // Both popups are set from the same word, each by its own table.
    QMSetPopupValue(fJustification, QMJustificationItem(just), true);
    QMSetPopupValue(fTruncation, QMTruncationItem(just), true);
    fWrap->SetChecked(text->GetWrap(), true);
    bool upward = false;
    bool downward = false;
    text->GetOrientation(upward, downward);
    fOrientation->SetChecked(upward, true);
    fColour->SetColor(text->GetTextColor().GetColor());
}

void QMStaticTextPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                        QMPartChangeAction*& action)
{
    // The action is made before the base call, so that the base works on one that has the static
    // text record. An existing action of another class skips the block and goes straight to the
    // base.
    if (!action)
        action = new QMStaticTextChangeAction(QMStaticTextChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMStaticTextChangeAction*>(action)) {
        QMStaticTextValues& v = own->GetStaticTextValues();
        fTitle->GetValueAsString(v.title);
        v.just = QMJustFromItems(QMGetPopupValue(fJustification), QMGetPopupValue(fTruncation));
        v.wrap = QMCheckedByte(fWrap);
        v.orientation = QMCheckedByte(fOrientation);
        fColour->GetColor(v.fill);
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
