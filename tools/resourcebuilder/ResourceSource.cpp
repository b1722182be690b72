/*
 * Compiles resource descriptions written as text into binary resources and saves them in one
 * resource file. KRBuildResourceFile loads each source, lets a TSourceReader turn its blocks into
 * typed byte records, refuses a type and id made twice, and only then writes the output through a
 * temporary file. The reader gathers a block's entries first and encodes them at its closing
 * brace. Problems leave as a TResourceSourceError naming a file and line; the framework's own
 * exceptions are caught on the way and turned into one.
 */
#include "ResourceSource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "KRByteSwapStream.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRMenuResource.h"
#include "KRReplacingFile.h"
#include "KRResourceFile.h"
#include "KRResourceFormat.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRSheetRecords.h"
#include "KRToken.h"
#include "KRTranscoder.h"
#include "KRUIImage.h"
#include "KRstrstream.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"

namespace {

// Takes the top byte first, so 0x41424344 reads "ABCD".
std::string CodeText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((code >> shift) & 0xFF);
    return text;
}

// The cast to 32 bits keeps a negative code at eight digits: -1 prints as 0xFFFFFFFF, which fits
// the 16-byte buffer with its terminator.
std::string ErrorText(const TKRException& e)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX",
                  static_cast<unsigned long>(static_cast<uint32_t>(e.GetCode())));
    return std::string("error ") + code;
}

// One source being read: the text, the stream over it and where errors point.
class TSourceReader {
public:
    // The stream is built over the reader's own copy of the text, not the caller's string, so the
    // caller's may go away.
    TSourceReader(const std::string& fileName, const std::string& text)
        : fFileName(fileName), fText(text),
          fStream(const_cast<char*>(fText.data()), static_cast<int32_t>(fText.size()),
                  KRTranscoderUTF8, 1)
    {
    }

    // Each round takes a type code and then its block. The end of the text is legal only here,
    // between resources; an empty text gives an empty list, and one bad resource discards the
    // whole source by throwing.
    std::vector<TBuiltResource> ReadAll()
    {
        std::vector<TBuiltResource> resources;
        for (;;) {
            std::string token;
            if (!NextToken(token, false))
                break;
            resources.push_back(ReadResource(KRKeyFromString(token.c_str())));
        }
        return resources;
    }

private:
    // Points at where the stream stands now, which is just after the token that was refused.
    [[noreturn]] void Fail(const std::string& message) { FailAt(Offset(), message); }

    // For faults noticed later than they arose: callers pass an offset saved earlier, such as the
    // start of a resource whose closing brace has already been read.
    [[noreturn]] void FailAt(int32_t offset, const std::string& message)
    {
        TResourceSourceError error;
        error.file = fFileName;
        error.line = LineAt(offset);
        error.message = message;
        throw error;
    }

    int32_t Offset() { return fStream.GetOffset(); }

    int32_t LineAt(int32_t offset) const
    {
        int32_t line = 1;
        for (int32_t i = 0; i < offset && i < static_cast<int32_t>(fText.size()); ++i)
            if (fText[static_cast<size_t>(i)] == '\n')
                ++line;
        return line;
    }

    // False at the end of the text.
    bool NextToken(std::string& token, bool keepRaw)
    {
        char buffer[KRTokenBufferSize];
        KRErr read = KRNoErr;
        try {
            // The token reader can fail by exception or by returned code, and both end in a source
            // error; only KRErrEndOfFile is passed back as a plain answer.
            read = KRReadRawToken(fStream, buffer, keepRaw);
        } catch (const TKRException& e) {
            Fail("bad token (" + ErrorText(e) + ")");
        }
        if (read == KRErrEndOfFile)
            return false;
        if (read != KRNoErr)
            Fail("bad token");
        token = buffer;
        return true;
    }

    // Used wherever a block is still open, so running out of text there is an error and not an
    // end.
    std::string RequireToken(bool keepRaw)
    {
        std::string token;
        if (!NextToken(token, keepRaw))
            Fail("the text ends inside a block");
        return token;
    }

