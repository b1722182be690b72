/*
 * Implements font objects and the sorted font list that the program shares. The list is created on
 * first request and filled by an enumerator, which adds faces one by one; Fill then settles a
 * default font, which searches hand out when nothing matches. Metrics, outlines and enumeration go
 * through replaceable hooks, with a platform routine behind each. A font builds its kerning table
 * only when kerning is first asked for. The hooks and the list are plain globals without locking.
 */
#include "KRFont.h"

#include "KRCoreInterfaceIDs.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRKerning.h"
#include "KRPlatform.h"
#include "KRPlatformFont.h"
#include "KRResourceFile.h"

namespace {

// A null hook means the platform's own routine is used.
KRFontMetricsReader g_metricsReader = nullptr;
KRGlyphOutlineReader g_outlineReader = nullptr;
KRFontEnumerator g_enumerator = nullptr;
// Holds one reference to the list, given back when the list is replaced or deleted.
TFontList* g_fontList = nullptr;
// Set while a family-code search runs.
bool g_inFamilyCodeSearch = false;

} // namespace

// Returns the reader that was set before, so a caller can put it back later; null restores the
// platform routine.
KRFontMetricsReader KRSetFontMetricsReader(KRFontMetricsReader reader)
{
    const KRFontMetricsReader before = g_metricsReader;
    g_metricsReader = reader;
    return before;
}

KRGlyphOutlineReader KRSetGlyphOutlineReader(KRGlyphOutlineReader reader)
{
    const KRGlyphOutlineReader before = g_outlineReader;
    g_outlineReader = reader;
    return before;
}

// ---- fonts

TKRFont::TKRFont()
    : fFamilyCode(0), fKind(KRFontKindUnset), fFace(0), fSize(72.0f), fWeight(400),
      fPitchAndFamily(0), fBaseKerning(0.0f), fCharacterSet(0), fSixthWord(0), fKerning(nullptr)
{
}

TKRFont::~TKRFont() { delete fKerning; }

