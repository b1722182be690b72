// The vector part: its fields, values and tokens.
#include "comsupportui/KFVectorPart.h"

#include "KRException.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "controls/KFBalloonPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"

// Shows a few floats as rows of number fields inside a titled frame, and moves whole values
// between a caller's float array and those fields. SetCount fixes how many rows there will be and
// BuildFields makes them, so the count has to come first. Value calls go through TakesType: a type
// that fits the count is handed on field by field as single floats, and another goes to the node
// part. When a record is read, the count and title tokens are only stored, and ReadSubParts builds
// the rows from them.
const char TKFVectorPart::kClassName[] = "TKFVectorPart";

namespace {

constexpr uint32_t kReal32 = 0x72653332; // 're32'
constexpr int32_t kFirstRowTop = 20;
constexpr int32_t kRowHeight = 15;
constexpr int32_t kRowGap = 2;
constexpr int32_t kLabelLeft = 5;
constexpr int32_t kLabelWidth = 10;
constexpr int32_t kFieldLeft = 15;
// The field's width is the part's less this.
constexpr int32_t kFieldInset = 25;
constexpr int32_t kMaxTextLength = 255;

} // namespace

TKFVectorPart::TKFVectorPart() : fCount(0) { SetMultipleValueFlag(KFMultipleValueTakesPart, true); }

TKFVectorPart::~TKFVectorPart() = default;

void TKFVectorPart::Create(TKRCountedPtr<TKFVectorPart>& out)
{
    TKRCountedPtrOut<TKFVectorPart>(&out).AdoptNew(new TKFVectorPart);
}

const char* TKFVectorPart::GetClassName() { return kClassName; }

// Empties the field entries whatever they held, so GetField gives null until BuildFields runs
// again. Parts built earlier stay children until then, since fBuilt still lists them.
void TKFVectorPart::SetCount(int32_t count)
{
    // The count comes from records too: a vector of thousands of fields is no vector.
    if (count < 0 || count > KFVectorMaxCount)
        throw TKRException(KRErrBadParameter);
    if (!fFields.SetCount(static_cast<uint32_t>(count)))
        KR_THROW(KRErrOutOfMemory);
    for (int32_t i = 0; i < count; ++i)
        fFields[static_cast<uint32_t>(i)] = nullptr;
    fCount = count;
}

TKFEditTextPart* TKFVectorPart::GetField(uint32_t index) const
{
    return index < fFields.GetCount() ? fFields[index] : nullptr;
}

// Makes a built part a child and lists it in fBuilt, which DropBuiltParts works from; a part added
// by AddChild alone would outlive the next build.
void TKFVectorPart::Keep(TKFLeafPart* part)
{
    part->SetPersistent(false);
    AddChild(part);
    if (!fBuilt.Append(part))
        KR_THROW(KRErrOutOfMemory);
}

void TKFVectorPart::DropBuiltParts()
{
    // The field pointers go first, so that GetField cannot hand out a part that is being closed.
    for (uint32_t i = 0; i < fFields.GetCount(); ++i)
        fFields[i] = nullptr;
    // Held while it is taken out: the child list may hold its last reference.
    while (fBuilt.GetCount() > 0) {
        TKRCountedPtr<TKFLeafPart> part(fBuilt[fBuilt.GetCount() - 1]);
        fBuilt.SetCount(fBuilt.GetCount() - 1);
        RemoveChild(part.Get());
        part->Close();
    }
}

