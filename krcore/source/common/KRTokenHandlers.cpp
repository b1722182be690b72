/*
 * Converts window information, text styles and RGB colours to and from keyed token entries. Each
 * free function wraps the caller's record in a handler that lives for one call, then hands it to
 * the shared block code. A handler's WriteTokens puts out the base class's entries before its own,
 * while ReadToken takes one key, reads that entry's value and stores it through Change(). Keys a
 * handler does not know go on to the base class. No state is kept here between entries.
 */
#include "KRTokenHandlers.h"

#include "KRException.h"
#include "KRGlobals.h"
#include "KRToken.h"
#include "KRTokenValues.h"

namespace {

constexpr uint32_t Key(const char (&c)[5])
{
    // Packs four characters with the first in the high byte, so Key("Clos") is 0x436C6F73. Going
    // through uint8_t keeps a negative char from spreading its sign over the higher bytes. The
    // parameter type takes only literals of four characters plus the terminator, which is why "Flt
    // " carries a space.
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// A key and the record field its entry holds.
template <class Record, class Field> struct TFieldKey {
    uint32_t key;
    // A pointer to member names the field without needing a record; the loops below apply it to
    // the record at hand with .* and so need no case per field.
    Field Record::*field;
};

// The window's yes/no entries; any non-zero value reads as 1.
constexpr TFieldKey<TKRWindowInfo, uint8_t> kWindowFlagKeys[] = {
    {Key("Clos"), &TKRWindowInfo::closeBox},         {Key("Resz"), &TKRWindowInfo::resizable},
    {Key("Flt "), &TKRWindowInfo::floating},         {Key("Togl"), &TKRWindowInfo::toggle},
    {Key("Zoom"), &TKRWindowInfo::zoomBox},          {Key("Dock"), &TKRWindowInfo::dockable},
    {Key("ClkS"), &TKRWindowInfo::clickS},           {Key("Dokd"), &TKRWindowInfo::docked},
    {Key("IniV"), &TKRWindowInfo::initiallyVisible},
};

// The colour's channels in the order they are written.
constexpr TFieldKey<TKRColorRGB16, uint16_t> kColourKeys[] = {
    {Key("RedT"), &TKRColorRGB16::red},
    {Key("GrnT"), &TKRColorRGB16::green},
    {Key("BluT"), &TKRColorRGB16::blue},
};

// A quoted entry encoded through the stream's transcoder, as the token readers decode
// it: raw bytes read back through a Mac Roman or code-page stream would be taken as
// that encoding's characters and grow at every round trip.
void WriteEncodedQuotedEntry(TKRiostream& stream, uint32_t key, const TKRString& value)
{
    // Checked ahead of the indent, so a refused key leaves nothing of this entry in the stream.
    KRRequireWritableKey(key);
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    // A quote ends a word for the tokenizer, so the compact form can do without the space after
    // the key.
    if (!KRGetTokenState(stream)->compact)
        stream.Write(" ", 1);
    TKRDynamicString converted;
    value.CopyTransliterated(converted);
    stream.WriteEscapedText(converted);
    stream.ApplyOutputManipulator(KRStreamEndLine);
}

template <class Handler, class Record>
void WriteRecordBlock(TKRiostream& stream, uint32_t key, const Record& record)
{
    // The handler gets a pointer to a const record, which WriteTokens reads through Get(). Handler
    // cannot be deduced, so callers name it and leave Record to the compiler.
    Handler handler(&record);
    KRWriteStreamBasedBlock(handler, stream, key);
}

template <class Handler, class Record> void ReadRecordBlock(TKRiostream& stream, Record& record)
{
    // Nothing here undoes fields already stored when a later entry throws.
    Handler handler(&record);
    handler.ReadBlock(stream);
}

} // namespace

// ---- window information

void TKRWindowInfoTokenHandler::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    const TKRWindowInfo& info = Get();
    KRWriteULongToken(stream, Key("WndT"), info.kind);
    KRWriteBoolToken(stream, Key("Clos"), info.closeBox != 0);
    KRWriteBoolToken(stream, Key("Resz"), info.resizable != 0);
    KRWriteRectToken(stream, Key("RLim"), info.resizeLimits);
    KRWriteBoolToken(stream, Key("Flt "), info.floating != 0);
    KRWriteBoolToken(stream, Key("Togl"), info.toggle != 0);
    KRWriteBoolToken(stream, Key("Zoom"), info.zoomBox != 0);
    KRWriteBoolToken(stream, Key("Dock"), info.dockable != 0);
    KRWriteBoolToken(stream, Key("ClkS"), info.clickS != 0);
    KRWriteStringToken(stream, Key("Titl"), info.title, true);
    KRWriteRectToken(stream, Key("Bnds"), info.bounds);
    KRWriteULongToken(stream, Key("SzSt"), info.sizeState);
    KRWriteBoolToken(stream, Key("Dokd"), info.docked != 0);
    KRWriteULongToken(stream, Key("GrwS"), info.growState);
    KRWriteBoolToken(stream, Key("IniV"), info.initiallyVisible != 0);
}

