// The sliders' sections, golden and read back: 'TSld' of the base (a record of the node
// part's name), 'LnSl' and 'CiSl'; the factor, the thumbs beyond three, the older
// single-thumb keys, image ids that read back as the program's own, the tokens that
// are read but were not written back, and the property records of part editors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KFSliderTestSupport.h"
#include "KRException.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "support/KFPartTable.h"

namespace kfslidersectiontest {

using namespace kfslider;
using V = std::vector<float>;

// Every occurrence is replaced. The search goes on behind the inserted text, so a replacement that
// contains the searched text can't be found again and loop. The searched text must not be empty,
// since an empty one is found at each position and the loop would not end. Text without a match
// comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The node part's tokens of a part, as a slider writes them first.
std::string NodeTokens(TKFNodePart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    // The qualified call bypasses virtual dispatch: called plainly, a slider's own override would
    // run and the expected text would be built from the very tokens under test.
    part->TKFNodePart::WriteTokens(out);
    return WrittenText(out);
}

// The base's own tokens of a new slider with these thumb ids.
std::string SliderTokens(const std::string& vals, const std::string& ids,
                         const std::string& rest = "")
{
    // The five floats of 'Vals' are the minimum, thumbs one to three and the maximum. The image
    // ids stand between 'SnpV' and 'DiTy', and a derived slider's own tokens come in as the rest,
    // after the title.
    return "NbTh 1\r\nVals " + vals + "\r\nSnpV 0\r\n" + ids +
           "DiTy 0\r\nDiOn 0\r\nAdRe 0\r\nDBaT 0\r\nAlOv 0\r\nNbDc 0\r\nDiPa 0\r\nSlTi \"\"\r\n" +
           rest;
}

const char kNoIDs[] = "ThI1 0\r\nThI2 0\r\nThI3 0\r\n";
const char kLinearIDs[] = "ThI1 10011\r\nThI2 10011\r\nThI3 10011\r\n";
const char kKnobIDs[] = "ThI1 13092\r\nThI2 10011\r\nThI3 13092\r\n";
// The keys 'RlI1' to 'RlI3' are rail images 1 to 3. Rail image 0 has no key in the section, though
// the slider answers an id for it too.
const char kRail[] = "RlI1 10012\r\nRlI2 10013\r\nRlI3 10012\r\nScDi 0\r\nCstR 0\r\nMnDp 0\r\n"
                     "MxDp 100\r\n";

// A gtest ASSERT can't be used in a function that returns a value, so a failed read or a part of
// another class is reported here and the caller gets a null pointer.
template <class T> TKRCountedPtr<T> ReadAs(const std::string& record)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
    EXPECT_TRUE(part) << record;
    T* typed = dynamic_cast<T*>(part.Get());
    EXPECT_NE(typed, nullptr) << record;
    return TKRCountedPtr<T>(typed);
}

// A section of the tokens given; a node part's section says that it holds its children
// ('CInN'), or the reader takes what follows it for children of the older form.
std::string LinearRecord(const std::string& tokens)
{
    // The closing brace is appended directly, so the tokens passed in must end with their own line
    // break.
    return KFPartRecord("TKFLinearSliderPart", "LnSl {\r\nCInN 1\r\n" + tokens + "}\r\n");
}

