// 'COMP' component records.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "KRComponentRecord.h"
#include "support/RecordTestSupport.h"

namespace krcomponentrecordtest {

using namespace records;
// The record bytes' code, not the resource builder's number of the same name.
using records::FourCC;

void Read(TKRResourceStream& stream, TCOMPRecord& record) { TCOMPRecord::Read(stream, record); }
void Write(TKRResourceStream& stream, const TCOMPRecord& record)
{
    TCOMPRecord::Write(stream, record);
}

// From the table: family, class, name (64), properties (64), class version, short text
// (32), description (256), record version.
Bytes Golden(bool localized)
{
    // Offsets follow from the widths: the codes at 0 and 4, name at 8, properties at 72, class
    // version at 136, short text at 140, description at 172, record version at 428. A text field
    // is one length byte plus its capacity, so Field(63, ...) fills 64 bytes. The localized form
    // changes only name and properties. The description literal is split after \x8E because the c
    // that follows is a hex digit and would join the escape.
    return Cat({FourCC("regi"), FourCC("Smpl"), localized ? Index(0, 64) : Field(63, "Sampler"),
                localized ? Index(1, 64) : Field(63, "Hidden"), BE32(0x01020304),
                Field(31, "Plays samples"),
                Field(255, "Plays back \x8E"
                           "chantillons."),
                BE32(0xFFFFFFFE)});
}
const std::vector<std::string> kTexts = {"Sampler", "Hidden"};

TEST(COMPRecord, GoldenBytesReadIntoTheFieldsAndWriteBack)
{
    const Bytes plain = Golden(false);
    // 4 + 4 + 64 + 64 + 4 + 32 + 256 + 4 = 432. An index takes the full 64 bytes of the text it
    // replaces, so both forms have this size.
    ASSERT_EQ(plain.size(), KRCOMPRecordBytes);
    ASSERT_EQ(Golden(true).size(), KRCOMPRecordBytes);

    TCOMPRecord record;
    ReadRecord(Read, plain, record);
    EXPECT_EQ(record.familyId, Code("regi"));
    EXPECT_EQ(record.classId, Code("Smpl"));
    EXPECT_STREQ(record.name.GetCString(), "Sampler");
    EXPECT_STREQ(record.properties.GetCString(), "Hidden");
    EXPECT_EQ(record.classVersion, 0x01020304);
    EXPECT_STREQ(record.shortText.GetCString(), "Plays samples");
    // The single byte 0x8E is é in Mac Roman and comes back as its two UTF-8 bytes.
    EXPECT_STREQ(record.description.GetCString(), "Plays back \xC3\xA9"
                                                  "chantillons.");
    EXPECT_EQ(record.recordVersion, -2);

    EXPECT_EQ(plain, ReadAndWrite<TCOMPRecord>(Read, Write, plain));
    ExpectLocalizedRoundTrip<TCOMPRecord>(Read, Write, Golden(true), kTexts);
    // Plain in, strings out: only the name and the properties change form.
    std::vector<std::string> collected;
    EXPECT_EQ(Golden(true), ReadAndWrite<TCOMPRecord>(Read, Write, plain, nullptr, &collected));
    EXPECT_EQ(collected, kTexts);
}

TEST(COMPRecord, ANewRecordIs432ZeroBytes)
{
    ResourceWriting writing(false);
    TCOMPRecord::Write(*writing, TCOMPRecord());
    // Fields keep their width even when empty: an empty text is a zero length byte followed by
    // zero padding.
    EXPECT_EQ(writing.Written(), Bytes(KRCOMPRecordBytes, 0));
}

TEST(COMPRecord, NamesFillTheirFieldAndLongerOnesAreCut)
{
    const std::string full(63, 'n');
    TCOMPRecord record;
    record.name = full.c_str();
    // 67 bytes, cut to the first 63 on writing, so both 64-byte fields come out the same. The
    // short text is cut from 40 to 31 and the description from 300 to 255.
    record.properties = (full + "more").c_str();
    record.shortText = std::string(40, 's').c_str();
    record.description = std::string(300, 'd').c_str();
    ResourceWriting writing(false);
    TCOMPRecord::Write(*writing, record);
    const Bytes written = writing.Written();
    ASSERT_EQ(written.size(), KRCOMPRecordBytes);
    EXPECT_EQ(Bytes(written.begin() + 8, written.begin() + 72), Field(63, full));
    EXPECT_EQ(Bytes(written.begin() + 72, written.begin() + 136), Field(63, full));
    EXPECT_EQ(Bytes(written.begin() + 140, written.begin() + 172), Field(31, std::string(31, 's')));
    EXPECT_EQ(Bytes(written.begin() + 172, written.begin() + 428),
              Field(255, std::string(255, 'd')));

    TCOMPRecord back;
    ReadRecord(Read, written, back);
    EXPECT_STREQ(back.name.GetCString(), full.c_str());
    EXPECT_STREQ(back.properties.GetCString(), full.c_str());
    EXPECT_EQ(back.shortText.GetByteLength(), 31u);
    EXPECT_EQ(back.description.GetByteLength(), 255u);
}

TEST(COMPRecord, ReadOfWriteIsEqual)
{
    TCOMPRecord record;
    record.familyId = Code("prfs");
    // All ones here, -1 and 0x7FFFFFFF below sit at the edges of 32 bits, where a sign or width
    // mistake would show.
    record.classId = 0xFFFFFFFF;
    record.name = "Preferences \xC3\xA9t\xC3\xA9";
    record.properties = "";
    record.classVersion = -1;
    record.shortText = "short";
    record.description = "A \xE2\x80\xA6 description";
    record.recordVersion = 0x7FFFFFFF;
    for (bool collect : {false, true}) {
        ResourceWriting writing(collect);
        TCOMPRecord::Write(*writing, record);
        ASSERT_EQ(writing.Written().size(), KRCOMPRecordBytes);
        TKRCountedPtr<TResourceStrings> supplied;
        // In the plain pass supplied stays null. The collecting pass needs the texts the writer
        // gathered, since its record bytes hold only indexes for name and properties.
        if (collect)
            supplied = MakeStrings(writing.Collected());
        TCOMPRecord back;
        {
            ResourceReading reading(writing.Written(), supplied);
            TCOMPRecord::Read(*reading, back);
        }
        // Comparing through a copy also checks that copying carries all eight fields. The reading
        // is already destroyed here, so the texts must outlive it.
        const TCOMPRecord copy(back);
        EXPECT_EQ(copy.familyId, record.familyId);
        EXPECT_EQ(copy.classId, record.classId);
        EXPECT_STREQ(copy.name.GetCString(), record.name.GetCString());
        EXPECT_STREQ(copy.properties.GetCString(), record.properties.GetCString());
        EXPECT_EQ(copy.classVersion, record.classVersion);
        EXPECT_STREQ(copy.shortText.GetCString(), record.shortText.GetCString());
        EXPECT_STREQ(copy.description.GetCString(), record.description.GetCString());
        EXPECT_EQ(copy.recordVersion, record.recordVersion);
    }
}

TEST(COMPRecord, TruncatedAndOversizedRecordsAreRefused)
{
    ExpectEveryCutRefused<TCOMPRecord>(Read, Golden(false));
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kTexts);
    ExpectEveryCutRefused<TCOMPRecord>(Read, Golden(true), supplied);

