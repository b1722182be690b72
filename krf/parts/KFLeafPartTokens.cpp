// The 'Part' token section: reading and writing a part's tokens.
#include "parts/KFLeafPart.h"

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRTokenValues.h"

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
        SetPosition(KRReadTokenPoint(stream), false, false);
        return;
    case KFCode("PSzT"):
        SetSize(KRReadTokenPoint(stream), false, false);
        return;
    case KFCode("Targ"):
        SetAcceptsFirstResponder(KRReadTokenBool(stream));
        return;
    case KFCode("PVrs"):
        fPartVersion = KRReadTokenLong(stream);
        return;
    case KFCode("SwpP"):
        SetAlternatePosition(KRReadTokenPoint(stream));
        return;
    case KFCode("SwpS"):
        SetAlternateSize(KRReadTokenPoint(stream));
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
    TKRDynamicString text;
    int32_t from = start;
    // The kept form puts one space after the key itself: leave out the separator read
    // after it, or every read and write would add another blank.
    if (from >= 0 && end > from) {
        char first = 0;
        stream.Seek(from, 0);
        stream.Read(&first, 1);
        if (first == ' ' || first == '\t')
            ++from;
    }
    if (from >= 0 && end > from) {
        const int32_t length = end - from;
        char* buffer = static_cast<char*>(KRAllocate(static_cast<std::size_t>(length)));
        try {
            stream.Seek(from, 0);
            stream.Read(buffer, length);
            text.SetText(buffer, static_cast<uint32_t>(length));
        } catch (...) {
            KRFree(buffer);
            throw;
        }
        KRFree(buffer);
    }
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
    KRWriteBoolToken(stream, KFCode("Targ"), AcceptsFirstResponder());
    KRWriteLongToken(stream, KFCode("PVrs"), fPartVersion);
    if (!fKeptTokens.IsEmpty())
        stream.Write(fKeptTokens.GetCString(), static_cast<int32_t>(fKeptTokens.GetByteLength()));
}

void TKFLeafPart::AppendKeptToken(uint32_t key, const TKRString& text)
{
    TKRString15 keyText;
    keyText.SetNumberOrCode(key, false);
    fKeptTokens.AppendBytes(keyText.GetCString(), keyText.GetByteLength());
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
