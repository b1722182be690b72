// Font descriptions and the one list of the fonts installed on the machine. Text
// styles name a family and face; the list turns them into a font whose metrics and
// kerning the contexts use.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRPlatformFont.h"
#include "KRRect.h"

class IKRFile;
class TKRFont;
class TKRKerning;

// Kinds of font.
enum : uint16_t {
    KRFontKindTrueType = 0,
    KRFontKindAlternate = 1, // the type-manager client's; also found by its alternate name
    KRFontKindOther = 2,
    KRFontKindUnset = 0xFFFF,
};
// Search arguments that match anything.
constexpr int16_t KRAnyFontKind = -1;
constexpr uint32_t KRAnyFontFace = 0xFFFF;
// The face bits a search compares (the bits 0x0004 to 0x0080 are not compared).
constexpr uint16_t KRFontFaceSearchMask = 0xFF03;

// The routines an outline walk calls; a non-zero answer stops the walk. Points are in
// points, x then y.
using KRGlyphMoveProc = int32_t (*)(const TKRFloatPoint& point, int32_t zero, void* data);
using KRGlyphLineProc = int32_t (*)(const TKRFloatPoint& point, void* data);
using KRGlyphQuadProc = int32_t (*)(const TKRFloatPoint& control, const TKRFloatPoint& end,
                                    void* data);
using KRGlyphCubicProc = int32_t (*)(const TKRFloatPoint& first, const TKRFloatPoint& second,
                                     const TKRFloatPoint& end, void* data);
using KRGlyphCloseProc = int32_t (*)(void* data);
struct KRGlyphOutlineProcs {
    KRGlyphMoveProc move = nullptr;
    KRGlyphLineProc line = nullptr;
    KRGlyphQuadProc quad = nullptr;
    KRGlyphCubicProc cubic = nullptr; // only the type-manager client's outlines have these
    KRGlyphCloseProc close = nullptr;
};

class IKRFont : public IKRUnknown {
public:
    virtual void GetName(TKRString& name) = 0;
    virtual int16_t GetFamilyCode() = 0;
    virtual int16_t GetKind() = 0;
    virtual int16_t GetFace() = 0;
    virtual float GetSize() = 0;
    virtual int32_t GetWeight() = 0;
    // Ascent, descent, widest character and external leading of the font at its size
    // on the screen: 0, or an error with the four values as they were when none could
    // be read.
    virtual KRErr GetMetrics(int32_t& ascent, int32_t& descent, int32_t& widest,
                             int32_t& leading) = 0;
    // Name, alternate name and full name all become the text.
    virtual void SetNames(const TKRString& name) = 0;
    virtual void SetFamilyCode(uint16_t code) = 0;
    virtual void SetKind(uint16_t kind) = 0;
    virtual void SetFace(uint16_t face) = 0;
    virtual void SetSize(float size) = 0;
    virtual void SetWeight(uint32_t weight) = 0;
    // A new font with this one's fields (as TKRFont::CopyFields copies them).
    virtual void Clone(TKRCountedPtr<IKRFont>* clone) = 0;
    virtual void CopyFrom(const TKRFont& other) = 0;
    // Walks the outline of the character through the routines (the outline reader's,
    // see KRSetGlyphOutlineReader); advance receives the glyph's advance in its second
    // and third element. The reader's answer; 0 for a font that is not TrueType (in the
    // editor's platform, for one neither TrueType nor the type-manager client's).
    virtual int32_t GetGlyphOutline(const KRGlyphOutlineProcs& procs, uint16_t character,
                                    float* advance, void* data) = 0;

protected:
    ~IKRFont() = default;
};

// The system reads a font's metrics through this; replaceable so that tests can
// answer for the system.
using KRFontMetricsReader = KRErr (*)(const KRFontDescription& font, KRFontMetrics& metrics);
// Installs a reader (null: the system's) and answers the one installed before (null
// when it was the system's).
KRFontMetricsReader KRSetFontMetricsReader(KRFontMetricsReader reader);

// Walks the character's outline of a TrueType font through the routines, in points of
// the font's size (y up), and puts the advance into advance[1] and advance[2]. 0; 0 at
// once for a font of another kind; KRErrOutOfMemory when no screen device context can
// be had. Replaceable so that tests can answer for the system.
using KRGlyphOutlineReader = int32_t (*)(uint16_t character, TKRFont& font,
                                         const KRGlyphOutlineProcs& procs, float* advance,
                                         void* data);
// Installs a reader (null: the system's) and answers the one installed before (null
// when it was the system's).
KRGlyphOutlineReader KRSetGlyphOutlineReader(KRGlyphOutlineReader reader);
// The system's reader: the outline of the em-sized font (GetOutlineTextMetricsW's em
// square, else 2048 units) scaled to the size. Every polygon the walk finishes is
// closed, with a line back to its start when it ends elsewhere. In the editor's
// platform a font of kind 1 goes to the type-manager client instead.
int32_t KRGetGlyphOutline(uint16_t character, TKRFont& font, const KRGlyphOutlineProcs& procs,
                          float* advance, void* data);

