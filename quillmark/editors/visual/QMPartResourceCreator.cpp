/*
 * Builds the bytes of new window, dialog and node resources, and takes strings out of a record's
 * token text or puts others in. A new resource starts as a live part, which is written to a memory
 * stream whose buffer goes to the caller. Collecting and replacing share one walker, so a string's
 * position in the collected list is also the position of its replacement.
 */
#include "editors/visual/QMPartResourceCreator.h"

#include <string>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"

namespace {

// A record's bytes as the memory manager's block (KRFree), and their count.
void* RecordBytes(TKFLeafPart* part, uint32_t& size)
{
    TKRstrstream stream(KRTranscoderMacRoman);
    KFWritePartToStream(stream, part);
    if (stream.Failed())
        return nullptr;
    // The count is taken while the stream still holds the buffer; after the detach the block
    // belongs to the caller. A failed stream returns null and leaves size as it was.
    size = static_cast<uint32_t>(stream.GetOffset());
    return stream.DetachBuffer();
}

// The window is closed however writing ends: it is listed with the desktop.
void* WindowRecordBytes(TKFBaseWindow* window, uint32_t& size)
{
    void* bytes = nullptr;
    try {
        if (TKFLeafPart* content = window->GetContentPartRaw())
            content->SetErasesBackground(true);
        bytes = RecordBytes(window, size);
    } catch (...) {
        window->AsPart()->Close();
        throw;
    }
    // Outside the try block, so an exception from this Close does not lead to a second one.
    window->AsPart()->Close();
    return bytes;
}

// Strings under these keys name classes. They are neither collected nor counted, so replacing
// strings cannot rename a class or shift the numbering of the others.
bool IsClassNameKey(uint32_t key) { return key == KFCode("ClsN") || key == KFCode("RClN"); }

// Walks the record's token text: every entry's key and its value, the blocks entered.
// Strings are decoded as the part readers decode them; out, when given, receives the
// text again with each string the replace callback chooses.
class TStringWalker {
public:
    // Either list may be null: collecting passes the first and no output stream, replacing passes
    // the second with one.
    TStringWalker(QMStringList* collected, const QMStringList* replacements)
        : fCollected(collected), fReplacements(replacements)
    {
    }

    void Walk(TKRiostream& in, TKRiostream* out, int32_t depth)
    {
        // Walk and Entry call each other once per nested block, so this bound keeps a deeply
        // nested record from exhausting the stack.
        if (depth > KFMaxPartNesting * 4)
            throw TKRException(KRErrBadFormat);
        char token[KRTokenBufferSize];
        for (;;) {
            const KRErr read = KRReadRawToken(in, token, false);
            if (read == KRErrEndOfFile) {
                // The text may end only at the top level, and a closing brace is accepted only
                // inside a block; the reverse of either is an error.
                if (depth > 0)
                    throw TKRException(KRErrEndOfFile);
                return;
            }
            if (read != KRNoErr)
                throw TKRException(read);
            if (KRIsEndBlock(token)) {
                if (depth == 0)
                    throw TKRException(KRErrBadFormat);
                return;
            }
            if (KRIsBeginBlock(token))
                throw TKRException(KRErrBadFormat);
            Entry(KRKeyFromString(token), in, out, depth);
        }
    }

private:
    void Entry(uint32_t key, TKRiostream& in, TKRiostream* out, int32_t depth)
    {
        // The first character of the value decides how it is read, then goes back so that the
        // chosen reader sees the whole value. A key with nothing after it is an error.
        const char next = KRSkipWhiteSpace(in);
        if (!in.IsClear())
            throw TKRException(KRErrEndOfFile);
        in.PutBack(next);
        if (next == '{') {
            KRReadBeginBlock(in);
            if (out)
                KRWriteBeginBlock(*out, key, false);
            // A block is walked with the same counter, so strings are numbered in reading order
            // across all levels.
            Walk(in, out, depth + 1);
            if (out)
                KRWriteEndBlock(*out);
            return;
        }
        // A binary value would be left out of the captured text: refused, never lost.
        if (next == '$')
            throw TKRException(KRErrBadFormat);
        uint8_t* raw = nullptr;
        int32_t length = 0;
        KRReadBlockAsText(in, &raw, &length);
        const std::string text(reinterpret_cast<const char*>(raw), raw ? size_t(length) : 0);
        KRFree(raw);
        if (!text.empty() && text[0] == '"' && !IsClassNameKey(key)) {
            // The number is used up whether or not a replacement exists. With three strings and a
            // list of two, indexes 0 and 1 are replaced; index 2 is not below 2, so that value
            // falls through and is copied as read.
            const uint32_t index = fIndex++;
            if (fCollected) {
                TKRDynamicString value;
                Decode(text, value);
                fCollected->Append(value);
            }
            if (out && fReplacements && index < fReplacements->GetCount()) {
                KRWriteStringToken(*out, key, (*fReplacements)[index], false);
                return;
            }
        }
        // From here the value is copied as raw text, without decoding, so numbers and unreplaced
        // strings keep their spelling.
        if (!out)
            return;
        KRRequireWritableKey(key);
        KRWriteIndent(*out);
        KRWriteKey(*out, key, true);
        if (!text.empty()) {
            out->Write(" ", 1);
            out->Write(text.data(), static_cast<int32_t>(text.size()));
        }
        out->ApplyOutputManipulator(KRStreamEndLine);
    }

    // The quoted text as KRReadQuotedString reads it from a record.
    static void Decode(const std::string& quoted, TKRDynamicString& value)
    {
        // The stream takes a writable buffer, so it reads from a copy.
        std::string copy = quoted;
        TKRstrstreamFromBuffer stream(&copy[0], static_cast<int32_t>(copy.size()),
                                      KRTranscoderMacRoman, 1);
        KRReadQuotedString(stream, value, false);
    }

