// Record text: the one encoder every writer of text inside a resource goes through.
// Every Mac OS Roman character is its own byte and reads back the same; a character
// outside it is refused before anything is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFixedString.h"
#include "KRMenuResource.h"
#include "KRRecordIO.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRTranscoder.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace {

using records::Bytes;
using records::ResourceReading;
using records::ResourceWriting;

// The UTF-8 form of the character Mac OS Roman stores as the byte.
std::string MacCharacter(uint8_t byte)
{
    TKRCountedPtr<ITranscoder> mac;
    KRNewMacTranscoder(&mac);
    char utf8[4] = {};
    KREncodeUTF8Char(mac->DecodeByte(byte), utf8);
    return utf8;
}

TEST(RecordTextEncoder, EveryMacRomanCharacterIsItsOwnByteAndReadsBack)
{
    for (uint32_t b = 1; b < 256; ++b) {
        const std::string utf8 = MacCharacter(uint8_t(b));
        const TKRDynamicString text(utf8.c_str());
        EXPECT_EQ(std::string(1, char(b)), KREncodeRecordText(text)) << "byte " << b;

        ResourceWriting writing(false);
        KRWriteRecordString(*writing, text);
        ResourceReading reading(writing.Written());
        TKRRecordReader in(*reading);
        TKRDynamicString back;
        in.String(back);
        EXPECT_EQ(utf8, back.GetCString()) << "byte " << b;
    }
    // The euro sign is one of them (0xDB).
    EXPECT_EQ("\xDB", KREncodeRecordText(TKRDynamicString("\xE2\x82\xAC")));
}

TEST(RecordTextEncoder, CutsAtTheLimitButChecksTheWholeText)
{
    EXPECT_EQ("Caf", KREncodeRecordText(TKRDynamicString("Caf\xC3\xA9"), 3));
    EXPECT_EQ("Caf\x8E", KREncodeRecordText(TKRDynamicString("Caf\xC3\xA9!"), 4));
    EXPECT_EQ("", KREncodeRecordText(TKRDynamicString("")));
    // A character that would be cut away still refuses the text.
    EXPECT_THROW(KREncodeRecordText(TKRDynamicString("ab\xC5\x82"), 2), TKRException);
}

// Characters that Mac OS Roman has no byte for: l with stroke, the currency sign,
// a hiragana and a character beyond 16 bits whose low bits (0x00E9) are a character
// of the table.
const char* const kForeign[] = {"\xC5\x82", "\xC2\xA4", "\xE3\x81\x82", "\xF0\x90\x83\xA9"};
const uint32_t kForeignCodePoints[] = {0x142, 0xA4, 0x3042, 0x100E9};

TEST(RecordTextEncoder, RefusesACharacterOutsideMacRomanAndNamesIt)
{
    for (size_t i = 0; i < sizeof kForeign / sizeof kForeign[0]; ++i) {
        const std::string text = std::string("ok ") + kForeign[i] + " ok";
        try {
            KREncodeRecordText(TKRDynamicString(text.c_str()));
            ADD_FAILURE() << "taken: " << text;
        } catch (const TKRException& e) {
            EXPECT_EQ(KRErrBadParameter, e.GetCode());
            ASSERT_NE(nullptr, e.GetMessage());
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(kForeignCodePoints[i]));
            EXPECT_NE(nullptr, std::strstr(e.GetMessage()->GetCString(), hex))
                << e.GetMessage()->GetCString();
        }
    }
}