    void RequireBegin()
    {
        if (!KRIsBeginBlock(RequireToken(false).c_str()))
            Fail("\"{\" expected");
    }

    // Both bounds are allowed values. Parsing in 64 bits lets 2147483648 reach the range check
    // unwrapped, and strtoll clamps still longer numbers, which then fail it too. "12a" is refused
    // because parsing stops at the letter; an empty token needs its own test, since there the end
    // is reached at once.
    int32_t Number(int32_t low, int32_t high)
    {
        const std::string token = RequireToken(false);
        char* end = nullptr;
        const long long value = std::strtoll(token.c_str(), &end, 10);
        if (token.empty() || *end != '\0')
            Fail("a number expected, not \"" + token + "\"");
        if (value < low || value > high)
            Fail("the number " + token + " is out of range");
        return static_cast<int32_t>(value);
    }

    // The length is in bytes, one to four. Braces are short enough to pass that test, so they are
    // refused by name; otherwise a missing code would swallow the block's end.
    uint32_t Code()
    {
        const std::string token = RequireToken(false);
        if (token.empty() || token.size() > 4 || KRIsBeginBlock(token.c_str()) ||
            KRIsEndBlock(token.c_str()))
            Fail("a four-character code expected, not \"" + token + "\"");
        return KRKeyFromString(token.c_str());
    }

    // A quoted string with the core's escapes, as UTF-8.
    TKRDynamicString Quoted()
    {
        // Read raw because the quotes prove that it is a string and the escapes are still to be
        // resolved below.
        const std::string token = RequireToken(true);
        // The length test keeps a lone quote mark from counting as both opening and closing one.
        if (token.size() < 2 || token.front() != '"' || token.back() != '"')
            Fail("a quoted string expected");
        std::string text;
        for (size_t i = 1; i + 1 < token.size(); ++i) {
            char c = token[i];
            // A backslash or a byte of value 1 makes the next byte literal: the six raw characters
            // "a\"b" become a"b, and a backslash before n gives just the letter n. The bound stops
            // an escape from taking the closing quote; a backslash right before it is kept as
            // itself.
            if ((c == '\\' || c == 1) && i + 2 < token.size())
                c = token[++i];
            text += c;
        }
        TKRDynamicString value;
        if (!text.empty())
            value.SetText(text.data(), static_cast<uint32_t>(text.size()));
        return value;
    }

    // The next key of a block; false at its closing brace.
    bool NextKey(uint32_t& key)
    {
        const std::string token = RequireToken(false);
        if (KRIsEndBlock(token.c_str()))
            return false;
        // A block may only follow a key; without this check the brace would be taken for a key
        // code.
        if (KRIsBeginBlock(token.c_str()))
            Fail("a key expected before \"{\"");
        key = KRKeyFromString(token.c_str());
        return true;
    }

    [[noreturn]] void UnknownKey(uint32_t key, uint32_t type)
    {
        Fail("unknown key '" + CodeText(key) + "' in a '" + CodeText(type) + "' resource");
    }

    // Takes the bytes from the start up to the current position, so a writer must leave the stream
    // at the end of its output. They are copied because the callers' streams are local.
    static void PutBytes(TBuiltResource& resource, TKRstrstream& stream)
    {
        const uint8_t* start = stream.GetStart();
        resource.bytes.assign(start, start + stream.GetOffset());
    }

