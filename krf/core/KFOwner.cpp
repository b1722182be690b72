/*
 * Keeps two lists for an owner: pointers to its windows, and blocks of preference text stored
 * under a key. A writer's state is written to a memory stream whose buffer becomes a record's
 * text, and is read back later through a stream over that text. The same records are saved and
 * loaded as the 'wind' list of the owner's token block, with FindPrefsRecord as the common way to
 * look one up by key, empty it or add it. The text belongs to the record and is freed by hand.
 */
#include "core/KFOwner.h"

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRString.h"
#include "KRToken.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "core/KFApplicationLink.h"
#include "core/KFPrefsWriter.h"
#include "windows/KFBaseWindow.h"

namespace {

// The lines the owner's errors name.
enum : int32_t {
    kLineAddWindow = 90,
    kLineReadEntry = 304,
    kLineReadPrefs = 312,
    kLineDefaultWriter = 329,
    kLineDefaultRecord = 335,
    kLineStoreWriter = 351,
    kLineStoreRecord = 354,
};

// Does not return, so callers can go on to use the pointer they tested without an else branch.
[[noreturn]] void ThrowBadParameter(int32_t line)
{
    KRThrow(KRErrBadParameter, KFOwnerSourcePath, line);
}

bool IsLineEnd(uint8_t byte) { return byte == '\r' || byte == '\n'; }

bool IsWhite(uint8_t byte) { return byte == ' ' || byte == '\t' || IsLineEnd(byte); }

// Built on first use, so code that runs during static initialization can reach it whatever the
// order. The cell holds a counted reference and so keeps the current owner alive.
TKRCountedPtr<TKFOwner>& CurrentOwnerCell()
{
    static TKRCountedPtr<TKFOwner> owner;
    return owner;
}

// Hands the stream's text to the record. Reading an entry of the 'wind' list captures
// a block only up to its closing brace, so the white space after it is not kept here
// either: a record written and read back keeps its bytes. A record left with no text
// holds none at all.
void TakeStreamText(TKFPrefsRecord& record, TKRstrstream& stream)
{
    // A failed stream may hold only part of a block, so the record stays as the caller prepared
    // it.
    if (stream.Failed())
        return;
    // The write position serves as the length, so the stream must still stand at the end of what
    // was written.
    uint32_t size = static_cast<uint32_t>(stream.GetOffset());
    const uint8_t* start = stream.GetStart();
    // Only the size shrinks, the buffer does not: "{a}" followed by CR and LF has an offset of 5
    // and is recorded with size 3.
    while (size > 0 && IsWhite(start[size - 1]))
        --size;
    if (size == 0)
        return;
    // The buffer now belongs to the record and is freed later with KRFree. The record must hold no
    // text at this point, or the old block would leak; the callers make sure by fetching it for
    // writing.
    record.data = stream.DetachBuffer();
    record.size = size;
}

} // namespace

TKFOwner::TKFOwner() {}

TKFOwner::~TKFOwner()
{
    // The records are plain structs without a destructor, so their text has to be freed here
    // before the array goes.
    for (uint32_t i = 0; i < fPrefsRecords.GetCount(); ++i) {
        KRFree(fPrefsRecords[i].data);
        fPrefsRecords[i].data = nullptr;
    }
}

uint8_t TKFOwner::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFCloseWindowMessage) {
        CloseOwnedWindow(reinterpret_cast<TKFBaseWindow*>(data));
        // A nonzero result ends the message's way: TKFResponder::ReceiveMessage passes on only
        // what returned 0.
        return 1;
    }
    return TKFActionResponder::HandleMessage(code, sender, data);
}

// ---- windows

void TKFOwner::AddWindow(TKFBaseWindow* window)
{
    if (!window)
        ThrowBadParameter(kLineAddWindow);
    bool listed = false;
    for (uint32_t i = 0; i < fWindows.GetCount() && !listed; ++i)
        listed = fWindows[i] == window;
    // The append comes before SetOwner, so a window that cannot be listed does not get this owner.
    if (!listed && !fWindows.Append(window))
        KR_THROW(KRErrOutOfMemory);
    window->SetOwner(this);
}

