// The automatic parameter-map part: a control by parameter type, the label rows and
// the placeholder.
#include "comsupportui/AutoPMAPPart.h"

#include <cstring>

#include "KRGradient.h"
#include "KRResourceFile.h"
#include "KRStreamBased.h"
#include "KRTokenValues.h"
#include "KRstrstream.h"
#include "componentserver/ComponentCompanions.h"
#include "comsupportui/ComponentParameterData.h"
#include "comsupportui/KFVectorPart.h"
#include "comsupportui/MultipleComponentChooser.h"
#include "comsupportui/SingleComponentChooser.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "parts/KFNodePart.h"

const char TAutoPMAPPart::kClassName[] = "TAutoPMAPPart";

namespace {

constexpr uint32_t kFamilyKey = 0x666D6C79; // 'fmly'
constexpr int32_t kFieldWidth = 60;
constexpr int32_t kFieldHeight = 20;
constexpr int32_t kMaxTextLength = 255;
// A label row: the label's width, how much taller it is than its control, its
// justification, where the control stands and how much wider the row is.
constexpr int32_t kLabelWidth = 75;
constexpr int32_t kLabelExtraHeight = 4;
constexpr uint32_t kLabelJustification = 33;
constexpr int32_t kRowControlLeft = 80;
constexpr int32_t kRowExtraWidth = 90;
constexpr TKRRect kPlaceholderBounds(40, 40, 160, 60);

// Counts the builds under way on this thread, one inside another. Builds on other threads have
// their own count.
thread_local int32_t tNesting = 0;

// The destructor lowers the count, so it is right again even when making a control raises.
class TNestingScope {
public:
    TNestingScope() { ++tNesting; }
    ~TNestingScope() { --tNesting; }
    TNestingScope(const TNestingScope&) = delete;
    TNestingScope& operator=(const TNestingScope&) = delete;
};

// The outermost build already counts as 1, so choosers are made while the depth is below the
// limit. At the limit, component parameters get no control, which bounds how deep panels can nest.
bool TakesChoosers() { return tNesting < KRAutoInterfaceMaxNesting; }

// The attribute text up to its end or its terminator, read as one token block.
class TFamilyReader : public TKRStreamBased {
public:
    // Takes the family and leaves other tokens to the base class, so the remaining attributes are
    // read past. If the key occurs twice, the later value stays.
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        if (key != kFamilyKey) {
            TKRStreamBased::ReadToken(key, stream);
            return;
        }
        family = KRReadTokenKey(stream);
        found = true;
    }
    uint32_t family = 0;
    // Kept apart from the value, so that a family of 0 in the text differs from no family at all.
    bool found = false;
};

// The array need not be terminated: when it is completely filled, its whole size is the length.
size_t AttributeLength(const TParameterEntry& entry)
{
    size_t length = 0;
    while (length < sizeof entry.attributes && entry.attributes[length] != 0)
        ++length;
    return length;
}

// The attribute text with a line end after it: a value that ends the text would
// otherwise be skipped into the stream's end.
struct TAttributeText {
    explicit TAttributeText(const TParameterEntry& entry) : length(AttributeLength(entry))
    {
        // The buffer is one byte longer than the attributes, so the line end fits even after a
        // full array. Three characters of text give a length of 3 and a Size of 4, and no
        // terminating zero is stored.
        std::memcpy(text, entry.attributes, length);
        text[length] = '\r';
    }
    int32_t Size() const { return static_cast<int32_t>(length + 1); }
    size_t length;
    char text[sizeof(TParameterEntry::attributes) + 1];
};

// The entry's attribute text as the part's own token fields.
void ReadAttributes(const TParameterEntry& entry, TKFLeafPart* part)
{
    TAttributeText attributes(entry);
    // Without attributes the part keeps the state it was created with.
    if (attributes.length == 0)
        return;
    TKRstrstreamFromBuffer stream(attributes.text, attributes.Size(), KRTranscoderMacRoman, 1);
    static_cast<TKRStreamBased*>(part)->ReadAll(stream);
}

TKRDynamicString EntryName(const TParameterEntry& entry)
{
    // Stops at the array's end as well, since a name that fills it has no terminator.
    size_t length = 0;
    while (length < sizeof entry.name && entry.name[length] != 0)
        ++length;
    TKRDynamicString name;
    name.AppendBytes(entry.name, static_cast<uint32_t>(length));
    return name;
}