TEST(RecordTextEncoder, EveryPlainWriterRefusesBeforeWritingAByte)
{
    struct Writer {
        const char* what;
        void (*write)(TKRResourceStream&, const TKRString&);
    };
    const Writer writers[] = {
        {"record string",
         [](TKRResourceStream& s, const TKRString& t) { KRWriteRecordString(s, t); }},
        {"record C string",
         [](TKRResourceStream& s, const TKRString& t) { KRWriteRecordCString(s, t); }},
        {"record field",
         [](TKRResourceStream& s, const TKRString& t) { KRWriteRecordTextField(s, 31, t); }},
        {"stream string", [](TKRResourceStream& s, const TKRString& t) { s.WriteString(t); }},
        {"stream long string",
         [](TKRResourceStream& s, const TKRString& t) { s.WriteString(TKRString1023(t)); }},
        {"stream C string", [](TKRResourceStream& s, const TKRString& t) { s.WriteCString(t); }},
        {"stream field", [](TKRResourceStream& s, const TKRString& t) { s.WriteTextField(63, t); }},
    };
    for (const Writer& w : writers) {
        for (const char* foreign : kForeign) {
            const std::string text = std::string("x") + foreign;
            ResourceWriting writing(false);
            EXPECT_THROW(w.write(*writing, TKRDynamicString(text.c_str())), TKRException) << w.what;
            EXPECT_TRUE(writing.Written().empty()) << w.what;
        }
        // The same writer takes every Mac OS Roman character.
        std::string all;
        for (uint32_t b = 0xC0; b < 0x100; ++b)
            all += MacCharacter(uint8_t(b));
        ResourceWriting writing(false);
        w.write(*writing, TKRDynamicString(all.c_str()));
        EXPECT_FALSE(writing.Written().empty()) << w.what;
    }
}

TEST(RecordTextEncoder, ResourceStreamWritesMacRomanBytes)
{
    const TKRString63 text("Caf\xC3\xA9 \xE2\x82\xAC");
    ResourceWriting counted(false);
    (*counted).WriteString(TKRString63(text)); // a dynamic string takes four length bytes
    EXPECT_EQ(records::Counted("Caf\x8E \xDB"), counted.Written());

    ResourceWriting zeroed(false);
    (*zeroed).WriteCString(text);
    EXPECT_EQ(records::Zeroed("Caf\x8E \xDB"), zeroed.Written());

    ResourceWriting field(false);
    (*field).WriteTextField(31, text);
    EXPECT_EQ(records::Field(31, "Caf\x8E \xDB"), field.Written());
    EXPECT_TRUE((*field).IsClear());

    // A string of capacity 256 or more takes a four-byte length.
    ResourceWriting wide(false);
    (*wide).WriteString(TKRString1023(text));
    EXPECT_EQ(records::Cat({records::BE32(6), records::Raw("Caf\x8E \xDB")}), wide.Written());

    // Read back through the stream's own readers.
    ResourceReading reading(counted.Written());
    TKRString63 back;
    (*reading).ReadString(back);
    EXPECT_STREQ(text.GetCString(), back.GetCString());
}

TEST(RecordTextEncoder, CollectedStringsKeepAnyCharacter)
{
    // Collected strings go to the UTF-8 companion, not into the record: nothing is lost.
    ResourceWriting writing(true);
    KRWriteRecordString(*writing, TKRDynamicString("\xC5\x82"));
    (*writing).WriteTextField(31, TKRDynamicString("\xE3\x81\x82"));
    EXPECT_EQ((std::vector<std::string>{"\xC5\x82", "\xE3\x81\x82"}), writing.Collected());
}

// ---- through a saved resource file

class RecordTextFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    TKRResourceFile* Open()
    {
        TKRCountedPtr<IKRFile> f;
        KRNewFile(&f);
        f->SetFullPathName((tmp / "text.rsrc").c_str(), false);
        TKRResourceFile* file = new TKRResourceFile(f, true, false);
        EXPECT_EQ(KRNoErr, file->GetOpenError());
        return file;
    }
    std::string Disk() { return KRReadWholeFile(tmp / "text.rsrc"); }

    // The record written into a new detached 'STR#' of the file.
    static void AddStringList(TKRResourceFile& file, int16_t id,
                              const TStringListResourceRecord& record)
    {
        TKRResourceStream out(nullptr);
        KRWriteStringListRecord(out, record);
        TKRResourceHandle* h = new TKRResourceHandle(nullptr, uint32_t(out.GetOffset()), id,
                                                     records::Code("STR#"), true, nullptr);
        std::memcpy(h->GetData(), out.GetStart(), size_t(out.GetOffset()));
        ASSERT_EQ(KRNoErr, file.AddResource(h));
    }

    KRTempFolder tmp;
};

