/*
 * Builds the type filter of an open or save dialog, maps the dialog's entry numbers to type codes
 * and back, and tidies the names and paths the dialog yields. The entries have one fixed order: in
 * open mode a single entry for all readable types, then the families, then the single types.
 * BuildFilter records in families which families got an entry, and EntryCount, InitialEntry,
 * SelectIndex and TakeReportedEntry calculate with that array, so BuildFilter has to run before
 * them. The current choice lives in selectedType, which the option callback receives as well.
 */
#include "KRFileDialogState.h"

#include <string>

#include "KRErrorAlert.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "KRString.h"

namespace {

// Copies by byte length, not up to a terminator, so the rest of the code can work on std::string.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

void Assign(TKRString& out, const std::string& s)
{
    out = TKRDynamicString(s.data(), static_cast<uint32_t>(s.size()));
}

// "*.a;*.b" for the record's extensions.
std::string Patterns(const TKRFileTypeRecord& record)
{
    std::string patterns;
    for (uint32_t i = 0; i < record.strings.GetCount(); ++i) {
        if (i != 0)
            patterns += ';';
        patterns += "*.";
        patterns += Text(record.strings[i]);
    }
    return patterns;
}

void Join(std::string& list, const std::string& patterns)
{
    // A type without extensions yields no patterns; skipping it keeps stray semicolons out of the
    // list.
    if (patterns.empty())
        return;
    if (!list.empty())
        list += ';';
    list += patterns;
}

// The text grows as it needs: long names and many extensions never overrun it.
void AddEntry(std::string& filter, const std::string& description, const std::string& patterns)
{
    // An entry is two fields, each closed by a bar: "Images" with "*.a;*.b" becomes "Images
    // (*.a;*.b)|*.a;*.b|".
    filter += description;
    filter += " (";
    filter += patterns;
    filter += ")|";
    filter += patterns;
    filter += '|';
}

// Characters, not bytes, from position to the end of UTF-8 text.
size_t CharactersFrom(const std::string& s, size_t position)
{
    size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so ".é" is three bytes but
    // counts as two characters.
    for (size_t i = position; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // Equal only if both ended together; otherwise "ln" would match "lnk".
    return i == a.size() && !b[i];
}

} // namespace

// Appends to shownFamilies without clearing it, so the caller passes an empty array. Without types
// the filter becomes the empty string and shownFamilies is left alone.
void KRBuildFileFilter(const TKRFileTypeList* types, bool openMode,
                       TKRValueArray<uint32_t>& shownFamilies, TKRDynamicString& filter)
{
    std::string text;
    if (!types || types->GetCount() == 0) {
        Assign(filter, text);
        return;
    }
    if (openMode) {
        std::string all;
        for (uint32_t i = 0; i < types->GetCount(); ++i)
            Join(all, Patterns((*types)[i]));
        TKRDynamicString description;
        // When the text can't be read the entry still goes in with an empty description, because
        // the index arithmetic in open mode counts on a first entry for all types.
        if (KRGetIndexedStringCurrent(description, 6000, 2) != KRNoErr)
            description = TKRDynamicString();
        AddEntry(text, Text(description), all);
    }
    const TKRClassArray<TKRFileTypeFamily>* families = KRGetFileFamilyList();
    // Family entries only help to tell groups apart, so they are left out when all types share one
    // secondCode.
    if (!types->IsSingleFamily() && families) {
        for (uint32_t f = 0; f < families->GetCount(); ++f) {
            const TKRFileTypeFamily& family = (*families)[f];
            bool member = false;
            std::string patterns;
            for (uint32_t i = 0; i < types->GetCount(); ++i) {
                if ((*types)[i].secondCode != family.type)
                    continue;
                member = true;
                Join(patterns, Patterns((*types)[i]));
            }
            // A family with no type in this list gets neither an entry nor a place in
            // shownFamilies, so a family's index there stays equal to its position among the
            // family entries.
            if (!member)
                continue;
            AddEntry(text, Text(family.name), patterns);
            shownFamilies.Append(family.type);
        }
    }
    for (uint32_t i = 0; i < types->GetCount(); ++i)
        AddEntry(text, Text((*types)[i].name), Patterns((*types)[i]));
    Assign(filter, text);
}

// A null list means the global registry. An unknown type, or one without extensions, gives an
// empty extension; otherwise the first extension of the record is taken.
void KRGetFileTypeExtension(const TKRFileTypeList* types, uint32_t type, TKRString& extension)
{
    const TKRFileTypeList* list = types ? types : KRGetFileTypeRegistry();
    const TKRFileTypeRecord* record = list->Find(type);
    if (record && record->strings.GetCount() != 0)
        extension = record->strings[0];
    else
        Assign(extension, std::string());
}

// Replaces whatever follows the last dot and lowers the ASCII letters of the new extension:
// "Report.old" with "TXT" becomes "Report.txt". An empty name returns false and leaves result
// untouched.
bool KRFileNameWithExtension(const TKRString& name, const TKRString& extension,
                             TKRDynamicString& result)
{
    std::string text = Text(name);
    if (text.empty())
        return false;
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos)
        text.erase(dot);
    text += '.';
    for (char c : Text(extension))
        text += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    Assign(result, text);
    return true;
}