    // Works in two passes: the loop collects entries, then the second half encodes them once the
    // id is known. A new type has to be added to the list of accepted types, the entry switch and
    // the encoding switch; left out of the latter two, it would be handled as a part tree.
    TBuiltResource ReadResource(uint32_t type)
    {
        // Kept so that errors about the resource as a whole point at its beginning instead of its
        // closing brace.
        const int32_t start = Offset();
        RequireBegin();
        TBuiltResource resource;
        resource.type = type;
        bool identified = false;
        switch (type) {
        case KFCode("STR#"):
        case KFCode("FTYP"):
        case KFCode("CMNU"):
        case KFCode("MBAR"):
        case KFCode("Text"):
        case KFCode("PMap"):
        case KFCode("prfs"):
        case KFCode("Body"):
        case KFCode("UImg"):
        case KFCode("CICN"):
        case KFCode("CURS"):
        case KFCode("Wind"):
        case KFCode("Dlog"):
        case KFCode("Node"):
        case KFCode("ctpw"):
            break;
        default:
            FailAt(start, "no source kind for resources of type '" + CodeText(type) + "'");
        }
        // The record's own entries, gathered while the block is read.
        TStringListResourceRecord strings;
        TFileTypeResourceRecord fileTypes;
        TKRMenuResource menu;
        std::vector<int16_t> menus;
        TKRDynamicString text;
        // A flag and not a test for empty text, because an empty first line still counts: the
        // lines "" and "b" must give a carriage return followed by b.
        bool firstLine = true;
        TPMapResourceRecord parameters;
        std::string tokens;
        UImage image;
        Cursor cursor;
        bool partRead = false;
        int16_t width = 0;
        // Zero is a valid value, so whether one was given needs its own flag.
        bool widthRead = false;
        uint32_t key = 0;
        while (NextKey(key)) {
            // Keys shared by all types come first. Their continue goes on to the next key, past
            // the type's own switch, which would refuse them. When one is repeated, the last value
            // holds.
            switch (key) {
            case KFCode("RsID"):
                resource.id = static_cast<int16_t>(Number(-32768, 32767));
                identified = true;
                continue;
            case KFCode("Name"): {
                const TKRDynamicString name = Quoted();
                resource.name.assign(name.GetCString(), name.GetByteLength());
                // Set even for an empty string, so a resource named "" stays distinct from one
                // without a name.
                resource.named = true;
                continue;
            }
            case KFCode("Attr"):
                resource.attributes = static_cast<uint8_t>(Number(0, 255));
                continue;
            default:
                break;
            }
            switch (type) {
            case KFCode("STR#"):
                if (key != KFCode("Strg"))
                    UnknownKey(key, type);
                strings.strings.Append(Quoted());
                break;
            case KFCode("FTYP"):
                if (key != KFCode("Ftyp"))
                    UnknownKey(key, type);
                fileTypes.list.Add(ReadFileType());
                break;
            case KFCode("CMNU"):
                ReadMenuEntry(key, menu);
                break;
            case KFCode("MBAR"):
                if (key != KFCode("Menu"))
                    UnknownKey(key, type);
                menus.push_back(static_cast<int16_t>(Number(-32768, 32767)));
                break;
            case KFCode("Text"):
                if (key != KFCode("Line"))
                    UnknownKey(key, type);
                if (!firstLine)
                    text.Append(TKRDynamicString("\r"));
                // The separator goes between lines and not after the last: "a" and "b" give a,
                // carriage return, b.
                text.Append(Quoted());
                firstLine = false;
                break;
            case KFCode("PMap"):
                if (key != KFCode("Parm"))
                    UnknownKey(key, type);
                parameters.entries.Append(ReadParameter());
                break;
            case KFCode("prfs"):
            case KFCode("Body"): {
                // Token text as it is, a CR LF after each line.
                if (key != KFCode("Line"))
                    UnknownKey(key, type);
                const TKRDynamicString line = Quoted();
                tokens.append(line.GetCString(), line.GetByteLength());
                tokens += "\r\n";
                break;
            }
            case KFCode("UImg"):
                ReadImageEntry(key, image);
                break;
            case KFCode("CICN"):
                // A colour icon is never packed.
                if (key == KFCode("Pack"))
                    UnknownKey(key, type);
                ReadImageEntry(key, image);
                break;
            case KFCode("CURS"):
                ReadCursorEntry(key, cursor);
                break;
            case KFCode("ctpw"):
                // One signed 16-bit value.
                if (key != KFCode("Valu") || widthRead)
                    UnknownKey(key, type);
                width = static_cast<int16_t>(Number(-32768, 32767));
                // From here a second 'Valu' is refused as an unknown key.
                widthRead = true;
                break;
            default: // the part trees
                if (key != KFCode("PCls") || partRead)
                    UnknownKey(key, type);
                // Consumes the whole part block and already fills the resource's bytes, so the
                // encoding switch below has nothing left to do for part trees.
                ReadPartTree(resource);
                partRead = true;
                break;
            }
        }
        // Tested by flag because 0 is an id a source may give.
        if (!identified)
            FailAt(start, "the resource has no 'RsID'");
        // The framework's writers report by exception; the handler below ties such a refusal to
        // this resource's line in the source.
        try {
            switch (type) {
            case KFCode("STR#"): {
                TKRResourceStream out(nullptr);
                KRWriteStringListRecord(out, strings);
                PutBytes(resource, out);
                break;
            }
            case KFCode("FTYP"): {
                TKRResourceStream out(nullptr);
                KRWriteFileTypeRecord(out, fileTypes);
                PutBytes(resource, out);
                break;
            }
            case KFCode("CMNU"): {
                TKRResourceStream out(nullptr);
                KRWriteMenuResource(out, menu);
                PutBytes(resource, out);
                break;
            }
            case KFCode("MBAR"): {
                TKRByteSwapStream out;
                // The count comes first, then the menu ids in source order: menus 128 and 129 give
                // the 16-bit values 2, 128, 129.
                out.WriteShort(static_cast<int16_t>(menus.size()));
                for (int16_t id : menus)
                    out.WriteShort(id);
                PutBytes(resource, out);
                break;
            }
            case KFCode("Text"): {
                TKRResourceStream out(nullptr);
                KRWriteTextRecord(out, text);
                PutBytes(resource, out);
                break;
            }
            case KFCode("PMap"): {
                TKRResourceStream out(nullptr);
                KRWritePMapRecord(out, parameters);
                PutBytes(resource, out);
                break;
            }
            case KFCode("prfs"):
            case KFCode("Body"):
                // The lines are stored as they are, with no count, header or terminator added.
                resource.bytes.assign(tokens.begin(), tokens.end());
                break;
            case KFCode("UImg"):
            case KFCode("CICN"):
                // The icon's header is the image's with its first word 0, unused.
                WriteImage(image, resource, start);
                break;
            case KFCode("CURS"):
                WriteCursor(cursor, resource, start);
                break;
            case KFCode("ctpw"): {
                if (!widthRead)
                    FailAt(start, "the resource has no 'Valu'");
                TKRByteSwapStream out;
                out.WriteShort(width);
                PutBytes(resource, out);
                break;
            }
            default:
                // The part tree was encoded when its key was read; all that remains is to insist
                // that there was one.
                if (!partRead)
                    FailAt(start, "the resource has no 'PCls' part record");
                break;
            }
        } catch (const TKRException& e) {
            FailAt(start, "the '" + CodeText(type) + "' record refused its entries (" +
                              ErrorText(e) + ")");
        }
        return resource;
    }

