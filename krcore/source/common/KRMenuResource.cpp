#include "KRMenuResource.h"

#include "KRResourceStream.h"

namespace {

// One string of a resource record: a resource stream that collects localisable strings
// takes it as an index; any other stream gets the text itself.
void WriteRecordString(TKRiostream& stream, const TKRString& text)
{
    auto* resource = dynamic_cast<TKRResourceStream*>(&stream);
    if (resource && resource->WriteLocalizedString(text, 4))
        return;
    stream.WriteText(text);
}

} // namespace

TKRiostream& KRWriteMenuResource(TKRiostream& stream, const TMenuResourceRecord& menu)
{
    stream.WriteShort(menu.menuId);
    for (int16_t field : menu.header)
        stream.WriteShort(field);
    stream.WriteULong(menu.flags);
    WriteRecordString(stream, menu.title);
    for (uint32_t i = 0; i < menu.items.GetCount(); ++i) {
        const TMenuResourceItem& item = menu.items[i];
        WriteRecordString(stream, item.name);
        stream.WriteChar(static_cast<char>(item.icon));
        stream.WriteChar(static_cast<char>(item.key));
        stream.WriteChar(static_cast<char>(item.mark));
        stream.WriteChar(static_cast<char>(item.style));
        if (stream.Tell() & 1)
            stream.WriteUChar(0);
        stream.WriteULong(item.command);
    }
    // The empty name ends the items.
    WriteRecordString(stream, TKRString255());
    return stream;
}