// Remembers the name in the box unless it ends in "lnk" in any case. The result is true only when
// the box now differs from the remembered name: with "a.txt" remembered, "b.LNK" leaves it in
// place and returns true, while "c.txt" replaces it and returns false.
bool KRKeepTypedFileName(const TKRString& box, TKRDynamicString& remembered)
{
    const std::string text = Text(box);
    const size_t dot = text.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (!EqualsIgnoringCase(extension, "lnk"))
        remembered = box;
    return text != Text(remembered);
}

// Splits a block of zero-terminated strings that ends at an empty string or at length. One string
// is a full path; with several, the first is the folder of the others, so "C:\d", "a.txt", "b.txt"
// gives "C:\d\a.txt" and "C:\d\b.txt". A null or empty block adds nothing to paths.
void KRSplitSelectedFiles(const char* block, uint32_t length,
                          TKRClassArray<TKRDynamicString>& paths)
{
    TKRClassArray<TKRDynamicString> parts;
    uint32_t start = 0;
    while (block && start < length) {
        uint32_t end = start;
        while (end < length && block[end] != '\0')
            ++end;
        if (end == start)
            break;
        parts.Append(TKRDynamicString(block + start, end - start));
        start = end + 1;
    }
    if (parts.GetCount() == 1) {
        paths.Append(parts[0]);
        return;
    }
    for (uint32_t i = 1; i < parts.GetCount(); ++i) {
        std::string path = Text(parts[0]);
        // A drive's root comes with its separator already.
        if (path.empty() || path.back() != '\\')
            path += '\\';
        path += Text(parts[i]);
        paths.Append(TKRDynamicString(path.data(), static_cast<uint32_t>(path.size())));
    }
}

void KRCentredWindowOrigin(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height,
                           int32_t& left, int32_t& top)
{
    // Rounds down on both sides of zero: 3 gives 1 and -3 gives -2. The difference is taken in 64
    // bits because two 32-bit values can differ by more than 32 bits hold; its half fits again.
    auto half = [](int64_t d) { return static_cast<int32_t>(d >= 0 ? d / 2 : -((-d + 1) / 2)); };
    left = half(int64_t(screenWidth) - width);
    top = half(int64_t(screenHeight) - height);
}

// Takes a copy of the requested type, so later choices change only this object and not the
// variable behind request.selectedType. A null pointer there stands for any type.
TKRFileDialogState::TKRFileDialogState(const TKRFileDialogRequest& request, bool open)
    : types(request.types), openMode(open), optionProc(request.optionProc),
      optionData(request.optionData), nameProc(request.nameProc), nameData(request.nameData),
      selectedType(request.selectedType ? *request.selectedType : KRAnyFileType)
{
}

void TKRFileDialogState::BuildFilter(TKRDynamicString& filter)
{
    // KRBuildFileFilter only appends, so a second build would otherwise list the families twice
    // and shift the type entries.
    families.SetCount(0);
    KRBuildFileFilter(types, openMode, families, filter);
}

uint32_t TKRFileDialogState::EntryCount() const
{
    const uint32_t typeCount = types ? types->GetCount() : 0;
    return (openMode ? 1 : 0) + families.GetCount() + typeCount;
}