KRErr TKRFont::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KRFontInterfaceID)
        return TKRCountedObject::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot arrives untyped and is treated as a TKRCountedPtr<IKRFont>, so a caller using this
    // id must pass exactly that type.
    KRAssignCountedRef<IKRFont>(static_cast<TKRCountedPtr<IKRFont>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TKRFont::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKRFont::Release() { return TKRCountedObject::Release(); }

void TKRFont::GetName(TKRString& name) { name = fName; }

// Codes above 32767 come out negative: 40000 is returned as -25536. FindByFamilyCode casts back to
// unsigned before it compares.
int16_t TKRFont::GetFamilyCode() { return static_cast<int16_t>(fFamilyCode); }

int16_t TKRFont::GetKind() { return static_cast<int16_t>(fKind); }

int16_t TKRFont::GetFace() { return static_cast<int16_t>(fFace); }

float TKRFont::GetSize() { return fSize; }

int32_t TKRFont::GetWeight() { return static_cast<int32_t>(fWeight); }

KRErr TKRFont::GetMetrics(int32_t& ascent, int32_t& descent, int32_t& widest, int32_t& leading)
{
    KRFontDescription description;
    GetDescription(description);
    KRFontMetrics metrics;
    const KRFontMetricsReader reader = g_metricsReader ? g_metricsReader : KRGetFontMetrics;
    // Without metrics the caller must not take its own values for the font's.
    const KRErr err = reader(description, metrics);
    if (err != KRNoErr)
        return err;
    ascent = metrics.ascent;
    descent = metrics.descent;
    widest = metrics.widest;
    leading = metrics.leading;
    return KRNoErr;
}

// Overwrites all three names, so SetAlternateName and SetFullName have to come after it, as they
// do in AddSystemFace.
void TKRFont::SetNames(const TKRString& name)
{
    fName = name;
    fAlternateName = name;
    fFullName = name;
}

void TKRFont::SetFamilyCode(uint16_t code) { fFamilyCode = code; }

void TKRFont::SetKind(uint16_t kind) { fKind = kind; }

void TKRFont::SetFace(uint16_t face) { fFace = face; }

void TKRFont::SetSize(float size) { fSize = size; }

void TKRFont::SetWeight(uint32_t weight) { fWeight = weight; }

void TKRFont::Clone(TKRCountedPtr<IKRFont>* clone)
{
    // The local pointer holds the new font until the caller's cell has its own reference.
    TKRCountedPtr<TKRFont> copy;
    KRNewFontCopy(*this, &copy);
    TKRCountedPtrOut<IKRFont>(clone).Assign(copy.Get());
}

void TKRFont::CopyFrom(const TKRFont& other) { CopyFields(other); }

int32_t TKRFont::GetGlyphOutline(const KRGlyphOutlineProcs& procs, uint16_t character,
                                 float* advance, void* data)
{
    // The editor's platform draws the type-manager client's fonts (kind 1) too.
    const bool outlined =
        fKind == KRFontKindTrueType || (fKind == KRFontKindAlternate && KRIsEditorPlatform());
    if (!outlined)
        return 0;
    // The routines are the font's only while the walk runs, also when it throws.
    struct Settings {
        explicit Settings(KRGlyphOutlineProcs& held, const KRGlyphOutlineProcs& procs) : fHeld(held)
        {
            fHeld = procs;
        }
        ~Settings() { fHeld = KRGlyphOutlineProcs(); }
        KRGlyphOutlineProcs& fHeld;
    } settings(fOutline, procs);
    const KRGlyphOutlineReader reader = g_outlineReader ? g_outlineReader : KRGetGlyphOutline;
    return reader(character, *this, fOutline, advance, data);
}

float TKRFont::GetKerning(uint16_t first, uint16_t second)
{
    if (!fKerning) {
        // The table is made at the first call and kept. A null result is not remembered, so the
        // next call tries again.
        KRFontDescription description;
        GetDescription(description);
        fKerning = KRNewKerning(description);
        if (!fKerning)
            return 0.0f;
    }
    // The table's value is multiplied by the current size on each call, so a later SetSize takes
    // effect without a new table.
    return fSize * fKerning->GetKerning(first, second);
}

void TKRFont::CopyFields(const TKRFont& other)
{
    fFamilyCode = other.fFamilyCode;
    fKind = other.fKind;
    fSize = other.fSize;
    fFace = other.fFace;
    fWeight = other.fWeight;
    fPitchAndFamily = other.fPitchAndFamily;
    fName = other.fName;
    fFullName = other.fFullName;
    fSixthWord = other.fSixthWord;
    // The table was read for the old values.
    delete fKerning;
    fKerning = nullptr;
}

void TKRFont::CopyNames(TKRFont& other) const
{
    other.fName = fName;
    other.fFullName = fFullName;
    other.fFamilyCode = fFamilyCode;
    other.fKind = fKind;
    other.fSixthWord = fSixthWord;
}

void TKRFont::GetDescription(KRFontDescription& description) const
{
    description.name = fName;
    description.face = fFace;
    description.size = fSize;
    description.weight = fWeight;
    description.pitchAndFamily = fPitchAndFamily;
    description.kerningOffset = fBaseKerning;
}

void KRNewFont(TKRCountedPtr<TKRFont>* font)
{
    TKRCountedPtrOut<TKRFont> out(font);
    out.AdoptNew(new TKRFont);
}

void KRNewFontCopy(const TKRFont& other, TKRCountedPtr<TKRFont>* font)
{
    TKRCountedPtrOut<TKRFont> out(font);
    out.AdoptNew(new TKRFont);
    (*font)->CopyFields(other);
}

// ---- the list

TFontList::TFontList() : fTrueTypeCount(0), fAddedCount(0) {}

TFontList::~TFontList() = default;

KRErr TFontList::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KRFontListInterfaceID)
        return TKRCountedObject::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKRFontList>(static_cast<TKRCountedPtr<IKRFontList>*>(slot)->GetCell(),
                                    this);
    return KRNoErr;
}