TEST(SliderSections, EachSliderIsRegisteredUnderItsNameAndItsFurtherNames)
{
    // The registry's rows of the two slider classes, each with its class's section.
    struct Case {
        // The name that is looked up in the registry and put into the record. It may differ from
        // the class name.
        const char* name;
        const char* creates;
        // The key of the section that the class reads. It depends on the class and not on the
        // name, so further names share it.
        const char* section;
    };
    // The cases are gathered from the registry's table and not listed here, so a name added to or
    // dropped from either class shows up in the count below.
    std::vector<Case> cases;
    for (const KFPartTableRow& row : KFPartTable()) {
        const std::string made = row.className;
        if (made == "TKFLinearSliderPart" || made == "TKFCircularSliderPart")
            cases.push_back({row.registeredName, row.className,
                             made == "TKFLinearSliderPart" ? "LnSl" : "CiSl"});
    }
    // Three names of the linear slider, two of the circular one.
    ASSERT_EQ(cases.size(), 5u);
    for (const Case& c : cases) {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRString255(c.name), found);
        // Exactly one: a second registration under the same name fails here just as a lost one
        // does.
        ASSERT_EQ(found.GetCount(), 1u) << c.name;
        EXPECT_TRUE(found[0]->IsEnabled()) << c.name;
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRString255(c.name), 0, &made, true);
        ASSERT_TRUE(made) << c.name;
        EXPECT_STREQ(made->GetClassName(), c.creates) << c.name;
        // A record of the further name reads as the class, and writes its own name back.
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(
            KFPartRecord(c.name, std::string(c.section) + " {\r\nCInN 1\r\nDiPa 0\r\n}\r\n"));
        ASSERT_TRUE(read) << c.name;
        EXPECT_STREQ(read->GetClassName(), c.creates) << c.name;
        // What is written carries the class's name even if the record was read under a further
        // name, so a record read and written again ends up under the class name.
        EXPECT_NE(KFWrittenRecord(read).find(std::string("RClN \"") + c.creates + "\""),
                  std::string::npos)
            << c.name;
        read->Close();
        made->Close();
    }
    // The base itself has no registration.
    TKRArray<TClassRegistry*> none;
    // With no class to create under this name, a record of the base has to go by another one,
    // which the next test pins as the node part's.
    KFFindClassRegistrations(TKRString255("TKFSlider"), none);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(SliderSections, TheBaseWritesTSldUnderTheNodePartsNameAndReadsBackAsANodePart)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    const std::string written = KFWrittenRecord(slider);
    // The node part's tokens are taken from the slider itself, so the literal text pins just the
    // slider's share: its tokens, their order and the section around them.
    EXPECT_EQ(written,
              KFPartRecord("TKFNodePart", "TSld {\r\n" + NodeTokens(slider) +
                                              SliderTokens("0,100,100,100,100", kNoIDs) + "}\r\n"));
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetClassName(), "TKFNodePart");
    // The class is chosen by the record's name and not by the section's key, so 'TSld' under the
    // node part's name does not bring a slider back.
    EXPECT_EQ(dynamic_cast<TKFSlider*>(back.Get()), nullptr);
}

TEST(SliderSections, TheLinearSliderAndTheKnobAreGoldenAndComeBackAsTheyWere)
{
    TKRCountedPtr<TKFLinearSliderPart> linear = Linear();
    const std::string lnsl = KFWrittenRecord(linear);
    // The linear slider adds its rail tokens after those of the base.
    EXPECT_EQ(lnsl,
              KFPartRecord("TKFLinearSliderPart",
                           "LnSl {\r\n" + NodeTokens(linear) +
                               SliderTokens("0,100,100,100,100", kLinearIDs) + kRail + "}\r\n"));
    TKRCountedPtr<TKFCircularSliderPart> knob = Circular();
    const std::string cisl = KFWrittenRecord(knob);
    // The knob's own token comes first, ahead of even the node part's tokens, unlike the linear
    // slider's, which come last.
    EXPECT_EQ(cisl, KFPartRecord("TKFCircularSliderPart",
                                 "CiSl {\r\nZero 0\r\n" + NodeTokens(knob) +
                                     SliderTokens("0,100,100,100,100", kKnobIDs) + "}\r\n"));
    // Read, the knob lays its regions out; without its image it keeps the size read.
    for (const std::string& record : {lnsl, cisl}) {
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
        ASSERT_TRUE(back);
        // One read and write turns 'PVrs 0' into 'PVrs 1'. All else must match byte for byte, so a
        // token lost, added or moved by the reader fails here.
        EXPECT_EQ(KFWrittenRecord(back), Replaced(record, "PVrs 0", "PVrs 1"));
    }
    // The knob's zero offset and the slider's options come back too.
    knob->SetZero(-1.5f);
    knob->SetDisplayType(KFSliderDisplayDegrees);
    knob->SetDecimals(1);
    knob->SetSliderTitle(TKRDynamicString("Angle"));
    knob->SetTextLayout(KFSliderTextsAbove);
    knob->SetAllowOverlap(true);
    const std::string turned = KFWrittenRecord(knob);
    EXPECT_NE(turned.find("CiSl {\r\nZero -1.5\r\n"), std::string::npos) << turned;
    EXPECT_NE(turned.find("DiTy 2\r\n"), std::string::npos);
    // 'DiPa 0' stands for the texts above the track, not for no texts. A slider without texts is
    // what a record lacking 'DiPa' gives.
    EXPECT_NE(turned.find("AlOv 1\r\nNbDc 1\r\nDiPa 0\r\nSlTi \"Angle\"\r\n"), std::string::npos);
    TKRCountedPtr<TKFCircularSliderPart> back = ReadAs<TKFCircularSliderPart>(turned);
    ASSERT_TRUE(back);
    // The value -1.5 has an exact binary form, so it survives the trip through text and can be
    // compared for equality.
    EXPECT_EQ(back->GetZero(), -1.5f);
    EXPECT_EQ(Text(back->GetTitle()), "Angle");
    EXPECT_EQ(KFWrittenRecord(back), Replaced(turned, "PVrs 0", "PVrs 1"));
}