bool TKFOwner::CanCloseWindows() { return true; }

bool TKFOwner::CanCloseWindow(TKFBaseWindow*) { return true; }

// Closing here means no more than leaving the lists; the window object itself is not destroyed by
// this step.
void TKFOwner::CloseOwnedWindow(TKFBaseWindow* window) { RemoveWindow(window); }

int32_t TKFOwner::GetOwnerKind() { return 1; }

void TKFOwner::RemoveWindow(TKFBaseWindow* window)
{
    TKFOwner* application = KFGetApplicationOwner();
    // The comparison with this also ends the recursion: in the nested call the application finds
    // itself and goes straight to its own list.
    if (application && application != this)
        application->RemoveWindow(window);
    for (uint32_t i = 0; i < fWindows.GetCount(); ++i) {
        if (fWindows[i] == window) {
            fWindows.RemoveElements(i, 1);
            return;
        }
    }
}

TKFBaseWindow* TKFOwner::GetWindow(uint32_t index) const
{
    return index < fWindows.GetCount() ? fWindows[index] : nullptr;
}

TKFBaseWindow* TKFOwner::FindWindowByPrefsKey(uint32_t key) const
{
    for (uint32_t i = 0; i < fWindows.GetCount(); ++i)
        if (fWindows[i]->GetPrefsKey() == key)
            return fWindows[i];
    return nullptr;
}

// ---- preference records

TKFPrefsRecord* TKFOwner::FindPrefsRecord(uint32_t key, bool forWriting)
{
    // The result points into the array, so it must not be kept across a call that may append
    // another record.
    for (uint32_t i = 0; i < fPrefsRecords.GetCount(); ++i) {
        TKFPrefsRecord& record = fPrefsRecords[i];
        if (record.key != key)
            continue;
        // Only the text goes. The entry keeps its key and its place, so the order of the saved
        // list does not change.
        if (forWriting) {
            KRFree(record.data);
            record.data = nullptr;
            record.size = 0;
        }
        return &record;
    }
    if (!forWriting)
        return nullptr;
    const TKFPrefsRecord fresh = {key, nullptr, 0};
    bool appended = false;
    try {
        appended = fPrefsRecords.Append(fresh);
    } catch (const TKRException&) {
        appended = false; // the callers report a record that cannot be made
    }
    return appended ? &fPrefsRecords[fPrefsRecords.GetCount() - 1] : nullptr;
}

void TKFOwner::ReadWindowPrefs(TKFPrefsWriter* writer)
{
    if (!writer)
        ThrowBadParameter(kLineReadPrefs);
    TKFPrefsRecord* record = FindPrefsRecord(writer->GetPrefsKey(), false);
    // The second key is tried only when the first has no record at all. A record that exists
    // without text ends the search, and then nothing is read.
    if (!record)
        record = FindPrefsRecord(writer->GetPrefsIndex(), false);
    if (!record || !record->data)
        return;
    TKRstrstreamFromBuffer stream(record->data, static_cast<int32_t>(record->size),
                                  KRTranscoderUTF8, 1);
    writer->ReadPrefsBlock(stream);
}

void TKFOwner::SetDefaultWindowPrefs(TKFPrefsWriter* writer, const TKRString& text)
{
    if (!writer)
        ThrowBadParameter(kLineDefaultWriter);
    // A record counts as present even when it holds no text.
    if (FindPrefsRecord(writer->GetPrefsKey(), false))
        return;
    // The lookup above found nothing, so this call appends a new record with null data, ready for
    // TakeStreamText.
    TKFPrefsRecord* record = FindPrefsRecord(writer->GetPrefsKey(), true);
    if (!record)
        ThrowBadParameter(kLineDefaultRecord);
    TKRstrstream stream(KRTranscoderUTF8);
    // The text is token text already: its bytes as they are.
    stream.Write(text.GetCString(), static_cast<int32_t>(text.GetByteLength()));
    TakeStreamText(*record, stream);
}

