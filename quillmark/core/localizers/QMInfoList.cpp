/*
 * Turns token text into a list of file entries and back, and works on such lists and on the names
 * in them. Reading goes token by token: after the opening brace, each 'file' key appends an entry
 * and ReadEntry fills it from its block. Writing sends the same keys through a replacing file that
 * is committed only after the last token. Merging pairs the entries of two lists already read,
 * with Find doing the lookup by file name.
 */
#include "core/localizers/QMInfoList.h"

#include "KRException.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "core/KFCode.h"
#include "core/localizers/QMReplacingTextFile.h"

namespace {

constexpr uint32_t kNameKey = KFCode("name");
constexpr uint32_t kFileKey = KFCode("file");
constexpr uint32_t kFileNameKey = KFCode("fNam");
constexpr uint32_t kDisplayNameKey = KFCode("dNam");
constexpr uint32_t kCommentKey = KFCode("comm");
constexpr uint32_t kDemoKey = KFCode("demo");

// The next token of a list, which must come before the list's end.
void ReadToken(TKRiostream& stream, char* token)
{
    // A failed stream outranks the token reader's own code, so a broken read is told apart from a
    // text that merely ended too soon.
    const KRErr err = KRReadRawToken(stream, token, false);
    if (err != KRNoErr)
        KR_THROW(stream.Failed() ? KRErrBadFormat : err);
}

void ReadEntry(TKRiostream& stream, QMInfoEntry& entry)
{
    KRReadBeginBlock(stream);
    char token[KRTokenBufferSize];
    for (;;) {
        ReadToken(stream, token);
        if (KRIsEndBlock(token))
            return;
        switch (KRKeyFromString(token)) {
        case kFileNameKey:
            KRReadQuotedString(stream, entry.fileName, false);
            break;
        case kDisplayNameKey:
            KRReadQuotedString(stream, entry.displayName, false);
            break;
        case kCommentKey:
            KRReadQuotedString(stream, entry.comment, false);
            break;
        case kDemoKey:
            // The number is kept as read; WriteTokens later turns a nonzero flag into true, so a 2
            // in the text is written back as true.
            entry.demo = static_cast<uint8_t>(KRReadTokenLong(stream));
            break;
        default:
            break;
        }
    }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A component the system reads as a parent folder.
bool IsParentLike(const char* bytes, uint32_t length)
{
    // Spaces are passed over and a different character ends the test: ".." and ". ." both count 2
    // and match, "." counts 1 and does not, and "..a" fails at the 'a'.
    uint32_t dots = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (bytes[i] == '.')
            ++dots;
        else if (bytes[i] != ' ')
            return false;
    }
    return dots >= 2;
}

} // namespace

QMInfoEntry& QMInfoList::AddEntry() { return *entries.AppendNew(); }

void QMInfoList::Read(IKRFile* file, QMInfoEncoding encoding)
{
    if (!file)
        KR_THROW(KRErrBadParameter);
    const int32_t kind = encoding == QMInfoEncoding::UTF8 ? KRTranscoderUTF8 : KRTranscoderMacRoman;
    TKRfstreamFromFile stream(file, KRFilePermissionRead, kind, KRFileStreamWindowSize, nullptr);
    if (stream.Failed())
        KR_THROW(KRErrBadFormat);
    // This has to come before the first token is read, or the signature's bytes would be taken for
    // the start of the text.
    if (encoding == QMInfoEncoding::MacRomanOrSigned)
        stream.ReadSignature();
    QMReadOpeningBrace(stream);
    char token[KRTokenBufferSize];
    for (;;) {
        ReadToken(stream, token);
        if (KRIsEndBlock(token))
            break;
        const uint32_t key = KRKeyFromString(token);
        // The entry is appended before its block is read, so an error inside the block leaves a
        // partly filled entry in the list.
        if (key == kNameKey)
            KRReadQuotedString(stream, name, false);
        else if (key == kFileKey)
            ReadEntry(stream, AddEntry());
    }
    // The results of the value readers above are not looked at one by one; a failed read among
    // them is caught here through the stream's state.
    if (stream.Failed())
        KR_THROW(KRErrBadFormat);
}