TEST(SliderSections, TheFactorIsWrittenOnlyWhenItIsNotOne)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    EXPECT_EQ(KFWrittenRecord(slider).find("ValF"), std::string::npos);
    slider->SetFactor(2.0f);
    const std::string written = KFWrittenRecord(slider);
    // The factor belongs to the base's tokens: it follows the title and precedes the linear
    // slider's first rail token.
    EXPECT_NE(written.find("SlTi \"\"\r\nValF 2\r\nRlI1"), std::string::npos) << written;
    EXPECT_EQ(ReadAs<TKFLinearSliderPart>(written)->GetFactor(), 2.0f);
}

TEST(SliderSections, FiveThumbsWriteBackThumbsOneToThreeAndTheRestComeBackAtTheMaximum)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    // Seven values are the minimum, five thumbs and the maximum, so the count becomes 5 without
    // being set by itself.
    SetAll(slider, {0, 10, 20, 30, 40, 50, 100});
    const std::string written = KFWrittenRecord(slider);
    // The count is written in full but 'Vals' has room for three thumbs: 0, then 10, 20, 30, then
    // 100. Thumbs four and five, at 40 and 50, are not in the record.
    EXPECT_NE(written.find("NbTh 5\r\nVals 0,10,20,30,100\r\n"), std::string::npos) << written;
    TKRCountedPtr<TKFLinearSliderPart> back = ReadAs<TKFLinearSliderPart>(written);
    // The count of 5 sizes the array to seven values. The two thumbs that the record could not
    // hold stand at the maximum, 100, which keeps the values in ascending order.
    EXPECT_EQ(Values(back), V({0, 10, 20, 30, 100, 100, 100}));
    EXPECT_EQ(back->GetThumbCount(), 5);
    EXPECT_TRUE(back->IsThumbCountRead());
    // Two thumbs: the fourth and fifth floats are the maximum.
    SetAll(slider, {0, 10, 20, 100});
    EXPECT_NE(KFWrittenRecord(slider).find("Vals 0,10,20,100,100\r\n"), std::string::npos);
    // Without a count the five floats are three thumbs.
    TKRCountedPtr<TKFLinearSliderPart> three =
        ReadAs<TKFLinearSliderPart>(LinearRecord("Vals -1,2,3,4,9\r\nDiPa 0\r\n"));
    // All five floats are kept: -1 is the minimum, 2, 3 and 4 are the thumbs and 9 is the maximum.
    EXPECT_EQ(Values(three), V({-1, 2, 3, 4, 9}));
}

TEST(SliderSections, TheOlderSingleThumbKeysReadAsOneThumbInTheirRange)
{
    TKRCountedPtr<TKFLinearSliderPart> slider =
        ReadAs<TKFLinearSliderPart>(LinearRecord("MinV 0\r\nCurV 7\r\nMAxV 10\r\nImag 3\r\n"));
    EXPECT_EQ(Values(slider), V({0, 7, 10}));
    EXPECT_EQ(slider->GetThumbCount(), 1);
    // 'DiPa' absent: no texts, and never a field.
    EXPECT_EQ(slider->GetTextLayout(), KFSliderNoTexts);
    // An inverted rectangle marks a region that is not there. With no value region there is no
    // place for a number field either.
    EXPECT_EQ(slider->GetTitleRegion(), g_KRInvertedRect);
    EXPECT_EQ(slider->GetValueRegion(), g_KRInvertedRect);
    slider->RequestBringToFront(true);
    EXPECT_EQ(slider->GetField(), nullptr);

    // After three thumbs of 'Vals' the older keys count one: the arrays follow the
    // count, so that a thumb added later makes two, not four.
    TKRCountedPtr<TKFLinearSliderPart> mixed =
        ReadAs<TKFLinearSliderPart>(LinearRecord("Vals 0,10,20,30,90\r\nMAxV 50\r\n"));
    // 'Vals' alone gives 0, 10, 20, 30, 90. 'MAxV' then sets the count to one and the maximum to
    // 50, so thumbs two and three are dropped and thumb one keeps its 10.
    EXPECT_EQ(Values(mixed), V({0, 10, 50}));
    mixed->InsertThumb(1, 5.0f);
    EXPECT_EQ(mixed->GetThumbCount(), 2);
    // The insertion at index 1 pushes the old thumb to index 2. Had the array kept its five
    // values, stale thumbs would turn up between 10 and 50.
    EXPECT_EQ(Values(mixed), V({0, 5, 10, 50}));
}