void MakeField(uint32_t kind, TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtr<TKFEditTextPart> field;
    TKFEditTextPart::Create(field);
    TEditTextInfo info;
    // The present settings are fetched first, so whatever is not changed below keeps the value the
    // new field came with. An integer field keeps its own maximum length too.
    field->GetTextInfo(info);
    info.textKind = kind;
    if (kind != KFEditTextKindInteger)
        info.maxLength = kMaxTextLength;
    field->SetTextInfo(info);
    field->SetBounds(TKRRect(0, 0, kFieldWidth, kFieldHeight), false, false);
    out = field.Get();
}

// The control with its name at its left, in a node of its own.
void PutInLabelRow(const TKRString& name, TKRCountedPtr<TKFLeafPart>& control)
{
    // The row's size follows the control's. A field of 60 by 20 gives a row of 150 by 24 and a
    // label of 75 by 24; the field stands at 80, five to the right of the label, and ends at 140,
    // ten short of the row's edge.
    TKRPoint size;
    control->GetSize(size);
    TKRCountedPtr<TKFNodePart> row;
    TKFNodePart::Create(row);
    row->SetBounds(TKRRect(0, 0, size.x + kRowExtraWidth, size.y + kLabelExtraHeight), false,
                   false);
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    label->SetBounds(TKRRect(0, 0, kLabelWidth, size.y + kLabelExtraHeight), false, false);
    label->SetJustification(kLabelJustification);
    label->SetTitle(name);
    row->AddChild(label.Get());
    TKRRect bounds;
    control->GetLocalBounds(bounds);
    control->SetPosition(TKRPoint(kRowControlLeft, bounds.top), false, false);
    row->AddChild(control.Get());
    // The caller's pointer now names the row, and the control is reached as its second child.
    // Anything meant for the control itself must be done before this function is called.
    control = row.Get();
}

} // namespace

TAutoPMAPPart::TAutoPMAPPart()
{
    SetLeftMargin(KRAutoInterfaceLeftMargin);
    SetFitsParentWidth(false);
}

TAutoPMAPPart::~TAutoPMAPPart() = default;

void TAutoPMAPPart::Create(TKRCountedPtr<TAutoPMAPPart>& out)
{
    TKRCountedPtrOut<TAutoPMAPPart>(&out).AdoptNew(new TAutoPMAPPart);
}

// Answers false for empty attributes or a text without the family key, and then leaves the
// caller's variable untouched.
bool TAutoPMAPPart::ReadFamily(const TParameterEntry& entry, uint32_t& family)
{
    TAttributeText attributes(entry);
    if (attributes.length == 0)
        return false;
    TKRstrstreamFromBuffer stream(attributes.text, attributes.Size(), KRTranscoderMacRoman, 1);
    TFamilyReader reader;
    reader.ReadAll(stream);
    if (!reader.found)
        return false;
    family = reader.family;
    return true;
}

