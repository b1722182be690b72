#include "KRMenuResource.h"

namespace {

// One string of a resource record. A stream that collects localisable strings will
// be offered the string first once such streams exist; every stream today takes it
// through its text write.
void WriteRecordString(TKRiostream& stream, const TKRString& text) { stream.WriteText(text); }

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