TEST(SliderSections, ACountBelowOneIsOneAndTheValuesReadStayInsideTheArrays)
{
    for (const char* count : {"0", "-3"}) {
        TKRCountedPtr<TKFLinearSliderPart> slider = ReadAs<TKFLinearSliderPart>(
            LinearRecord(std::string("NbTh ") + count + "\r\nVals 1,2,3,4,5\r\n"));
        EXPECT_EQ(slider->GetThumbCount(), 1) << count;
        // With one thumb the first, second and last floats count: 1 is the minimum, 2 the thumb
        // and 5 the maximum. The 3 and 4 have no thumb to go to.
        EXPECT_EQ(Values(slider), V({1, 2, 5})) << count;
        float v3[3] = {0, 0, 0};
        slider->GetValue(v3, KFValueTypeVector3);
        // The vector holds the current value first and then the two ends of the range, which is
        // not the order of the value array.
        EXPECT_EQ(V(v3, v3 + 3), V({2, 1, 5}));
    }
}

// A count no one drags (a damaged record's 65535) is refused before any array grows;
// up to 256 thumbs read as written.
TEST(SliderSections, AThumbCountBeyondTwoHundredFiftySixIsRefused)
{
    // 257 is the first count refused. The last is the largest 32-bit signed number, where adding
    // the two range ends to get an array size would overflow.
    for (const char* count : {"257", "65535", "2147483647"}) {
        // Starting from no error makes a read that doesn't throw fail the comparison below.
        KRErr code = KRNoErr;
        try {
            KFReadPartRecord(LinearRecord(std::string("NbTh ") + count + "\r\nVals 1,2,3,4,5\r\n"));
        } catch (const TKRException& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, KRErrBadFormat) << count;
    }
    TKRCountedPtr<TKFLinearSliderPart> slider =
        ReadAs<TKFLinearSliderPart>(LinearRecord("NbTh 256\r\nVals 1,2,3,4,5\r\n"));
    EXPECT_EQ(slider->GetThumbCount(), 256);
    // 256 thumbs and the two ends of the range make 258 values, although the record supplied five
    // floats.
    EXPECT_EQ(Values(slider).size(), 258u);
}

TEST(SliderSections, OptionsReadInAnyOrderAndTheRangeEndsBecomeSelectable)
{
    // 'DBaT' and 'SnpV' come before the count and the values on purpose, so that neither may
    // depend on a range or an array that is set up later in the section.
    TKRCountedPtr<TKFLinearSliderPart> slider = ReadAs<TKFLinearSliderPart>(LinearRecord(
        "DBaT 1\r\nSnpV 150\r\nNbTh 2\r\nVals 0,10,20,100,100\r\nNbDc -4\r\nDiOn 1\r\nAdRe "
        "1\r\nDiTy 3\r\nDiPa 2\r\nSlTi \"Gain\"\r\n"));
    // A step larger than the range from 0 to 100 is replaced by 0 and not cut down to 100.
    EXPECT_EQ(slider->GetSnapValue(), 0.0f) << "150 is no step";
    // A negative number of decimals, here -4, is raised to 0.
    EXPECT_EQ(slider->GetDecimals(), 0);
    EXPECT_TRUE(slider->IsDisplayOnly());
    EXPECT_TRUE(slider->IsAddRemove());
    EXPECT_EQ(slider->GetDisplayType(), 3);
    EXPECT_EQ(slider->GetTextLayout(), KFSliderTextsBeside);
    EXPECT_EQ(Text(slider->GetTitle()), "Gain");
    // 'DBaT' read before or after the count: the ends are selectable.
    EXPECT_EQ(slider->GetFirstSelectable(), 0);
    // The values are 0, 10, 20 and 100, so the maximum lies at index 3, the thumb count plus one.
    // An index computed before 'NbTh' was read would still point at 2.
    EXPECT_EQ(slider->GetLastSelectable(), 3);
    TKRCountedPtr<TKFLinearSliderPart> after = ReadAs<TKFLinearSliderPart>(
        LinearRecord("NbTh 2\r\nVals 0,10,20,100,100\r\nDBaT 1\r\nDiPa 0\r\n"));
    EXPECT_EQ(after->GetFirstSelectable(), 0);
    EXPECT_EQ(after->GetLastSelectable(), 3);
    // Making the minimum at index 0 selectable does not select it: thumb one stays current.
    EXPECT_EQ(after->GetCurrentIndex(), 1);
}

