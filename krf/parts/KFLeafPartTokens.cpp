// The 'Part' token section: reading and writing a part's tokens.
#include "parts/KFLeafPart.h"

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"

namespace {

// White space and comments alone: a comment runs from '#' to the end of its line.
bool HoldsNoValue(const char* bytes, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        if (bytes[i] == '#') {
            while (i < length && bytes[i] != '\r' && bytes[i] != '\n')
                ++i;
            continue;
        }
        if (bytes[i] != ' ' && bytes[i] != '\t' && bytes[i] != '\r' && bytes[i] != '\n')
            return false;
    }
    return true;
}

// A position or size of the record; refused beyond what the geometry can add up.
TKRPoint ReadPartPoint(TKRiostream& stream)
{
    const TKRPoint point = KRReadTokenPoint(stream);
    if (!KFIsHeldPartCoordinate(point.x) || !KFIsHeldPartCoordinate(point.y))
        KR_THROW(KRErrBadFormat);
    return point;
}

} // namespace

// ---- the 'Part' section

uint32_t TKFLeafPart::GetSectionKey() { return KFCode("Part"); }

void TKFLeafPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("PIDT"):
        fPartID = KRReadTokenLong(stream);
        return;
    case KFCode("PInT"):
        fPartInfo.ReadBlock(stream);
        SetErasesBackground(fPartInfo.erasesBackground != 0);
        return;
    case KFCode("PPsT"):
        SetPosition(ReadPartPoint(stream), false, false);
        return;
    case KFCode("PSzT"):
        SetSize(ReadPartPoint(stream), false, false);
        return;
    case KFCode("Targ"):
        SetAcceptsFirstResponder(KRReadTokenBool(stream));
        return;
    case KFCode("GrpP"):
        fGroupFlag = static_cast<uint8_t>(KRReadTokenLong(stream));
        return;
    case KFCode("PVrs"):
        fPartVersion = KRReadTokenLong(stream);
        return;
    case KFCode("SwpP"):
        SetAlternatePosition(ReadPartPoint(stream));
        return;
    case KFCode("SwpS"):
        SetAlternateSize(ReadPartPoint(stream));
        return;
    case KFCode("wLnk"):
        if (!fWebLink)
            fWebLink = new TKRDynamicString;
        KRReadTokenStringInto(stream, *fWebLink);
        return;
    default:
        break;
    }
    // A key no class level knows: its value is skipped (or read by the delegate) and
    // kept as the text it was, so that writing the part gives it back.
    const int32_t start = stream.Tell();
    const bool consumed = fDelegate && fDelegate->ReadToken(this, key, stream);
    if (!consumed)
        TKRStreamBased::ReadToken(key, stream);
    const int32_t end = stream.Tell();
    if (start < 0 || end <= start)
        return;
    const int32_t length = end - start;
    char* buffer = static_cast<char*>(KRAllocate(static_cast<std::size_t>(length)));
    TKRDynamicString text;
    bool hasValue = false;
    try {
        stream.Seek(start, 0);
        stream.Read(buffer, length);
        // Only white space and comments: the key had no value (a brace closed the block
        // after it). Kept, the next entry's key would be read as its value after a round
        // trip, or the line end kept after a comment would grow by one at each.
        hasValue = !HoldsNoValue(buffer, length);
        // The kept form puts one space after the key itself: leave out the separator
        // read after it, or every read and write would add another blank.
        const int32_t skip = buffer[0] == ' ' || buffer[0] == '\t' ? 1 : 0;
        if (hasValue)
            text.SetText(buffer + skip, static_cast<uint32_t>(length - skip));
    } catch (...) {
        KRFree(buffer);
        throw;
    }
    KRFree(buffer);
    if (hasValue)
        AppendKeptToken(key, text);
}

void TKFLeafPart::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    if (fPartID != 0)
        KRWriteLongToken(stream, KFCode("PIDT"), fPartID);
    KRWriteStreamBasedBlock(fPartInfo, stream, KFCode("PInT"));
    KRWritePointToken(stream, KFCode("PPsT"), fPartPosition);
    KRWritePointToken(stream, KFCode("PSzT"), fPartSize);
    if (fAltPosition)
        KRWritePointToken(stream, KFCode("SwpP"), *fAltPosition);
    if (fAltSize)
        KRWritePointToken(stream, KFCode("SwpS"), *fAltSize);
    if (fWebLink)
        KRWriteStringToken(stream, KFCode("wLnk"), *fWebLink, true);
    // The flag as it was set or read: a class that answers by more (an edit text also
    // asks whether it is enabled) would otherwise write its answer of the moment.
    KRWriteBoolToken(stream, KFCode("Targ"), GetTargetMode() != 0);
    if (fGroupFlag != 0)
        KRWriteLongToken(stream, KFCode("GrpP"), fGroupFlag);
    KRWriteLongToken(stream, KFCode("PVrs"), fPartVersion);
    if (!fKeptTokens.IsEmpty())
        stream.Write(fKeptTokens.GetCString(), static_cast<int32_t>(fKeptTokens.GetByteLength()));
}

void TKFLeafPart::AppendKeptToken(uint32_t key, const TKRString& text)
{
    // The key as the token writer writes keys, which reads back as the same key: not
    // its number (read back as its first four digits) and without the spaces that pad
    // a short key (each would be one more blank before the value).
    TKRstrstream keyText(KRTranscoderUTF8);
    KRWriteKey(keyText, key, true);
    fKeptTokens.AppendBytes(reinterpret_cast<const char*>(keyText.GetStart()),
                            static_cast<uint32_t>(keyText.GetOffset()));
    fKeptTokens.AppendBytes(" ", 1);
    fKeptTokens.AppendBytes(text.GetCString(), text.GetByteLength());
    fKeptTokens.AppendBytes("\r", 1);
}

void TKFLeafPart::SetKeptTokenText(const TKRString& text) { fKeptTokens = text; }

void KFReadPart(TKFLeafPart* part, TKRiostream& stream)
{
    if (!part)
        KR_THROW(KRErrBadParameter);
    // The section key: the reader has chosen the class already.
    char key[KRTokenBufferSize];
    const KRErr read = KRReadRawToken(stream, key, false);
    if (read != KRNoErr)
        throw TKRException(read);
    // Before anything is read: the record may hold no 'PInT' at all.
    part->GetPartInfo().NoteClassEntries();
    static_cast<TKRStreamBased*>(part)->ReadBlock(stream);
    part->ReadSubParts(stream);
    if (IKFPartDelegate* delegate = part->GetDelegate())
        delegate->PartWasRead(part);
    part->SetPartVersion(1);
}

void KFWritePart(TKFLeafPart* part, TKRiostream& stream)
{
    if (!part)
        KR_THROW(KRErrBadParameter);
    static_cast<TKRStreamBased*>(part)->WriteBlock(stream);
    part->WriteSubParts(stream);
}