uint32_t TFontList::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TFontList::Release() { return TKRCountedObject::Release(); }

uint32_t TFontList::GetCount() { return fEntries.GetCount(); }

void TFontList::GetFontAt(uint32_t index, TKRCountedPtr<IKRFont>* font)
{
    TKRCountedPtrOut<IKRFont> out(font);
    if (index < fEntries.GetCount())
        out.Assign(fEntries[index]);
}

void TFontList::GetDefaultFont(TKRCountedPtr<IKRFont>* font)
{
    TKRCountedPtrOut<IKRFont>(font).Assign(fDefault.Get());
}

int32_t TFontList::FindSystemFont(TKRCountedPtr<IKRFont>* font)
{
    return FindFontByName(KRGetSystemFontName(), font);
}

// Wraps the search below and gives the caller a counted reference. On a miss the cell receives the
// default font and the result is -1, so the result, not the pointer, tells whether the name was
// found.
int32_t TFontList::FindFont(const TKRString& name, int16_t kind, uint32_t face, uint32_t identifier,
                            TKRCountedPtr<IKRFont>* font, int32_t start)
{
    TKRCountedPtrOut<IKRFont> out(font);
    TKRFont* entry = nullptr;
    const int32_t result = FindFont(name, kind, face, identifier, entry, start);
    out.Assign(entry);
    return result;
}

int32_t TFontList::FindFontByName(const TKRString& name, TKRCountedPtr<IKRFont>* font)
{
    return FindFont(name, KRAnyFontKind, 0, 0, font, -1);
}

int32_t TFontList::FindFontByFamilyCode(uint16_t code, TKRCountedPtr<IKRFont>* font)
{
    return FindByFamilyCode(code, font);
}

// Returns the position of the first match counted from 1, so that success is always above zero.
// With no match it returns -1 and sets entry to the default font, which may be null. The entry is
// borrowed from the list and carries no reference of its own.
int32_t TFontList::FindFont(const TKRString& name, int16_t kind, uint32_t face, uint32_t identifier,
                            TKRFont*& entry, int32_t start) const
{
    (void)start; // every search begins at the first entry
    entry = nullptr;
    TKRString255 wanted(name);
    // One leading underscore is ignored, so "_Name" finds "Name"; a second one would be kept as
    // part of the name.
    if (wanted.GetByteLength() > 0 && wanted.GetByteAt(0) == '_')
        wanted.DeleteBytes(0, 1);
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
        TKRFont* font = fEntries[i];
        // The alternate name counts only for fonts of the alternate kind.
        const bool named = font->GetNameText().EqualsIgnoreCase(wanted) ||
                           (font->GetKind() == KRFontKindAlternate &&
                            font->GetAlternateName().EqualsIgnoreCase(wanted));
        if (!named)
            continue;
        if (kind != KRAnyFontKind && kind != font->GetKind())
            continue;
        // Values from KRAnyFontFace upwards switch the face test off. A face of 0 does not: it
        // asks for a font whose face is exactly 0.
        if (face < KRAnyFontFace &&
            (face & KRFontFaceSearchMask) != static_cast<uint16_t>(font->GetFace()))
            continue;
        // An identifier of 0 accepts any font.
        if (identifier != 0 && identifier != font->GetPitchAndFamily())
            continue;
        entry = font;
        return static_cast<int32_t>(i) + 1;
    }
    entry = fDefault.Get();
    return -1;
}