// Leaves out null when the entry gets no control: its type has no case here, the nesting limit is
// reached, or a component parameter names no family. Controls that are given the name themselves,
// and the multiple choosers, clear labelled and go without a label row.
void TAutoPMAPPart::MakeControl(const TParameterEntry& entry, TKRCountedPtr<TKFLeafPart>& out)
{
    out = nullptr;
    const TKRDynamicString name = EntryName(entry);
    bool labelled = true;
    switch (entry.type) {
    case KRParameterDString:
    case KRParameterString255:
        MakeField(KFEditTextKindText, out);
        break;
    case KRParameterAction:
    case KRParameterInt16:
    case KRParameterInt32:
    case KRParameterLong:
    case KRParameterShort:
        MakeField(KFEditTextKindInteger, out);
        break;
    case KRParameterQF16:
    case KRParameterQFix:
    case KRParameterReal32:
    case KRParameterReal64:
        MakeField(KFEditTextKindReal, out);
        break;
    case KRParameterBool: {
        TKRCountedPtr<TKFCheckboxPart> box;
        TKFCheckboxPart::Create(box);
        // Placed 60 from the left by its own bounds, as it gets no row to position it.
        box->SetBounds(TKRRect(60, 0, 120, 20), false, false);
        box->SetTitle(name);
        out = box.Get();
        labelled = false;
        break;
    }
    case KRParameterRGB16:
    case KRParameterColor: {
        TKRCountedPtr<TKFColorPart> colour;
        TKFColorPart::Create(colour);
        colour->SetBounds(TKRRect(0, 0, 60, 30), false, false);
        colour->SetChoosable(true);
        colour->SetPopupSwatch(false);
        out = colour.Get();
        break;
    }
    case KRParameterGradient: {
        TKRCountedPtr<TKFColorGradientPart> gradient;
        TKFColorGradientPart::Create(gradient);
        gradient->SetBounds(TKRRect(0, 0, 90, 30), false, false);
        TKRClassArray<TKRGradientStop> stops;
        // Append answers false when a stop cannot be added, and this raises instead of showing
        // half a gradient. The two stops lie at the ends, 0 and 1.
        if (!stops.Append(TKRGradientStop({0.0f, 0.0f, 0.6f, 0.0f}, 0.0f)) ||
            !stops.Append(TKRGradientStop({0.4f, 1.0f, 1.0f, 0.0f}, 1.0f)))
            KR_THROW(KRErrOutOfMemory);
        gradient->SetGradient(stops, false, false);
        out = gradient.Get();
        break;
    }
    case KRParameterVector2:
    case KRParameterVector3: {
        // The two vector types share this case and differ in the number of fields and the height:
        // 80 for three, 60 for two.
        const bool three = entry.type == KRParameterVector3;
        TKRCountedPtr<TKFVectorPart> vector;
        TKFVectorPart::Create(vector);
        vector->SetBounds(TKRRect(5, 0, 135, three ? 80 : 60), false, false);
        vector->SetCount(three ? 3 : 2);
        vector->BuildFields(name);
        out = vector.Get();
        labelled = false;
        break;
    }
    case KRParameterComponent: {
        uint32_t family = 0;
        // The depth is tested first, so the attribute text is not parsed when no chooser may be
        // made.
        if (!TakesChoosers() || !ReadFamily(entry, family))
            return;
        TKRCountedPtr<TSingleComponentChooser> chooser;
        TSingleComponentChooser::Create(chooser);
        // The same text is read a second time, now by the chooser for its own fields. The title
        // and the family are set afterwards, so they are applied on top of what was read.
        ReadAttributes(entry, chooser.Get());
        TKRDynamicString title(name);
        TKRString255 suffix;
        TSingleComponentChooser::GetTitleSuffix(suffix);
        title.Append(suffix);
        chooser->SetTitle(title, false);
        chooser->Setup(family, false, false, nullptr, false);
        out = chooser.Get();
        labelled = false;
        break;
    }
    case KRParameterComponents:
    case KRParameterSubComponents: {
        uint32_t family = 0;
        if (!TakesChoosers() || !ReadFamily(entry, family))
            return;
        TKRCountedPtr<TMultipleComponentChooser> chooser;
        if (entry.type == KRParameterSubComponents) {
            TKRCountedPtr<TMultiCompChooserWithSCC> withSingles;
            TMultiCompChooserWithSCC::Create(withSingles);
            // Held through the base type from here on, so both kinds of chooser share the set-up
            // below.
            chooser = withSingles.Get();
        } else {
            TMultipleComponentChooser::Create(chooser);
        }
        ReadAttributes(entry, chooser.Get());
        TMultipleChooserSettings settings;
        settings.family = family;
        chooser->Setup(settings);
        out = chooser.Get();
        labelled = false;
        break;
    }
    default:
        return;
    }
    // Must come before the label row: afterwards out is the row, and the id would land on it
    // instead of on the control that holds the value. The cases that make nothing have returned by
    // now, so out is not null here.
    out->SetPartID(static_cast<int32_t>(entry.key));
    if (labelled)
        PutInLabelRow(name, out);
}

int32_t TAutoPMAPPart::GetNesting() { return tNesting; }

// Adds a control for each usable entry in map order and answers whether there was one. A map that
// is absent and a map without usable entries end alike, with the placeholder and false.
bool TAutoPMAPPart::BuildFromParameterMap(int16_t mapId)
{
    // Must live through the whole loop, because MakeControl checks the depth and a chooser's
    // set-up runs inside it.
    TNestingScope nesting;
    TKROwnedPtr<TParameterList> map(KRLoadParameterMap(mapId));
    bool added = false;
    if (map) {
        for (uint32_t i = 0; i < map->GetCount(); ++i) {
            const TParameterEntry& entry = (*map)[i];
            // An entry without a name or flagged against automatic controls is left out, and does
            // not by itself keep the placeholder away.
            if (entry.name[0] == 0 || (entry.flags & KRParameterNoAutomaticControl))
                continue;
            TKRCountedPtr<TKFLeafPart> control;
            MakeControl(entry, control);
            // An entry that yields no control is passed over and leaves added unchanged, so a map
            // made up of such entries still shows the placeholder.
            if (!control)
                continue;
            AddChild(control.Get());
            added = true;
        }
    }
    if (!added) {
        TKRCountedPtr<TKFStaticTextPart> placeholder;
        TKFStaticTextPart::Create(placeholder);
        placeholder->SetBounds(kPlaceholderBounds, false, false);
        TKRString255 text;
        KRGetIndexedStringCurrent(text, KRAutoInterfaceStringList, KRAutoInterfacePlaceholderIndex);
        placeholder->SetTitle(text);
        AddChild(placeholder.Get());
    }
    return added;
}