// Returns the entry to preselect, counted from 1, whereas SelectIndex counts from 0. For a single
// type it also puts the type's first extension on the file and offers the file's name, unless that
// is empty or starts with a dot.
uint32_t TKRFileDialogState::InitialEntry(IKRFile* file, TKRDynamicString& initialName)
{
    if (selectedType == KRAnyFileType)
        return 1;
    for (uint32_t i = 0; i < families.GetCount(); ++i)
        if (families[i] == selectedType)
            // The save dialog has no all-readable entry before the families.
            return i + 1 + (openMode ? 1 : 0);
    if (!types || types->GetCount() == 0)
        return 1;
    const TKRFileTypeRecord* record = types->Find(selectedType);
    // An unknown type falls back to the first record, and selectedType is changed to match, so the
    // shown entry and the stored type agree.
    if (!record)
        record = &(*types)[0];
    // The records lie in one array, so the pointer difference is the index.
    const uint32_t position = static_cast<uint32_t>(record - &(*types)[0]);
    selectedType = record->firstCode;
    if (file) {
        if (record->strings.GetCount() != 0)
            file->SetExtension(record->strings[0].GetCString());
        TKRDynamicString name;
        if (file->GetName(name) == KRNoErr && name.GetByteLength() != 0 &&
            name.GetCString()[0] != '.')
            initialName = name;
    }
    // In open mode with two families, the first type is entry 0 + 1 + 2 + 1 = 4.
    return position + (openMode ? 1 : 0) + families.GetCount() + 1;
}

// Takes an index counted from 0 and strips the leading groups one by one: in open mode with two
// families, index 3 becomes 2, then 0, the first type. A negative index or one past the end leaves
// selectedType as it was.
void TKRFileDialogState::SelectIndex(int32_t index)
{
    if (index < 0)
        return;
    uint32_t i = static_cast<uint32_t>(index);
    if (openMode) {
        if (i == 0) {
            selectedType = KRAnyFileType;
            return;
        }
        --i;
    }
    if (i < families.GetCount()) {
        selectedType = families[i];
        return;
    }
    i -= families.GetCount();
    if (types && i < types->GetCount())
        selectedType = (*types)[i].firstCode;
}

void TKRFileDialogState::TakeReportedEntry(uint32_t entry)
{
    const uint32_t typeCount = types ? types->GetCount() : 0;
    if (openMode) {
        // In open mode only an entry beyond the whole list changes the type; any entry within it
        // keeps what selectedType already holds.
        if (entry > typeCount + families.GetCount() + 1)
            selectedType = KRAnyFileType;
        return;
    }
    // Entry 0 is no entry of ours; a family's entry lies before the types and gives its
    // family, not a type from before the list.
    if (entry == 0)
        return;
    if (entry <= families.GetCount()) {
        selectedType = families[entry - 1];
        return;
    }
    // With two families, entry 3 gives position 0, the first type. An entry past the last type
    // changes nothing.
    const uint32_t position = entry - families.GetCount() - 1;
    if (position < typeCount)
        selectedType = (*types)[position].firstCode;
}

int32_t TKRFileDialogState::OptionsBoxState(bool askCallback) const
{
    // Without a callback the answer is 1 whatever askCallback says; with one, the callback is
    // consulted only on request.
    if (!optionProc)
        return 1;
    return askCallback ? optionProc(2, types, selectedType, optionData) : 0;
}

bool TKRFileDialogState::Accepts() const
{
    // The verdict starts as acceptance, so a dialog without options or without a callback accepts,
    // and a callback must return exactly 2 to do so.
    int32_t verdict = 2;
    if (options && optionProc)
        verdict = optionProc(1, types, selectedType, optionData);
    return verdict == 2;
}

int32_t TKRFileDialogState::CheckFileName(const TKRString& path)
{
    const std::string text = Text(path);
    const size_t dot = text.rfind('.');
    const size_t separator = text.rfind('\\');
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    // A name that begins with its last dot, such as ".txt", raises showAgain. The flag is only set
    // here, never cleared.
    if (dot != std::string::npos && dot == nameStart)
        showAgain = true;
    // The dot itself counts, so ".ab" is enough to return 1 and ".c" is not.
    if (dot != std::string::npos && CharactersFrom(text, dot) >= 3)
        return 1;
    if (text.find_first_of("?*") != std::string::npos)
        return 1;
    // Stage 2 is asked only if stage 1 agreed, and the alert appears only if both did. Stage 3
    // follows the alert, and its result is ignored.
    if (nameProc && nameProc(1, path, nameData) && nameProc(2, path, nameData)) {
        const TKRDynamicString none;
        KRAlertIndexedString3(12000, 2, path, none, none);
        nameProc(3, path, nameData);
    }
    return 0;
}