// The index counts from 0 here, unlike FindFont's. A miss also returns 0, together with the
// default font, so a result of 0 does not show that the first entry matched. A nested call returns
// 0 at once and leaves the cell alone.
int32_t TFontList::FindByFamilyCode(uint16_t code, TKRCountedPtr<IKRFont>* font)
{
    if (g_inFamilyCodeSearch)
        return 0;
    // The flag is cleared by a destructor, so it does not stay set if something throws during the
    // search.
    struct Guard {
        Guard() { g_inFamilyCodeSearch = true; }
        ~Guard() { g_inFamilyCodeSearch = false; }
    } guard;
    TKRFont* found = fDefault.Get();
    int32_t index = 0;
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
        if (static_cast<uint16_t>(fEntries[i]->GetFamilyCode()) == code) {
            found = fEntries[i];
            index = static_cast<int32_t>(i);
            break;
        }
    }
    // Emptying the cell may drop the last reference of a font whose destructor
    // searches again: the guard answers that call.
    TKRCountedPtrOut<IKRFont>(font).Assign(found);
    return index;
}

// Keeps the entries ordered by name. A TrueType font goes before entries of the same name, any
// other kind after them. With A, B, B in the list, a TrueType B lands at index 1 and another kind
// at index 3. FindFont takes the first match, so TrueType wins when any kind will do. The returned
// index holds only until the next insertion.
uint32_t TFontList::InsertSorted(TKRFont* font)
{
    const TKRDynamicString& name = font->GetNameText();
    const bool trueType = font->GetKind() == KRFontKindTrueType;
    uint32_t i = 0;
    for (; i < fEntries.GetCount(); ++i) {
        const TKRDynamicString& other = fEntries[i]->GetNameText();
        if (name < other || (trueType && name == other))
            break;
    }
    if (!fEntries.InsertAt(i, font))
        KR_THROW(KRErrOutOfMemory);
    return i;
}

TKRFont* TFontList::GetEntry(uint32_t index) const
{
    return index < fEntries.GetCount() ? fEntries[index] : nullptr;
}

// The font must have its names and kind before InsertSorted, which sorts by them. The returned
// pointer is borrowed: the local reference ends with the method.
TKRFont* TFontList::AddSystemFace(const TKRString& faceName, const TKRString& fullName,
                                  uint32_t weight, bool italic, uint32_t characterSet,
                                  const TKRString& interfaceFontName)
{
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    font->SetNames(faceName);
    font->SetAlternateName(TKRDynamicString());
    font->SetFullName(fullName);
    // The code is the count before insertion, so it follows the order of adding and not the sorted
    // position: the third face added gets 2 wherever it lands.
    font->SetFamilyCode(static_cast<uint16_t>(fEntries.GetCount()));
    font->SetKind(KRFontKindTrueType);
    font->SetFace(static_cast<uint16_t>(KRFaceFromWeight(weight) | (italic ? KRFaceItalic : 0)));
    font->SetWeight(weight);
    font->SetCharacterSet(characterSet);
    InsertSorted(font);
    ++fTrueTypeCount;
    ++fAddedCount;
    // Every face of the interface font's family is listed; the default is its plain
    // face, so that text falling back to it is not drawn bold or italic.
    if (!interfaceFontName.IsEmpty() && faceName == interfaceFontName) {
        TKRFont* current = fDefault.Get();
        // The first face of the family becomes the default whatever its style. After that only a
        // plain face may replace one that is not plain, so the first plain face stays.
        if (!current || (current->GetFace() != 0 && font->GetFace() == 0))
            fDefault = font.Get();
    }
    return font.Get();
}

TKRFont* TFontList::AddTypeManagerFace(const TKRString& faceName, const TKRString& fontName,
                                       uint32_t weight, bool italic)
{
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    // The font goes by fontName when there is one and by the face name otherwise. The face name is
    // also stored as the alternate name, under which FindFont can still find it.
    font->SetNames(fontName.IsEmpty() ? faceName : fontName);
    font->SetAlternateName(faceName);
    font->SetFamilyCode(static_cast<uint16_t>(fEntries.GetCount()));
    font->SetKind(KRFontKindAlternate);
    font->SetFace(static_cast<uint16_t>(KRFaceFromWeight(weight) | (italic ? KRFaceItalic : 0)));
    font->SetWeight(weight);
    InsertSorted(font);
    ++fTrueTypeCount;
    ++fAddedCount;
    return font.Get();
}