TEST(SliderSections, OtherImageIDsReadBackAsTheProgramsOwn)
{
    const std::string ids = "RlI1 5\r\nRlI2 6\r\nRlI3 7\r\nThI1 8\r\nThI2 9\r\nThI3 10\r\n";
    TKRCountedPtr<TKFLinearSliderPart> linear = ReadAs<TKFLinearSliderPart>(LinearRecord(ids));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(linear->GetThumbImageID(i), 10011) << i;
    // Index 0 has no key in the record, so this id can't come from there. Indexes 1 to 3 are the
    // ones whose stored 5, 6 and 7 are passed over.
    EXPECT_EQ(linear->GetRailImageID(0), 10009);
    EXPECT_EQ(linear->GetRailImageID(1), 10012);
    EXPECT_EQ(linear->GetRailImageID(2), 10013);
    EXPECT_EQ(linear->GetRailImageID(3), 10012);
    // The knob is given the rail keys as well. Its own section never lists them in the golden
    // text, yet a record that has them must still read.
    TKRCountedPtr<TKFCircularSliderPart> knob = ReadAs<TKFCircularSliderPart>(
        KFPartRecord("TKFCircularSliderPart", "CiSl {\r\nCInN 1\r\n" + ids + "}\r\n"));
    EXPECT_EQ(knob->GetThumbImageID(0), 13092);
    EXPECT_EQ(knob->GetThumbImageID(1), 10011);
    EXPECT_EQ(knob->GetThumbImageID(2), 13092);
    EXPECT_EQ(knob->GetKnobImage().GetImageID(), 13090);
}

TEST(SliderSections, TheLinearSlidersOwnTokens)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = ReadAs<TKFLinearSliderPart>(
        LinearRecord("CstR 1\r\nMnDp -5\r\nMxDp 500\r\nScDi 3\r\nTDRa 10,90\r\nDiPa 0\r\n"));
    EXPECT_TRUE(slider->HasCustomRange());
    EXPECT_EQ(slider->GetScale(), 3);
    EXPECT_TRUE(slider->IsTrackExtentGiven());
    EXPECT_EQ(slider->GetTrackExtent(0), 10.0f);
    EXPECT_EQ(slider->GetTrackExtent(1), 90.0f);
    float lo = 0, hi = 0;
    // The display range of -5 to 500 is cut to the slider's range of 0 to 100, and the cut values
    // are also what is written below.
    slider->GetDisplayRange(lo, hi);
    EXPECT_EQ(lo, 0.0f) << "raised to the range";
    EXPECT_EQ(hi, 100.0f) << "lowered to the range";
    const std::string written = KFWrittenRecord(slider);
    // 'TDRa' closes the section and appears because the record gave an extent. The golden text of
    // a new slider has none.
    EXPECT_NE(written.find("ScDi 3\r\nCstR 1\r\nMnDp 0\r\nMxDp 100\r\nTDRa 10,90\r\n}"),
              std::string::npos)
        << written;
    // The older scale flag.
    for (const auto& c : {std::make_pair("1", 0), std::make_pair("0", 1)})
        EXPECT_EQ(ReadAs<TKFLinearSliderPart>(LinearRecord(std::string("LinD ") + c.first + "\r\n"))
                      ->GetScale(),
                  c.second)
            << c.first;
}