    // 'Key ' and 'Type' codes, 'Flag' a number, 'Name' and 'Info' texts.
    TPMapEntry ReadParameter()
    {
        RequireBegin();
        TPMapEntry entry;
        uint32_t key = 0;
        while (NextKey(key)) {
            switch (key) {
            case KFCode("Key "):
                entry.value1 = Code();
                break;
            case KFCode("Type"):
                entry.value2 = Code();
                break;
            case KFCode("Flag"):
                // Negative flags are refused, so the top bit cannot be set from a source.
                entry.value3 = static_cast<uint32_t>(Number(0, 2147483647));
                break;
            case KFCode("Name"):
                entry.name = Quoted();
                break;
            case KFCode("Info"):
                entry.info = Quoted();
                break;
            default:
                UnknownKey(key, KFCode("Parm"));
            }
        }
        // Checked after the closing brace, so the keys may come in any order.
        if (entry.value1 == 0 || entry.value2 == 0)
            Fail("a parameter needs a 'Key ' and a 'Type'");
        return entry;
    }

    // 'MacT' and 'Extn' may be repeated and each adds one more entry, while a repeated 'Type' or
    // 'Name' replaces the earlier one. No key is demanded here.
    TKRFileTypeRecord ReadFileType()
    {
        RequireBegin();
        TKRFileTypeRecord record;
        uint32_t key = 0;
        while (NextKey(key)) {
            switch (key) {
            case KFCode("Type"):
                record.firstCode = Code();
                break;
            case KFCode("Name"):
                record.name = Quoted();
                break;
            case KFCode("MacT"):
                record.AddFileTypeCode(Code());
                break;
            case KFCode("Extn"):
                record.AddExtension(Quoted());
                break;
            default:
                UnknownKey(key, KFCode("Ftyp"));
            }
        }
        return record;
    }

