#include "KRMenuResource.h"

#include <string>

#include "KRErrors.h"
#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceStream.h"
#include "KRString.h"
#include "KRTranscoder.h"

namespace {

// Menu id, four layout words, the enable flags.
constexpr uint32_t HeaderBytes = 5 * 2 + 4;
// Icon, key, mark and style.
constexpr uint32_t ItemByteCount = 4;
constexpr uint32_t CommandBytes = 4;
constexpr uint32_t IndexBytes = 4;

// One string item of the record. False when the data ends before the item does: the
// text is then empty and nothing past the data has been asked for. A plain name whose
// first byte is 0 gets a space there, so that it is not taken for the end of the list.
bool ReadItemString(TKRResourceStream& stream, TKRRecordReader& in, TKRString& text, bool isName)
{
    text.SetText("", 0);
    if (stream.GetStrings()) {
        if (in.Remaining() < IndexBytes)
            return false;
        in.String(text);
        return true;
    }
    if (in.Remaining() < 1)
        return false;
    const uint8_t length = in.UChar();
    if (length > in.Remaining())
        return false;
    if (length == 0)
        return true;
    std::string bytes(length, '\0');
    stream.Read(&bytes[0], length);
    if (!stream.IsClear())
        KR_THROW(KRErrBadFormat);
    if (isName && bytes[0] == '\0')
        bytes[0] = ' ';
    if (ITranscoder* transcoder = stream.GetTranscoder())
        text.SetEncodedText(bytes.data(), length, transcoder);
    else
        text.SetText(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

} // namespace

TKRResourceStream& KRReadMenuResource(TKRResourceStream& stream, TKRMenuResource& menu)
{
    TKRRecordReader in(stream);
    if (in.Remaining() < HeaderBytes)
        KR_THROW(KRErrBadFormat);
    menu.menuId = in.Short();
    for (int16_t& word : menu.layout)
        word = in.Short();
    menu.enableFlags = in.ULong();
    if (!ReadItemString(stream, in, menu.title, false))
        return stream;

    for (;;) {
        TKRMenuResourceItem item;
        if (!ReadItemString(stream, in, item.name, true) || item.name.IsEmpty())
            break;
        const uint32_t pad = (static_cast<uint32_t>(stream.Tell()) + ItemByteCount) & 1;
        if (in.Remaining() < ItemByteCount + pad + CommandBytes)
            break; // an item cut by the end of the data is no item
        item.icon = in.Char();
        item.key = in.Char();
        item.mark = in.UChar();
        item.style = in.Char();
        if (pad)
            in.UChar();
        item.command = in.Long();
        if (!menu.items.Append(item))
            KR_THROW(KRErrOutOfMemory);
    }
    return stream;
}

TKRResourceStream& KRWriteMenuResource(TKRResourceStream& stream, const TKRMenuResource& menu)
{
    stream.WriteShort(menu.menuId);
    for (int16_t word : menu.layout)
        stream.WriteShort(word);
    stream.WriteULong(menu.enableFlags);
    KRWriteRecordString(stream, menu.title);
    for (uint32_t i = 0; i < menu.items.GetCount(); ++i) {
        const TKRMenuResourceItem& item = menu.items[i];
        KRWriteRecordString(stream, item.name);
        stream.WriteChar(static_cast<char>(item.icon));
        stream.WriteChar(static_cast<char>(item.key));
        stream.WriteUChar(item.mark);
        stream.WriteChar(static_cast<char>(item.style));
        if (stream.Tell() & 1)
            stream.WriteUChar(0);
        stream.WriteLong(item.command);
    }
    // The empty name ends the items.
    KRWriteRecordString(stream, TKRString255());
    return stream;
}