TEST(SliderSections, AValueWidthAndAnIDReadAreWrittenBack)
{
    TKRCountedPtr<TKFLinearSliderPart> slider =
        ReadAs<TKFLinearSliderPart>(LinearRecord("LSVW 60\r\nTPId 1234\r\nDiPa 0\r\n"));
    EXPECT_EQ(slider->GetValueWidth(), 60);
    EXPECT_EQ(slider->GetStoredTPId(), 1234);
    const std::string written = KFWrittenRecord(slider);
    // The stored id goes with the base's tokens behind the title, while the value width checked
    // next ends the linear slider's own.
    EXPECT_NE(written.find("SlTi \"\"\r\nTPId 1234\r\nRlI1"), std::string::npos) << written;
    EXPECT_NE(written.find("MxDp 100\r\nLSVW 60\r\n}"), std::string::npos) << written;
    TKRCountedPtr<TKFLinearSliderPart> back = ReadAs<TKFLinearSliderPart>(written);
    EXPECT_EQ(back->GetValueWidth(), 60);
    EXPECT_EQ(KFWrittenRecord(back), Replaced(written, "PVrs 0", "PVrs 1"));
    // The default width and no ID: neither is written.
    const std::string plain = KFWrittenRecord(Linear());
    EXPECT_EQ(plain.find("LSVW"), std::string::npos);
    EXPECT_EQ(plain.find("TPId"), std::string::npos);
}

TEST(SliderSections, TheBindingIsWrittenAfterTheNodePartsTokens)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    TKRArray<int32_t> ids;
    // The member's id is a four-character code held as a number. The section shows it as its four
    // letters, 'UMID knob'.
    ids.Append(KFCode("knob"));
    slider->SetMemberIDs(ids);
    const std::string written = KFWrittenRecord(slider);
    // The binding stands between the node part's last token and the slider's first, so 'CInN' must
    // come just before it and 'NbTh' just after.
    EXPECT_NE(written.find("CInN 1\r\nAUMb {\r\nUMID knob\r\n}\r\nNbTh 1\r\n"), std::string::npos)
        << written;
    TKRCountedPtr<TKFLinearSliderPart> back = ReadAs<TKFLinearSliderPart>(written);
    ASSERT_EQ(back->GetMemberIDs().GetCount(), 1u);
    EXPECT_EQ(back->GetMemberIDs()[0], static_cast<int32_t>(KFCode("knob")));
}