    // The keys of the menu itself are handled and returned from at once; only 'Item' leaves the
    // switch and goes on to read a nested block.
    void ReadMenuEntry(uint32_t key, TKRMenuResource& menu)
    {
        switch (key) {
        case KFCode("MnID"):
            menu.menuId = static_cast<int16_t>(Number(-32768, 32767));
            return;
        case KFCode("EnbF"):
            // Written as a signed number: -1 sets all 32 flags. The lower bound is spelled as a
            // subtraction because 2147483648 does not fit an int before the minus sign applies.
            menu.enableFlags = static_cast<uint32_t>(Number(-2147483647 - 1, 2147483647));
            return;
        case KFCode("Titl"):
            menu.title = Quoted();
            return;
        case KFCode("Item"):
            break;
        default:
            UnknownKey(key, KFCode("CMNU"));
        }
        RequireBegin();
        TKRMenuResourceItem item;
        uint32_t itemKey = 0;
        while (NextKey(itemKey)) {
            switch (itemKey) {
            case KFCode("Name"):
                item.name = Quoted();
                break;
            case KFCode("Cmnd"):
                item.command = Number(-2147483647 - 1, 2147483647);
                break;
            case KFCode("Key "): {
                const TKRDynamicString keyText = Quoted();
                // Measured in bytes, so a letter that takes two or more bytes in UTF-8 is refused
                // as well.
                if (keyText.GetByteLength() != 1)
                    Fail("a key equivalent is one character");
                item.key = static_cast<int8_t>(keyText.GetCString()[0]);
                break;
            }
            case KFCode("Mark"):
                item.mark = static_cast<uint8_t>(Number(0, 255));
                break;
            case KFCode("Icon"):
                item.icon = static_cast<int8_t>(Number(-128, 127));
                break;
            case KFCode("Styl"):
                item.style = static_cast<int8_t>(Number(-128, 127));
                break;
            default:
                UnknownKey(itemKey, KFCode("Item"));
            }
        }
        // An item with an empty name is treated like one with none. The items keep the order of
        // the source.
        if (item.name.IsEmpty())
            Fail("a menu item needs a 'Name'");
        menu.items.Append(item);
    }

    // A cursor: 16 rows of 16 letters ('.' transparent, '#' black, 'o' white, 'x'
    // inverted) and the hot spot.
    struct Cursor {
        // Holds the letters as written; how many rows there are is checked only in WriteCursor,
        // when the block is complete.
        std::vector<std::string> rows;
        int32_t hotH = 0;
        int32_t hotV = 0;
    };

    void ReadCursorEntry(uint32_t key, Cursor& cursor)
    {
        switch (key) {
        case KFCode("Row "): {
            const TKRDynamicString row = Quoted();
            const std::string text(row.GetCString(), row.GetByteLength());
            if (text.size() != 16)
                Fail("a cursor row is 16 pixels wide");
            for (char c : text)
                if (c != '.' && c != '#' && c != 'o' && c != 'x')
                    Fail(std::string("no cursor pixel '") + c + "'");
            cursor.rows.push_back(text);
            return;
        }
        case KFCode("HotS"):
            // The source gives the horizontal position first, the reverse of the order in which
            // WriteCursor stores the two.
            cursor.hotH = Number(0, 15);
            cursor.hotV = Number(0, 15);
            return;
        default:
            UnknownKey(key, KFCode("CURS"));
        }
    }