// Chooses the default in falling order of preference: the one set while the faces were added, the
// first preferred family that is in the list, the system font, then the first entry. If no face
// was added, the default stays null.
void TFontList::Fill()
{
    (g_enumerator ? g_enumerator : KRBuildSystemFontList)(*this);
    if (!fDefault) {
        uint32_t count = 0;
        if (KRCountIndexedStringsCurrent(count, KRPreferredFontFamiliesListId) != KRNoErr)
            count = 0;
        // The strings are numbered from 1. The end is tested after the body, so string 1 is tried
        // even when the count is 0; with a count of 3 the loop tries 1, 2 and 3.
        for (uint32_t i = 1;; ++i) {
            TKRString255 family;
            TKRFont* found = nullptr;
            // The result has to be checked, because a failed search sets found to the default,
            // which is still null here.
            if (KRGetIndexedStringCurrent(family, KRPreferredFontFamiliesListId,
                                          static_cast<int32_t>(i)) == KRNoErr &&
                !family.IsEmpty() && FindFont(family, KRAnyFontKind, 0, 0, found, -1) > 0) {
                fDefault = found;
                break;
            }
            if (i >= count)
                break;
        }
    }
    if (!fDefault) {
        TKRFont* found = nullptr;
        if (FindFont(KRGetSystemFontName(), KRAnyFontKind, 0, 0, found, -1) > 0)
            fDefault = found;
        else if (fEntries.GetCount() > 0)
            fDefault = fEntries[0];
    }
}

KRFontEnumerator KRSetFontEnumerator(KRFontEnumerator enumerator)
{
    const KRFontEnumerator before = g_enumerator;
    g_enumerator = enumerator;
    return before;
}

TFontList* KRGetFontList()
{
    if (!g_fontList)
        KRCreateFontList();
    return g_fontList;
}

void KRCreateFontList()
{
    TFontList* list = new TFontList;
    TFontList* old = g_fontList;
    // The new list becomes the global before it is filled, so a call to KRGetFontList during Fill
    // gets this list and does not start another.
    g_fontList = list;
    if (old)
        old->Release();
    list->Fill();
}

void KRDeleteFontList()
{
    TFontList* old = g_fontList;
    // Cleared before Release, so code run by the list's destructor cannot reach the dying list
    // through the global.
    g_fontList = nullptr;
    if (old)
        old->Release();
}

// Takes over the caller's reference without adding one; the caller must not release it afterwards.
// Null is accepted and makes the next KRGetFontList build a fresh list.
void KRSetFontList(TFontList* list)
{
    TFontList* old = g_fontList;
    g_fontList = list;
    // The same list again: the global keeps its reference, the caller's goes.
    if (old)
        old->Release();
}

void KRFindFontForName(const TKRString& name, TKRCountedPtr<IKRFont>* font)
{
    TKRCountedPtrOut<IKRFont> out(font);
    TFontList* list = KRGetFontList();
    if (!list)
        return;
    const int32_t dash = name.FindChar('-', 0);
    if (dash >= 0) {
        TKRString255 family(name);
        family.TruncateChars(dash > 0 ? static_cast<uint32_t>(dash - 1) : 0);
        TKRFont* found = nullptr;
        // Any face of the family will do, since only the family part of the name is searched for.
        if (list->FindFont(family, KRAnyFontKind, KRAnyFontFace, 0, found, -1) > 0) {
            out.Assign(found);
            return;
        }
    }
    out.Assign(list->GetDefaultEntry());
}

void KRLoadFontFile(IKRFile*, TKRCountedPtrArray<IKRFont>&) {}