    // A length byte beyond its field, in each of the four texts.
    const struct {
        // Offset of the length byte. 64 and 32 are each one more than the field can hold, 63 and
        // 31. The description at 172 has no case because its 255 text bytes fit whatever a length
        // byte can say.
        size_t at;
        uint8_t length;
    } beyond[] = {{8, 64}, {72, 64}, {140, 32}, {140, 0xFF}};
    for (const auto& c : beyond) {
        Bytes b = Golden(false);
        b[c.at] = c.length;
        EXPECT_EQ(KRErrBadFormat, ReadError<TCOMPRecord>(Read, b)) << c.at;
    }
    // An index the strings do not have (a stale companion): that text is kept and the
    // record loads.
    TKRCountedPtr<TResourceStrings> one = MakeStrings({"Sampler"});
    EXPECT_EQ(KRNoErr, ReadError<TCOMPRecord>(Read, Golden(true), one));
    TCOMPRecord stale;
    // Preset so that a text left alone can be told from one that was emptied.
    stale.properties = "kept";
    {
        ResourceReading reading(Golden(true), one);
        Read(*reading, stale);
    }
    EXPECT_STREQ("Sampler", stale.name.GetCString());
    EXPECT_STREQ("kept", stale.properties.GetCString());
    EXPECT_STREQ("Plays samples", stale.shortText.GetCString());
}

TEST(COMPRecord, MutatedRecordsAreReadOrRefused)
{
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kTexts);
    const Bytes goldens[] = {Golden(false), Golden(true)};
    // The fixed seed gives the same 2000 mutations in each run, so a reported mutation number can
    // be reproduced.
    std::mt19937 random(40432);
    int read = 0, refused = 0;
    for (int n = 0; n < 2000; ++n) {
        const bool localized = n % 2;
        Bytes b = goldens[localized];
        // One to three edits. The loop stops early on an empty record, where the remainder by
        // b.size() would divide by zero.
        for (int e = 0, edits = 1 + int(random() % 3); e < edits && !b.empty(); ++e) {
            const size_t at = random() % b.size();
            switch (random() % 3) {
            case 0:
                b[at] = uint8_t(random());
                break;
            case 1:
                b[at] = 0xFF;
                break;
            default:
                // The new size is below the old one, so this always shortens, possibly to nothing.
                // No edit lengthens the record, so one that still has 432 bytes was never cut.
                b.resize(at);
                break;
            }
        }
        TCOMPRecord record;
        ResourceReading reading(b, localized ? supplied.Get() : nullptr);
        KRErr err = KRNoErr;
        try {
            TCOMPRecord::Read(*reading, record);
        } catch (const TKRException& e) {
            err = e.GetCode();
        }
        ASSERT_TRUE(err == KRNoErr || err == KRErrBadFormat) << "mutation " << n;
        ASSERT_LE(size_t((*reading).Tell()), b.size()) << "mutation " << n;
        if (err == KRNoErr) {
            // Only a whole record reads, and it is read to its last byte.
            ASSERT_EQ(b.size(), KRCOMPRecordBytes) << "mutation " << n;
            ASSERT_EQ(size_t((*reading).Tell()), KRCOMPRecordBytes) << "mutation " << n;
            ++read;
        } else {
            ++refused;
        }
    }
    // Guards against a run in which nearly every mutation ends the same way, which would leave one
    // of the branches above almost untested.
    EXPECT_GT(read, 200);
    EXPECT_GT(refused, 200);
}

} // namespace krcomponentrecordtest