    // Image then mask, two bytes a row with the leftmost pixel in the top bit, then the
    // hot spot, vertical first.
    void WriteCursor(const Cursor& cursor, TBuiltResource& resource, int32_t start)
    {
        if (cursor.rows.size() != 16)
            FailAt(start, "a cursor has 16 rows");
        // Both start at zero, which is already the coding of a transparent pixel.
        uint16_t image[16] = {};
        uint16_t mask[16] = {};
        for (size_t y = 0; y < 16; ++y) {
            for (size_t x = 0; x < 16; ++x) {
                const char c = cursor.rows[y][x];
                // Column 0 gives 0x8000 and column 15 gives 0x0001.
                const uint16_t bit = static_cast<uint16_t>(0x8000u >> x);
                // Black sets both bits, inverted only the image bit, white only the mask bit. A
                // row of '#', 'o', thirteen dots and 'x' gives image 0x8001 and mask 0xC000.
                if (c == '#' || c == 'x')
                    image[y] |= bit;
                if (c == '#' || c == 'o')
                    mask[y] |= bit;
            }
        }
        // Sixteen image words, sixteen mask words and two for the hot spot make 68 bytes.
        TKRByteSwapStream out;
        for (uint16_t row : image)
            out.WriteShort(static_cast<int16_t>(row));
        for (uint16_t row : mask)
            out.WriteShort(static_cast<int16_t>(row));
        out.WriteShort(static_cast<int16_t>(cursor.hotV));
        out.WriteShort(static_cast<int16_t>(cursor.hotH));
        PutBytes(resource, out);
    }

    // A width of 0 means that no 'Size' was read, as ReadImageEntry accepts nothing below 1. The
    // entries of rowOffsets run parallel to rows and must be added together with them.
    struct UImage {
        int32_t width = 0;
        int32_t height = 0;
        int32_t channels = 3;
        bool packed = false;
        std::map<char, uint32_t> colours; // 0xRRGGBBAA
        std::vector<std::string> rows;
        std::vector<int32_t> rowOffsets;
    };

    // Only stores what it reads. Letters are looked up in WriteImage after the block has closed,
    // so a 'Colr' may follow the rows that use it, and 'Size' may come last.
    void ReadImageEntry(uint32_t key, UImage& image)
    {
        switch (key) {
        case KFCode("Size"):
            image.width = Number(1, 32767);
            image.height = Number(1, 32767);
            return;
        case KFCode("Chan"):
            image.channels = Number(3, 4);
            return;
        case KFCode("Pack"):
            image.packed = Number(0, 1) != 0;
            return;
        case KFCode("Colr"): {
            const TKRDynamicString letter = Quoted();
            if (letter.GetByteLength() != 1)
                Fail("a colour is named by one letter");
            uint32_t rgba = 0;
            // Red, green, blue and alpha are shifted in from the right, so 255 128 0 255 becomes
            // 0xFF8000FF.
            for (int i = 0; i < 4; ++i)
                rgba = (rgba << 8) | static_cast<uint32_t>(Number(0, 255));
            // A letter defined twice takes its later colour, for the rows already read too.
            image.colours[letter.GetCString()[0]] = rgba;
            return;
        }
        case KFCode("Row "): {
            // Taken before the row is read, so that a wrong width or letter found later is
            // reported at this row and not at the end of the image.
            image.rowOffsets.push_back(Offset());
            const TKRDynamicString row = Quoted();
            image.rows.emplace_back(row.GetCString(), row.GetByteLength());
            return;
        }
        default:
            UnknownKey(key, KFCode("UImg"));
        }
    }