// Counted without interlocking: fonts live on the interface thread.
class TKRFont : public TKRCountedObject, public IKRFont {
public:
    TKRFont();
    ~TKRFont() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    void GetName(TKRString& name) override;
    int16_t GetFamilyCode() override;
    int16_t GetKind() override;
    int16_t GetFace() override;
    float GetSize() override;
    int32_t GetWeight() override;
    KRErr GetMetrics(int32_t& ascent, int32_t& descent, int32_t& widest, int32_t& leading) override;
    void SetNames(const TKRString& name) override;
    void SetFamilyCode(uint16_t code) override;
    void SetKind(uint16_t kind) override;
    void SetFace(uint16_t face) override;
    void SetSize(float size) override;
    void SetWeight(uint32_t weight) override;
    void Clone(TKRCountedPtr<IKRFont>* clone) override;
    void CopyFrom(const TKRFont& other) override;
    int32_t GetGlyphOutline(const KRGlyphOutlineProcs& procs, uint16_t character, float* advance,
                            void* data) override;

    // The kerning of the pair in points: the size times the kerning table's answer
    // (the table is made on first use); 0 when no table can be made.
    float GetKerning(uint16_t first, uint16_t second);
    // Family code, kind, size, face, weight, pitch and family, name, full name and the
    // sixth word; the kerning table goes (it is made again for the new values). The
    // alternate name and the character set stay.
    void CopyFields(const TKRFont& other);
    // Name, full name, family code, kind and the sixth word into the other font.
    void CopyNames(TKRFont& other) const;

    // What the system's font is made from.
    void GetDescription(KRFontDescription& description) const;

    const TKRDynamicString& GetNameText() const { return fName; }
    const TKRDynamicString& GetAlternateName() const { return fAlternateName; }
    void SetAlternateName(const TKRString& name) { fAlternateName = name; }
    const TKRDynamicString& GetFullName() const { return fFullName; }
    void SetFullName(const TKRString& name) { fFullName = name; }
    uint32_t GetPitchAndFamily() const { return fPitchAndFamily; }
    void SetPitchAndFamily(uint32_t value) { fPitchAndFamily = value; }
    float GetBaseKerning() const { return fBaseKerning; }
    void SetBaseKerning(float value) { fBaseKerning = value; }
    uint32_t GetCharacterSet() const { return fCharacterSet; }
    void SetCharacterSet(uint32_t value) { fCharacterSet = value; }
    uint32_t GetSixthWord() const { return fSixthWord; }
    void SetSixthWord(uint32_t value) { fSixthWord = value; }
    bool HasKerningTable() const { return fKerning != nullptr; }
    // The routines of the walk that runs; all null between walks.
    const KRGlyphOutlineProcs& GetOutlineSettings() const { return fOutline; }

private:
    TKRDynamicString fName;
    uint16_t fFamilyCode;
    uint16_t fKind;
    uint16_t fFace;
    float fSize;
    uint32_t fWeight;
    uint32_t fPitchAndFamily;
    float fBaseKerning;
    uint32_t fCharacterSet;
    uint32_t fSixthWord;
    TKRDynamicString fAlternateName;
    TKRDynamicString fFullName;
    TKRKerning* fKerning;         // owned, made on first use
    KRGlyphOutlineProcs fOutline; // set only while an outline is walked
};

// A new font with the values of a fresh TKRFont (kind 0xFFFF, 72 points, weight 400),
// and a new font copying another (CopyFields). The cell is emptied first; memory
// running out raises KRErrOutOfMemory.
void KRNewFont(TKRCountedPtr<TKRFont>* font);
void KRNewFontCopy(const TKRFont& other, TKRCountedPtr<TKRFont>* font);

class IKRFontList : public IKRUnknown {
public:
    virtual uint32_t GetCount() = 0;
    // The font at a 0-based index; the cell stays null at or beyond the count.
    virtual void GetFontAt(uint32_t index, TKRCountedPtr<IKRFont>* font) = 0;
    virtual void GetDefaultFont(TKRCountedPtr<IKRFont>* font) = 0;
    // FindFontByName with the family of the system's interface font.
    virtual int32_t FindSystemFont(TKRCountedPtr<IKRFont>* font) = 0;
    // TFontList::FindFont, the font handed out with a reference.
    virtual int32_t FindFont(const TKRString& name, int16_t kind, uint32_t face,
                             uint32_t identifier, TKRCountedPtr<IKRFont>* font, int32_t start) = 0;
    // Any kind, face 0, any identifier: finds plain faces only.
    virtual int32_t FindFontByName(const TKRString& name, TKRCountedPtr<IKRFont>* font) = 0;
    virtual int32_t FindFontByFamilyCode(uint16_t code, TKRCountedPtr<IKRFont>* font) = 0;

protected:
    ~IKRFontList() = default;
};