    QMStringList* fCollected;
    const QMStringList* fReplacements;
    uint32_t fIndex = 0;
};

// A reading stream over the bytes (a record of 0 bytes is an empty stream).
class TRecordInput {
public:
    // For 0 bytes the string still holds one character, so that there is an element to point at,
    // while the stream is told a length of 0.
    TRecordInput(const void* bytes, uint32_t size)
        : fCopy(size ? std::string(static_cast<const char*>(bytes), size) : std::string(1, '\0')),
          fStream(&fCopy[0], static_cast<int32_t>(size), KRTranscoderMacRoman, 1)
    {
        if (!size)
            fStream.SetEnd();
    }
    TKRstrstream& Get() { return fStream; }

private:
    // Must stay declared before fStream, which is constructed over this string's buffer and
    // destroyed before it.
    std::string fCopy;
    TKRstrstreamFromBuffer fStream;
};

} // namespace

// ---- 'Wind'

QMPartResourceCreator::QMPartResourceCreator() : QMEditorCreator(KFCode("Wind"))
{
    QMCreatePartKinds();
}

// Makes no part kinds, so the creators derived from this class leave that to the 'Wind' creator.
QMPartResourceCreator::QMPartResourceCreator(uint32_t type) : QMEditorCreator(type) {}

// As the base destructor this also runs for the 'Dlog' and 'Node' creators.
QMPartResourceCreator::~QMPartResourceCreator() { QMTearDownVisualEditor(); }

void* QMPartResourceCreator::CreateNewResourceData(uint32_t& size)
{
    TKRWindowInfo info;
    info.bounds = TKRRect(50, 50, 250, 250);
    info.closeBox = 1;
    info.resizable = 1;
    info.growState = 12;
    TKRCountedPtr<TKFWindoidPart> window;
    TKFWindoidPart::Create(window, info, KFWindoidKindDocument);
    if (!window)
        KR_THROW(KRErrOutOfMemory);
    return WindowRecordBytes(window.Get(), size);
}

void QMPartResourceCreator::OpenEditor(QMDocument* document, QMResourceDatabase* node,
                                       const TKRString& title, TKRCountedPtr<QMEditor>* out)
{
    QMWindowPartEditor::Create(document, node, title, out);
    // Every window edited visually has the samples at hand.
    if (out && *out)
        QMOpenPartPalette(false);
}

void QMPartResourceCreator::CollectStrings(const void* bytes, uint32_t size, QMStringList& out)
{
    if (!bytes)
        return;
    TRecordInput in(bytes, size);
    TStringWalker(&out, nullptr).Walk(in.Get(), nullptr, 0);
}

void QMPartResourceCreator::ReplaceStrings(void** bytes, uint32_t* size,
                                           const QMStringList& strings)
{
    if (!bytes || !size || !*bytes)
        return;
    // The walk reads a copy and writes to a separate stream, so an exception on malformed text
    // leaves the caller's block and size unchanged.
    TRecordInput in(*bytes, *size);
    TKRstrstream out(KRTranscoderMacRoman);
    TStringWalker(nullptr, &strings).Walk(in.Get(), &out, 0);
    if (out.Failed())
        KR_THROW(KRErrOutOfMemory);
    const uint32_t written = static_cast<uint32_t>(out.GetOffset());
    void* block = out.DetachBuffer();
    // When the stream has no buffer to give, a one-byte block stands in, so the caller still gets
    // a block that KRFree can release.
    if (!block)
        block = KRAllocate(1);
    // The old block is freed only once the new one is in hand, past the last step that raises an
    // error.
    KRFree(*bytes);
    *bytes = block;
    *size = written;
}

// ---- 'Dlog'

QMDialogPartCreator::QMDialogPartCreator() : QMPartResourceCreator(KFCode("Dlog"))
{
    fInfo.bounds = TKRRect(100, 100, 400, 400);
    fInfo.closeBox = 1;
    fInfo.resizable = 1;
}

void* QMDialogPartCreator::CreateNewResourceData(uint32_t& size)
{
    TKRCountedPtr<TKFDialogoidPart> dialog;
    TKFDialogoidPart::Create(dialog, fInfo);
    if (!dialog)
        KR_THROW(KRErrOutOfMemory);
    try {
        // WindowRecordBytes closes the window only once it has been called, so a failure before
        // that has to close it here.
        dialog->SetSize(TKRPoint(300, 300), true, false);
    } catch (...) {
        dialog->AsPart()->Close();
        throw;
    }
    return WindowRecordBytes(dialog.Get(), size);
}

// ---- 'Node'

QMNodePartCreator::QMNodePartCreator() : QMPartResourceCreator(KFCode("Node")) {}

void* QMNodePartCreator::CreateNewResourceData(uint32_t& size)
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    if (!node)
        KR_THROW(KRErrOutOfMemory);
    node->SetAnswersPartLookup(true);
    node->SetSize(TKRPoint(200, 200), true, false);
    // A bare node is not a window, so it goes straight to RecordBytes with no Close; the counted
    // pointer lets go of it on return.
    return RecordBytes(node.Get(), size);
}

// ---- the teardown

void QMTearDownVisualEditor()
{
    // Reached once per destroyed creator, so all three calls have to bear being repeated.
    QMDeletePartKinds();
    // The user's palette, when it changed; a failed write leaves the old file.
    QMSavePartPalette();
    QMCloseVisualEditorPanels();
}