    // Turns rows of letters into separate colour planes, one whole plane after another, and hands
    // them to the framework's image writer. Size and row count are checked first because the loops
    // index the rows by the declared height.
    void WriteImage(const UImage& image, TBuiltResource& resource, int32_t start)
    {
        if (image.width == 0)
            FailAt(start, "the image has no 'Size'");
        if (static_cast<int32_t>(image.rows.size()) != image.height)
            FailAt(start, "the image has " + std::to_string(image.rows.size()) + " rows, not " +
                              std::to_string(image.height));
        // Computed as size_t since the total can pass the signed 32-bit range: 32767 by 32767
        // pixels in four planes is 4294705156 bytes, just below the unsigned 32-bit limit.
        const size_t plane = static_cast<size_t>(image.width) * image.height;
        std::vector<uint8_t> planes(plane * image.channels);
        for (int32_t y = 0; y < image.height; ++y) {
            const std::string& row = image.rows[y];
            if (static_cast<int32_t>(row.size()) != image.width)
                FailAt(image.rowOffsets[y],
                       "the row is not " + std::to_string(image.width) + " pixels wide");
            for (int32_t x = 0; x < image.width; ++x) {
                const auto found = image.colours.find(row[x]);
                if (found == image.colours.end())
                    FailAt(image.rowOffsets[y],
                           std::string("no 'Colr' for the letter \"") + row[x] + "\"");
                const uint32_t rgba = found->second;
                // In an image of width 4 and height 3, column 1 of row 2 is at 9, so its red,
                // green and blue bytes lie at 9, 21 and 33.
                const size_t at = static_cast<size_t>(y) * image.width + x;
                planes[at] = static_cast<uint8_t>(rgba >> 24);
                planes[plane + at] = static_cast<uint8_t>(rgba >> 16);
                planes[2 * plane + at] = static_cast<uint8_t>(rgba >> 8);
                // The fourth plane holds the inverse of alpha: an opaque 255 is stored as 0. With
                // three channels the alpha given in the source is dropped.
                if (image.channels == 4)
                    planes[3 * plane + at] = static_cast<uint8_t>(255 - (rgba & 0xFF));
            }
        }
        TKRByteSwapStream out;
        KRWriteUIImage(out, image.width, image.height, image.channels, planes.data(), image.packed);
        PutBytes(resource, out);
    }

    // The record's block as text, read as a part tree (with the registry as it stands:
    // the editor's aliases on) and written back by the framework's part writer.
    void ReadPartTree(TBuiltResource& resource)
    {
        const int32_t start = Offset();
        uint8_t* captured = nullptr;
        int32_t length = 0;
        try {
            // Takes the block from the source stream as a whole, so the main reader goes on behind
            // it however the part's own reading ends.
            KRReadBlockAsText(fStream, &captured, &length);
        } catch (const TKRException& e) {
            FailAt(start, "bad part record (" + ErrorText(e) + ")");
        }
        // The key was already consumed by the caller but the part reader gets a complete record,
        // so it is put back in front.
        std::string record = "PCls";
        if (captured) {
            record.append(reinterpret_cast<const char*>(captured), static_cast<size_t>(length));
            // The text has been copied into record by now, so the captured buffer can be released.
            KRFree(captured);
        }
        TKRstrstreamFromBuffer in(&record[0], static_cast<int32_t>(record.size()), KRTranscoderUTF8,
                                  1);
        TKRCountedPtr<TKFLeafPart> part;
        try {
            KFReadPartFromStream(in, part);
        } catch (const TKRException& e) {
            // The line inside the record where its reading stopped.
            const int32_t inner = in.GetOffset() - 4;
            // The four bytes of the added "PCls" are taken off to get back to a place in the
            // source: stopping at 30 with the block at 200 points to 226. A stop inside those four
            // bytes points to the block's start.
            FailAt(start + (inner > 0 ? inner : 0),
                   "the part record does not load (" + ErrorText(e) + ")");
        }
        if (!part)
            FailAt(start, "the part record made no part");
        // The source is read as UTF-8, but the finished record is written with the Mac Roman
        // transcoder.
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, part);
        // Closed before the stream is asked for failure, so a tree whose writing was marked as
        // failed is closed too.
        part->AsPart()->Close();
        if (out.Failed())
            FailAt(start, "the part tree could not be written");
        PutBytes(resource, out);
    }

    std::string fFileName;
    std::string fText;
    // Built from fText's bytes, so it must stay declared after fText: members are initialised in
    // declaration order.
    TKRstrstreamFromBuffer fStream;
};

// The found flag tells an empty file, which is a valid source without resources, from one that
// could not be opened.
std::string ReadFileText(const std::string& path, bool& found)
{
    found = false;
    // Binary mode keeps the bytes unchanged, including CR LF line ends.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    found = true;
    // The UTF-8 signature is no token.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return text;
}