class TFontList : public TKRCountedObject, public IKRFontList {
public:
    TFontList();
    ~TFontList() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    uint32_t GetCount() override;
    void GetFontAt(uint32_t index, TKRCountedPtr<IKRFont>* font) override;
    void GetDefaultFont(TKRCountedPtr<IKRFont>* font) override;
    int32_t FindSystemFont(TKRCountedPtr<IKRFont>* font) override;
    int32_t FindFont(const TKRString& name, int16_t kind, uint32_t face, uint32_t identifier,
                     TKRCountedPtr<IKRFont>* font, int32_t start) override;
    int32_t FindFontByName(const TKRString& name, TKRCountedPtr<IKRFont>* font) override;
    int32_t FindFontByFamilyCode(uint16_t code, TKRCountedPtr<IKRFont>* font) override;

    // The first entry named name (a leading "_" dropped, case ignored; for kind 1 also
    // its alternate name) that kind (-1 any), face (below 0xFFFF: face & 0xFF03 must be
    // the entry's face) and identifier (0 any, else the pitch and family) accept. Its
    // 1-based index with the entry, or -1 with the default font (null for an empty
    // list). The start is not used.
    int32_t FindFont(const TKRString& name, int16_t kind, uint32_t face, uint32_t identifier,
                     TKRFont*& entry, int32_t start) const;
    // The first entry with the family code and its 0-based index, else the default font
    // and 0. A call made while one runs (the cell's old font going away may call back)
    // answers 0 at once and leaves its cell as it was.
    int32_t FindByFamilyCode(uint16_t code, TKRCountedPtr<IKRFont>* font);
    // In name order, a TrueType font before the other fonts of its name; the index.
    uint32_t InsertSorted(TKRFont* font);

    uint32_t GetEntryCount() const { return fEntries.GetCount(); }
    // Null beyond the count.
    TKRFont* GetEntry(uint32_t index) const;
    TKRFont* GetDefaultEntry() const { return fDefault.Get(); }
    void SetDefaultFont(TKRFont* font) { fDefault = font; }
    uint16_t GetTrueTypeCount() const { return fTrueTypeCount; }
    uint16_t GetAddedCount() const { return fAddedCount; }

    // One TrueType face the system lists: a new font with the face name, the full
    // name, the number of fonts held so far as family code, kind 0, the face bits of
    // its weight (and italic), weight and character set, inserted in order and counted.
    // A face of the interface font's family becomes the default font, its plain face
    // before its other faces.
    TKRFont* AddSystemFace(const TKRString& faceName, const TKRString& fullName, uint32_t weight,
                           bool italic, uint32_t characterSet, const TKRString& interfaceFontName);
    // One font of the editor's type-manager client: kind 1, named by the client's font
    // name (the face name when that is empty) and also found by its face name (the
    // alternate name), the number of fonts held so far as family code, the face bits of
    // its weight (and italic) and its weight; inserted in order and counted in both
    // counters.
    TKRFont* AddTypeManagerFace(const TKRString& faceName, const TKRString& fontName,
                                uint32_t weight, bool italic);

    // The installed fonts through the enumerator, then the default font: the
    // enumeration's, else the first family of 'STR#' 12001 of the current resource file
    // the list holds, else the interface font's family, else the first entry.
    void Fill();

private:
    TKRCountedPtrArray<TKRFont> fEntries;
    TKRCountedPtr<TKRFont> fDefault;
    uint16_t fTrueTypeCount;
    uint16_t fAddedCount;
};

// The string list of the preferred interface families.
constexpr int16_t KRPreferredFontFamiliesListId = 12001;

// Adds the installed fonts to a list.
using KRFontEnumerator = void (*)(TFontList& list);
// Installs the enumerator the list is filled with (null: the system's) and answers
// the one installed before (null when it was the system's).
KRFontEnumerator KRSetFontEnumerator(KRFontEnumerator enumerator);
// Every TrueType style of every family the screen lists, in every character set.
void KRBuildSystemFontList(TFontList& list);

// The global list, made and filled on first use.
TFontList* KRGetFontList();
// A new list in the global (the one before is released), then filled.
void KRCreateFontList();
void KRDeleteFontList();
// The global list becomes this one, which takes over the caller's reference (null: none
// until the next KRGetFontList); the one before is released. For a list made another
// way than by KRCreateFontList.
void KRSetFontList(TFontList* list);

// A styled name "Family?-Style" looked up without its style (the "-", the character
// before it and all after it dropped), any kind and face; otherwise, or when that
// finds nothing, the list's default font.
void KRFindFontForName(const TKRString& name, TKRCountedPtr<IKRFont>* font);

// Registers the fonts of a font file for this process and appends them to the list.
// This build's graphics layer registers no font files: the list stays as it is.
void KRLoadFontFile(IKRFile* file, TKRCountedPtrArray<IKRFont>& fonts);