TEST(SliderSections, PropertyRecordsReadBackAndWriteByteForByte)
{
    // Each key with the type its record carries.
    struct Property {
        const char* key;
        // The bytes that the property's type takes up, used both to compare the results and to
        // find the first byte that must stay untouched.
        size_t size;
    };
    // The title is left out because it is a string object and not plain bytes. It goes through a
    // typed record of its own below.
    const Property keys[] = {{"NbTh", 4}, {"MinV", 4}, {"MAxV", 4}, {"CurV", 4}, {"DiOn", 1},
                             {"AdRe", 1}, {"AlOv", 1}, {"DBaT", 1}, {"DiPa", 4}, {"DiTy", 4},
                             {"NbDc", 4}, {"ValF", 4}, {"ThI1", 2}, {"ThI2", 2}, {"ThI3", 2},
                             {"SnpV", 4}, {"CstR", 1}, {"MnDp", 4}, {"MxDp", 4}, {"RlI1", 2},
                             {"RlI2", 2}, {"RlI3", 2}, {"ScDi", 4}, {"TDRa", 8}};
    TKRCountedPtr<TKFLinearSliderPart> source = Linear();
    // The count goes in first. Unlike in a section, the single-thumb keys that follow leave it at
    // 2.
    ReadProperty<int32_t>(source, "NbTh", 2);
    ReadProperty<float>(source, "MinV", -20.0f);
    ReadProperty<float>(source, "MAxV", 80.0f);
    ReadProperty<float>(source, "CurV", 12.5f);
    ReadProperty<uint8_t>(source, "DiOn", 1);
    ReadProperty<uint8_t>(source, "AlOv", 1);
    ReadProperty<uint8_t>(source, "DBaT", 1);
    ReadProperty<int32_t>(source, "DiPa", 2);
    ReadProperty<int32_t>(source, "DiTy", 1);
    ReadProperty<int32_t>(source, "NbDc", 3);
    ReadProperty<float>(source, "ValF", 0.25f);
    ReadProperty<int16_t>(source, "ThI2", 777);
    ReadProperty<float>(source, "SnpV", 2.5f);
    ReadProperty<uint8_t>(source, "CstR", 1);
    ReadProperty<float>(source, "MnDp", -10.0f);
    ReadProperty<float>(source, "MxDp", 70.0f);
    ReadProperty<int16_t>(source, "RlI3", 4321);
    ReadProperty<int32_t>(source, "ScDi", 2);
    const float extent[2] = {15.0f, 85.0f};
    source->ReadCustomData(TKFPropertyRecord(KFCode("TDRa"), extent, nullptr));
    ReadProperty<TKRDynamicString>(source, "SlTi", TKRDynamicString("Level"));

    EXPECT_TRUE(source->IsThumbCountRead());
    EXPECT_TRUE(source->IsTextLayoutRead());
    EXPECT_TRUE(source->IsTrackExtentGiven());
    // The range becomes -20 to 80 and 'CurV' moves thumb one to 12.5. Thumb two, never given a
    // value, stands at the new maximum.
    EXPECT_EQ(Values(source), V({-20, 12.5f, 80, 80}));
    EXPECT_EQ(source->GetFirstSelectable(), 0) << "the ends made selectable";
    EXPECT_EQ(WriteProperty<float>(source, "CurV"), 12.5f);
    EXPECT_EQ(Text(WriteProperty<TKRDynamicString>(source, "SlTi")), "Level");

    // Every property into a new slider in the table's order, then both write the same
    // bytes for every key.
    TKRCountedPtr<TKFLinearSliderPart> copy = Linear();
    for (const Property& k : keys) {
        // Eight bytes hold the largest entry of the table, the two floats of 'TDRa'.
        uint8_t bytes[8] = {};
        // In a property record the second argument is what a part reads from and the third is
        // where it writes to, so the bytes pass from one slider to the other without being
        // interpreted.
        source->WriteCustomData(TKFPropertyRecord(Key(k.key), nullptr, bytes));
        copy->ReadCustomData(TKFPropertyRecord(Key(k.key), bytes, nullptr));
    }
    const TKRDynamicString title = WriteProperty<TKRDynamicString>(source, "SlTi");
    copy->ReadCustomData(TKFPropertyRecord(KFCode("SlTi"), &title, nullptr));
    for (const Property& k : keys) {
        uint8_t a[8], b[8];
        // The two buffers get different fills, so a key that neither slider writes leaves them
        // unequal and fails instead of passing by chance.
        std::memset(a, 0xAA, sizeof a);
        std::memset(b, 0x55, sizeof b);
        source->WriteCustomData(TKFPropertyRecord(Key(k.key), nullptr, a));
        copy->WriteCustomData(TKFPropertyRecord(Key(k.key), nullptr, b));
        EXPECT_EQ(std::memcmp(a, b, k.size), 0) << k.key;
        // The byte after the value must still hold its fill. 'TDRa' takes all eight bytes, so
        // there is no byte behind it to look at.
        if (k.size < sizeof a) {
            EXPECT_EQ(a[k.size], 0xAA) << k.key << ": written past its type";
        }
    }
    EXPECT_EQ(Text(WriteProperty<TKRDynamicString>(copy, "SlTi")), "Level");

    // Keys no slider knows and records without their pointer change nothing.
    const std::string before = KFWrittenRecord(copy);
    const float junk = 5.0f;
    copy->ReadCustomData(TKFPropertyRecord(KFCode("Junk"), &junk, nullptr));
    // A known key with no source to read from, and then with no place to write to: both must be
    // passed over without touching the pointer.
    copy->ReadCustomData(TKFPropertyRecord(KFCode("CurV"), nullptr, nullptr));
    copy->WriteCustomData(TKFPropertyRecord(KFCode("CurV"), nullptr, nullptr));
    float untouched = 9.0f;
    copy->WriteCustomData(TKFPropertyRecord(KFCode("Junk"), nullptr, &untouched));
    EXPECT_EQ(untouched, 9.0f);
    // Comparing whole records shows that none of the four calls changed anything that the slider
    // stores, not just the value that was addressed.
    EXPECT_EQ(KFWrittenRecord(copy), before);
}

} // namespace kfslidersectiontest