TEST_F(RecordTextFileTest, ForeignTextIsRefusedAndTheFileStaysAsItWas)
{
    ResourceFileBuilder b;
    b.Add(records::Code("STR#"), 128, {0, 1, 2, 'o', 'k'});
    const std::vector<uint8_t> image = b.Build();
    ASSERT_TRUE(KRWriteWholeFile(tmp / "text.rsrc", std::string(image.begin(), image.end())));
    for (const char* foreign : kForeign) {
        TKRResourceFile* file = Open();
        TStringListResourceRecord list;
        list.strings.AppendNew()->SetCString("fine");
        list.strings.AppendNew()->SetCString((std::string("also ") + foreign).c_str());
        EXPECT_THROW(AddStringList(*file, 200, list), TKRException);
        TKRResourceStream stream(nullptr);
        EXPECT_THROW(stream.WriteString(TKRDynamicString(foreign)), TKRException);
        EXPECT_EQ(0, stream.GetOffset());
        TKRMenuResource menu;
        menu.title = "Edit";
        menu.items.AppendNew()->name = (std::string("Copy ") + foreign).c_str();
        TKRResourceStream menuStream(nullptr);
        EXPECT_THROW(KRWriteMenuResource(menuStream, menu), TKRException);
        EXPECT_EQ(1u, file->CountResources(records::Code("STR#")));
        EXPECT_EQ(KRNoErr, file->Update(nullptr)); // nothing to write
        delete file;
        EXPECT_EQ(std::string(image.begin(), image.end()), Disk());
    }
}

TEST_F(RecordTextFileTest, AMenuRecordKeepsEveryMacRomanCharacter)
{
    // The characters beyond ASCII in four names that each fit a 255-byte string.
    TKRMenuResource menu;
    std::vector<std::string> parts(4);
    for (uint32_t b = 128; b < 256; ++b)
        parts[(b - 128) / 32] += MacCharacter(uint8_t(b));
    menu.title = parts[0].c_str();
    for (size_t i = 1; i < parts.size(); ++i)
        menu.items.AppendNew()->name = parts[i].c_str();
    ResourceWriting writing(false);
    KRWriteMenuResource(*writing, menu);
    TKRMenuResource back;
    ResourceReading reading(writing.Written());
    KRReadMenuResource(*reading, back);
    EXPECT_EQ(parts[0], back.title.GetCString());
    ASSERT_EQ(3u, back.items.GetCount());
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(parts[i + 1], back.items[i].name.GetCString());
}

TEST_F(RecordTextFileTest, EveryMacRomanCharacterSurvivesASaveAndAReload)
{
    TKRCountedPtr<IKRFile> empty;
    KRNewFile(&empty);
    empty->SetFullPathName((tmp / "text.rsrc").c_str(), false);
    ASSERT_EQ(KRNoErr, TKRResourceFile::CreateEmpty(empty, 0, 0));
    // Bytes 1 to 255 in two strings of at most 255 bytes.
    TStringListResourceRecord list;
    std::string low, high;
    for (uint32_t b = 1; b < 128; ++b)
        low += MacCharacter(uint8_t(b));
    for (uint32_t b = 128; b < 256; ++b)
        high += MacCharacter(uint8_t(b));
    list.strings.AppendNew()->SetCString(low.c_str());
    list.strings.AppendNew()->SetCString(high.c_str());
    TKRResourceFile* file = Open();
    AddStringList(*file, 300, list);
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    delete file;

    file = Open();
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(records::Code("STR#"), 300, h, true));
    // The record holds the Mac OS Roman bytes themselves.
    ASSERT_EQ(2u + 128u + 129u, h->GetSize());
    EXPECT_EQ(0x80, h->GetData()[2 + 128 + 1]);
    TStringListResourceRecord back;
    {
        TKRResourceStream in(h, 1);
        KRReadStringListRecord(in, back);
    }
    h->Release();
    EXPECT_EQ((std::vector<std::string>{low, high}), records::Texts(back.strings));
    TKRDynamicString text;
    ASSERT_EQ(KRNoErr, file->GetIndexedString(text, 300, 2, true));
    EXPECT_EQ(high, text.GetCString());
    delete file;
}

} // namespace