void TKRWindowInfoTokenHandler::ReadToken(uint32_t key, TKRiostream& stream)
{
    // This table serves reading alone: a new flag also needs its own line in WriteTokens. It is
    // searched before the switch, so a key present in both would never reach its case.
    for (const auto& entry : kWindowFlagKeys) {
        if (entry.key == key) {
            // A constant record is refused before the value is read.
            uint8_t& flag = Change().*entry.field;
            flag = KRReadTokenBool(stream) ? 1 : 0;
            return;
        }
    }
    switch (key) {
    case Key("WndT"):
        Change().kind = KRReadTokenUInt(stream);
        return;
    case Key("RLim"):
        Change().resizeLimits = KRReadTokenRect(stream);
        return;
    case Key("Titl"):
        Change().title = KRReadTokenString(stream);
        // The name has no entry of its own and follows the title, so this line must come after the
        // title is stored.
        Change().name = Get().title;
        return;
    case Key("Bnds"):
        Change().bounds = KRReadTokenRect(stream);
        return;
    case Key("SzSt"):
        Change().sizeState = KRReadTokenUInt(stream);
        return;
    case Key("GrwS"):
        Change().growState = KRReadTokenUInt(stream);
        return;
    default:
        // The value of an unknown key has not been read yet, so the base class finds it still
        // waiting in the stream.
        TKRStreamBased::ReadToken(key, stream);
    }
}

// ---- text styles

void TKRTextStyleTokenHandler::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    const TKRTextStyle& style = Get();
    TKRString255 name;
    style.GetFontName(name);
    KRWriteULongToken(stream, Key("Face"), style.GetFace());
    // A size above 32767 goes out as a negative short, and the cast in ReadToken restores it:
    // 40000 is written as -25536 and becomes 40000 again.
    KRWriteShortToken(stream, Key("LogS"), static_cast<int16_t>(style.GetSize()));
    WriteEncodedQuotedEntry(stream, Key("FntN"), name);
    KRWriteShortToken(stream, Key("UISt"), static_cast<int16_t>(style.standardStyle));
}

void TKRTextStyleTokenHandler::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case Key("Face"):
        Change().SetFace(static_cast<uint16_t>(KRReadTokenUInt(stream)));
        break;
    case Key("LogS"):
        Change().SetSize(static_cast<uint16_t>(KRReadTokenShort(stream)));
        break;
    case Key("FntN"):
        Change().SetFontName(KRReadTokenWord(stream));
        break;
    case Key("UISt"): {
        // Outside data: an index beyond the table is a bad token.
        const int32_t index = KRReadTokenShort(stream);
        // Besides the table's own indexes, -1 is accepted. The test stands before Change(), so a
        // refused index leaves the record as it was.
        if (index < -1 || index >= KRStandardTextStyleCount)
            KRThrowTokenFormatError();
        Change().SetStandardStyle(index);
        break;
    }
    default:
        TKRStreamBased::ReadToken(key, stream);
    }
}

// ---- RGB colours

void TKRRGBColorTokenHandler::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    // The same table drives ReadToken, so a channel added to it is both written and read.
    for (const auto& entry : kColourKeys)
        KRWriteUShortToken(stream, entry.key, Get().*entry.field);
}

void TKRRGBColorTokenHandler::ReadToken(uint32_t key, TKRiostream& stream)
{
    for (const auto& entry : kColourKeys) {
        if (entry.key == key) {
            // The value is read first, then a constant record is refused.
            uint16_t value = KRReadTokenUShort(stream);
            Change().*entry.field = value;
            return;
        }
    }
    TKRStreamBased::ReadToken(key, stream);
}

// ---- free functions

void KRWriteWindowInfoToken(TKRiostream& stream, uint32_t key, const TKRWindowInfo& info)
{
    WriteRecordBlock<TKRWindowInfoTokenHandler>(stream, key, info);
}

void KRReadWindowInfoToken(TKRiostream& stream, TKRWindowInfo& info)
{
    ReadRecordBlock<TKRWindowInfoTokenHandler>(stream, info);
}

void KRWriteTextStyleToken(TKRiostream& stream, uint32_t key, const TKRTextStyle& style)
{
    // Such a style leaves no entry at all, not even an empty block, so a reader keeps whatever its
    // record already held. Size and font name play no part in the test; standard style 2 with face
    // 1 is still written.
    if (style.standardStyle == 2 && style.face == 0)
        return;
    WriteRecordBlock<TKRTextStyleTokenHandler>(stream, key, style);
}

void KRReadTextStyleToken(TKRiostream& stream, TKRTextStyle& style)
{
    ReadRecordBlock<TKRTextStyleTokenHandler>(stream, style);
}

void KRWriteRGBColorToken(TKRiostream& stream, uint32_t key, const TKRColorRGB16& colour)
{
    // Written for every colour, black included; there is no default that is left out as with text
    // styles.
    WriteRecordBlock<TKRRGBColorTokenHandler>(stream, key, colour);
}

void KRReadRGBColorToken(TKRiostream& stream, TKRColorRGB16& colour)
{
    ReadRecordBlock<TKRRGBColorTokenHandler>(stream, colour);
}