// For faults of a file as a whole; the line is left as the error type sets it.
[[noreturn]] void FailFile(const std::string& file, const std::string& message)
{
    TResourceSourceError error;
    error.file = file;
    error.message = message;
    throw error;
}

} // namespace

// Gives the form "menus.txt:12: a number expected".
std::string TResourceSourceError::Describe() const
{
    return file + ":" + std::to_string(line) + ": " + message;
}

// The file name serves only for error messages, so the text may come from anywhere. Resources made
// twice are not noticed here but in KRBuildResourceFile.
std::vector<TBuiltResource> KRReadResourceSource(const std::string& fileName,
                                                 const std::string& text)
{
    TSourceReader reader(fileName, text);
    return reader.ReadAll();
}

// All sources are read before the output is touched, so an error in a source leaves an existing
// output file as it was.
void KRBuildResourceFile(const std::vector<std::string>& sourcePaths, const std::string& outputPath)
{
    std::vector<TBuiltResource> all;
    // Covers all sources together. The key is the pair, so a 'Text' 128 and a 'CMNU' 128 can live
    // side by side.
    std::set<std::pair<uint32_t, int16_t>> seen;
    for (const std::string& path : sourcePaths) {
        bool found = false;
        const std::string text = ReadFileText(path, found);
        if (!found)
            FailFile(path, "the source cannot be read");
        for (TBuiltResource& resource : KRReadResourceSource(path, text)) {
            if (!seen.insert({resource.type, resource.id}).second)
                FailFile(path, "'" + CodeText(resource.type) + "' " + std::to_string(resource.id) +
                                   " is made twice");
            // Moved only after the check above, whose message still needs the type and id.
            all.push_back(std::move(resource));
        }
    }
    try {
        // The system's separators: the temporary file is named beside the target.
        std::string path = outputPath;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        TKRCountedPtr<IKRFile> target;
        KRNewFile(&target);
        if (!target || target->SetFullPathName(path.c_str(), false) != KRNoErr)
            FailFile(outputPath, "the output path is refused");
        TKRSaveResourceFile keeper;
        TKRReplacingFile output(target);
        {
            // The inner block ends the life of the resource file object before PutInPlace runs, so
            // it no longer stands on the temporary file when that replaces the target.
            KRErr err = TKRResourceFile::CreateEmpty(output.GetTemporary(), 0, 0);
            if (err != KRNoErr)
                KR_THROW(err);
            TKRResourceFile file(output.GetTemporary(), true, false);
            if (file.GetOpenError() != KRNoErr)
                KR_THROW(file.GetOpenError());
            for (const TBuiltResource& resource : all) {
                const TKRDynamicString name(resource.name.c_str());
                // An empty resource still gets a block of one byte, while the handle below is told
                // its true size of 0.
                void* block = KRAllocate(resource.bytes.empty() ? 1 : resource.bytes.size());
                if (!resource.bytes.empty())
                    std::memcpy(block, resource.bytes.data(), resource.bytes.size());
                TKRResourceHandle* handle = new TKRResourceHandle(
                    block, static_cast<uint32_t>(resource.bytes.size()), resource.id, resource.type,
                    true, resource.named ? &name : nullptr);
                TKRHeldResource held(handle);
                err = file.AddResource(handle);
                // Attributes are set only on a handle the file has accepted; otherwise the error
                // from adding it is the one reported.
                if (err == KRNoErr)
                    err = file.SetAttributes(handle, resource.attributes | KRResAttrChanged);
                if (err != KRNoErr)
                    KR_THROW(err);
            }
            // Runs once, after the last resource has been added.
            err = file.Update(nullptr);
            if (err != KRNoErr)
                KR_THROW(err);
        }
        // Reached only when no step above failed; until then the target is not replaced.
        output.PutInPlace();
    } catch (const TKRException& e) {
        // Reported under the output path, since the sources themselves were read without error.
        FailFile(outputPath, "the resource file could not be written (" + ErrorText(e) + ")");
    }
}