void QMInfoList::WriteTokens(TKRiostream& stream, QMInfoForm form) const
{
    if (form == QMInfoForm::Wizard) {
        // The list's name stands on its opening line, right after the brace.
        stream.Write("{name", 5);
        // The key went out together with the brace, so only the quoted value follows, where the
        // block form's call below takes the key as well.
        KRWriteQuotedText(stream, name, false);
    } else {
        KRWriteAnonymousBeginBlock(stream);
        KRWriteQuotedToken(stream, kNameKey, name, false);
    }
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        const QMInfoEntry& entry = entries[i];
        KRWriteBeginBlock(stream, kFileKey, false);
        KRWriteQuotedToken(stream, kFileNameKey, entry.fileName, false);
        KRWriteQuotedToken(stream, kDisplayNameKey, entry.displayName, false);
        KRWriteQuotedToken(stream, kCommentKey, entry.comment, false);
        KRWriteBoolToken(stream, kDemoKey, entry.demo != 0);
        KRWriteEndBlock(stream);
    }
    KRWriteEndBlock(stream);
}

void QMInfoList::Write(IKRFile* file, QMInfoForm form) const
{
    if (!file)
        KR_THROW(KRErrBadParameter);
    // An old file that may not be written keeps its place.
    if (file->Exists() && file->SetPermission(KRFilePermissionReadWrite) != KRNoErr)
        KR_THROW(KRErrBadFormat);
    QMReplacingTextFile output(file, KRTranscoderUTF8, form == QMInfoForm::Wizard);
    WriteTokens(output.GetStream(), form);
    // An error raised while the tokens are written skips this call, and the old file stays in
    // place.
    output.Commit();
}

const QMInfoEntry* QMInfoList::Find(const TKRString& fileName) const
{
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i].fileName == fileName)
            return &entries[i];
    return nullptr;
}

void QMMergeInfoLists(const QMInfoList& english, const QMInfoList& localized, QMInfoList& merged,
                      const std::function<bool(const QMInfoEntry&)>& missing)
{
    // The name is replaced but the entries are appended, so merged should come in empty.
    merged.name = localized.name;
    // The English list sets order and content. With English a, b, c and localized c, a, x the
    // result is a, c; b joins them only if missing answers true, and x is dropped.
    for (uint32_t i = 0; i < english.entries.GetCount(); ++i) {
        const QMInfoEntry& e = english.entries[i];
        if (const QMInfoEntry* o = localized.Find(e.fileName)) {
            QMInfoEntry& entry = merged.AddEntry();
            entry.fileName = e.fileName;
            entry.displayName = o->displayName;
            entry.comment = o->comment;
            entry.demo = e.demo;
        } else if (missing && missing(e)) {
            merged.AddEntry() = e;
        }
    }
}

void QMReadOpeningBrace(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    if (KRReadRawToken(stream, token, false) != KRNoErr || !KRIsBeginBlock(token))
        KR_THROW(KRErrBadFormat);
}

bool QMFindInfoFile(const TKRString& folder, TKRCountedPtr<IKRFile>& file)
{
    // The name is appended as it is, so the folder path must already end with the separator.
    TKRDynamicString path(folder);
    path.Append(TKRDynamicString("infos.txt"));
    // file holds the new object even when the answer is false, so callers must go by the result
    // and not by the pointer.
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    if (file->SetFullPathName(path.GetCString(), false) != KRNoErr)
        return false;
    return file->Exists();
}

bool QMIsNameInsideFolder(const TKRString& name)
{
    const char* bytes = name.GetCString();
    const uint32_t length = name.GetByteLength();
    if (length == 0 || IsSeparator(bytes[0]))
        return false;
    uint32_t start = 0;
    // The loop runs one step past the last byte so that the final component is tested too. In
    // "a/../b" the separator at index 4 closes the component that starts at 2, which is "..", and
    // the name is refused.
    for (uint32_t i = 0; i <= length; ++i) {
        if (i < length && bytes[i] == ':')
            return false;
        if (i == length || IsSeparator(bytes[i])) {
            if (IsParentLike(bytes + start, i - start))
                return false;
            start = i + 1;
        }
    }
    return true;
}