void TKFOwner::StoreWindowPrefs(TKFPrefsWriter* writer)
{
    if (!writer)
        ThrowBadParameter(kLineStoreWriter);
    const uint32_t key = writer->GetPrefsKey();
    // The record's old text stays until the new block is written: a writer that raises
    // must not cost the window its saved state.
    if (!FindPrefsRecord(key, false) && !FindPrefsRecord(key, true))
        ThrowBadParameter(kLineStoreRecord);
    // The block is built in memory in full before the stored text is touched.
    TKRstrstream stream(KRTranscoderUTF8);
    writer->WritePrefsBlock(stream);
    // The writer may have added records meanwhile: look the record up again.
    TKFPrefsRecord* record = FindPrefsRecord(key, true);
    // The second lookup was for writing and has just freed the old text, so the new buffer can be
    // put in directly.
    if (record)
        TakeStreamText(*record, stream);
}

// ---- the token block

void TKFOwner::ReadToken(uint32_t key, TKRiostream& stream)
{
    // Each entry's key is the key of its record and can have any value, so the list is read with
    // the wildcard instead of one fixed key.
    if (key == KFWindowPrefsListKey)
        ReadTokenList(KRTokenWildcardKey, stream, nullptr);
    else
        TKRStreamBased::ReadToken(key, stream);
}

void TKFOwner::ReadIndexedToken(uint32_t key, TKRiostream& stream, void*)
{
    // A key that occurs twice in the list keeps the later block, because fetching for writing
    // frees the earlier text.
    TKFPrefsRecord* record = FindPrefsRecord(key, true);
    if (!record)
        ThrowBadParameter(kLineReadEntry);
    uint8_t* text = nullptr;
    int32_t length = 0;
    KRReadBlockAsText(stream, &text, &length);
    if (text) {
        // The record takes over the buffer; without one it stays present but empty.
        record->data = text;
        record->size = static_cast<uint32_t>(length);
    }
}

void TKFOwner::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    // Listed windows that keep their preferences here are stored first, so the list carries their
    // present state. Records of windows no longer listed go out as they were last stored. Key 0
    // means that a window keeps nothing.
    for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList(); ++i) {
        TKFBaseWindow* window = TKFBaseWindow::GetWindowListEntry(i);
        if (window && window->GetPrefsKey() != 0 && window->GetPrefsOwner() == this)
            StoreWindowPrefs(window);
    }
    // The count must be taken after the loop, since StoreWindowPrefs may have appended records.
    WriteTokenListN(KFWindowPrefsListKey, stream, fPrefsRecords.GetCount());
}

// The index alone picks the record; the key and list arguments are not needed.
void TKFOwner::WriteIndexedToken(uint32_t, TKRiostream& stream, const void*, uint32_t index)
{
    if (index >= fPrefsRecords.GetCount())
        return;
    const TKFPrefsRecord& record = fPrefsRecords[index];
    // A key without a block would take the next entry as its value when read.
    if (!record.data || record.size == 0)
        return;
    KRWriteIndent(stream);
    KRWriteKey(stream, record.key, true);
    stream.Write(record.data, static_cast<int32_t>(record.size));
    // Text from TakeStreamText has its trailing white space cut, so the line end is supplied here
    // to keep the next key on a line of its own. Reading the last byte relies on the size check
    // above.
    if (!IsLineEnd(record.data[record.size - 1]))
        stream.ApplyOutputManipulator(KRStreamEndLine);
}

// ---- the current owner

void KFSetCurrentOwner(TKFOwner* owner) { CurrentOwnerCell() = owner; }

TKFOwner* KFGetCurrentOwner() { return CurrentOwnerCell().Get(); }

// ---- clearing a window's owner

TKFClearOwnerAction::TKFClearOwnerAction(int32_t command, TKFActionResponder* owner,
                                         TKFBaseWindow* window)
    : TKFAction(command, owner, false, false, nullptr), fWindow(window)
{
}

TKFClearOwnerAction::~TKFClearOwnerAction() {}

void TKFClearOwnerAction::DoIt()
{
    if (!fWindow)
        return;
    // Clearing the pointer afterwards releases the window and makes a second DoIt do nothing.
    fWindow->SetOwner(nullptr);
    fWindow = nullptr;
}