void TKFVectorPart::BuildFields(const TKRString& title)
{
    DropBuiltParts();
    fTitle = title;
    TKRPoint size;
    GetSize(size);
    // With a part 100 wide, a label spans x 5 to 15 and its field 15 to 90 (15 + 100 - 25). Fields
    // that keep their height of 15 start at y 20, 37 and 54.
    int32_t y = kFirstRowTop;
    for (uint32_t i = 0; i < fFields.GetCount(); ++i) {
        TKRCountedPtr<TKFStaticTextPart> label;
        TKFStaticTextPart::Create(label);
        label->SetBounds(TKRRect(kLabelLeft, y, kLabelLeft + kLabelWidth, y + kRowHeight), false,
                         false);
        Keep(label.Get());

        TKRCountedPtr<TKFEditTextPart> field;
        TKFEditTextPart::Create(field);
        TEditTextInfo info;
        field->GetTextInfo(info);
        info.textKind = KFEditTextKindReal;
        info.maxLength = kMaxTextLength;
        field->SetTextInfo(info);
        field->SetBounds(TKRRect(kFieldLeft, y, kFieldLeft + size.x - kFieldInset, y + kRowHeight),
                         false, false);
        fFields[i] = field.Get();
        Keep(field.Get());
        // The height is asked back from the field, so a field that settled on another height still
        // leaves the gap before the next row.
        TKRPoint fieldSize;
        field->GetSize(fieldSize);
        y += fieldSize.y + kRowGap;
    }
    TKRCountedPtr<TKFBalloonPart> frame;
    TKFBalloonPart::Create(frame);
    frame->SetBounds(TKRRect(1, 1, size.x, size.y), false, false);
    frame->SetTitle(title);
    Keep(frame.Get());
}

// ---- the value

bool TKFVectorPart::TakesType(uint32_t type) const
{
    // A count of 0 or 1 takes neither type, so the four value methods then go straight to the node
    // part.
    return (type == KFVector3Value && fCount == 3) || (type == KFVector2Value && fCount == 2);
}

void TKFVectorPart::GetValue(void* value, uint32_t type)
{
    if (!TakesType(type)) {
        TKFNodePart::GetValue(value, type);
        return;
    }
    // The caller's array must hold as many floats as there are fields; an entry not built yet
    // leaves its float untouched.
    float* numbers = static_cast<float*>(value);
    for (uint32_t i = 0; i < fFields.GetCount(); ++i)
        if (fFields[i])
            fFields[i]->GetValue(&numbers[i], kReal32);
}

void TKFVectorPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!TakesType(type)) {
        TKFNodePart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    const float* numbers = static_cast<const float*>(value);
    for (uint32_t i = 0; i < fFields.GetCount(); ++i)
        if (fFields[i])
            fFields[i]->SetValue(&numbers[i], kReal32, invalidate, notify);
}

bool TKFVectorPart::StoreValue(const void* value, uint32_t type)
{
    if (!TakesType(type))
        return TKFNodePart::StoreValue(value, type);
    const float* numbers = static_cast<const float*>(value);
    bool changed = false;
    // The loop goes on after a first change, so the remaining fields are stored as well.
    for (uint32_t i = 0; i < fFields.GetCount(); ++i)
        if (fFields[i] && fFields[i]->StoreValue(&numbers[i], kReal32))
            changed = true;
    return changed;
}

void TKFVectorPart::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (!TakesType(type)) {
        TKFNodePart::ValueChanged(type, invalidate, notify);
        return;
    }
    for (uint32_t i = 0; i < fFields.GetCount(); ++i)
        if (fFields[i])
            fFields[i]->ValueChanged(kReal32, invalidate, notify);
}

// ---- the stream side

void TKFVectorPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFVectorCountKey: {
        const uint32_t count = KRReadTokenULong(stream);
        // Checked while unsigned: 0xFFFFFFFF would become -1 in the cast, and SetCount would
        // report a bad parameter instead of a bad format.
        if (count > static_cast<uint32_t>(KFVectorMaxCount))
            throw TKRException(KRErrBadFormat);
        SetCount(static_cast<int32_t>(count));
        return;
    }
    case KFVectorTitleKey:
        fTitle = KRReadTokenString(stream);
        return;
    case KFCode("Chld"):
        // The fields are built, never read.
        KRSkipTokenValue(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFVectorPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteULongToken(stream, KFVectorCountKey, static_cast<uint32_t>(fCount));
    KRWriteStringToken(stream, KFVectorTitleKey, fTitle, true);
}

void TKFVectorPart::ReadSubParts(TKRiostream& stream)
{
    // Past the node part's own step, which would read older child groups.
    TKFImagePart::ReadSubParts(stream);
    // Count and title must be in place by now; a count of 0 yields the frame alone.
    BuildFields(fTitle);
}
