// The colour parts' records: each class, given values away from its defaults, writes a
// record that reads back into the same class with the same values and writes the same
// bytes again; a picker over a real model chooser keeps its size however often it is
// laid out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KRDynamicString.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "comsupportui/SingleComponentChooser.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/BitmapSliderPart.h"
#include "sharedimplementation/ColorPickerPart.h"
#include "sharedimplementation/ColorPickerSwatch.h"
#include "sharedimplementation/GradientBitmapPart.h"
#include "sharedimplementation/GradientPickerPart.h"
#include "support/KFPartTestSupport.h"

namespace {

std::string Record(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, part);
    return std::string(reinterpret_cast<const char*>(out.GetStart()),
                       static_cast<size_t>(out.GetOffset()));
}

TKRCountedPtr<TKFLeafPart> Read(const std::string& record)
{
    TextInput in(record, KRTranscoderMacRoman);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(*in, part);
    return part;
}

struct RecordCase {
    const char* className;
    // Makes the part with values away from its defaults.
    std::function<TKRCountedPtr<TKFLeafPart>()> make;
    // What of those values the part read back must hold.
    std::function<void(TKFLeafPart*)> check;
};

void Place(TKFLeafPart* part, int32_t id)
{
    part->SetPartID(id);
    part->SetBounds(TKRRect(7, 9, 207, 29), false, false);
}

} // namespace

TEST(ColorPartRecords, EachClassReadsItsRecordBackAndWritesItUnchanged)
{
    const RecordCase cases[] = {
        {"TColorPickerSwatch",
         [] {
             TKRCountedPtr<TColorPickerSwatch> swatch;
             TColorPickerSwatch::Create(swatch);
             Place(swatch, KFCode("Cfor"));
             swatch->SetColor(KRColorRGB{20000, -5, 8192});
             return TKRCountedPtr<TKFLeafPart>(swatch.Get());
         },
         [](TKFLeafPart* part) {
             auto* swatch = dynamic_cast<TColorPickerSwatch*>(part);
             ASSERT_NE(swatch, nullptr);
             EXPECT_EQ(swatch->GetColor().red, 20000);
             EXPECT_EQ(swatch->GetColor().green, -5);
             EXPECT_EQ(swatch->GetColor().blue, 8192);
         }},
        {"TColorPickerPart",
         [] {
             TKRCountedPtr<TColorPickerPart> picker;
             TColorPickerPart::Create(picker);
             Place(picker, KFCode("ClrP"));
             picker->SetLeftMargin(3);
             picker->SetVerticalSpacing(4);
             return TKRCountedPtr<TKFLeafPart>(picker.Get());
         },
         [](TKFLeafPart* part) {
             auto* picker = dynamic_cast<TColorPickerPart*>(part);
             ASSERT_NE(picker, nullptr);
             EXPECT_EQ(picker->GetLeftMargin(), 3);
             EXPECT_EQ(picker->GetVerticalSpacing(), 4);
             EXPECT_EQ(picker->GetModel(), nullptr);
         }},
        {"TBitmapSliderPart",
         [] {
             TKRCountedPtr<TBitmapSliderPart> slider;
             TBitmapSliderPart::Create(slider);
             Place(slider, KFCode("slid"));
             const int16_t value = 24575; // three quarters
             slider->SetValue(&value, KFCode("in16"), false, false);
             return TKRCountedPtr<TKFLeafPart>(slider.Get());
         },
         [](TKFLeafPart* part) {
             ASSERT_NE(dynamic_cast<TBitmapSliderPart*>(part), nullptr);
             int16_t value = 0;
             part->GetValue(&value, KFCode("in16"));
             EXPECT_EQ(value, 24575);
         }},
        {"TGradientBitmapPart",
         [] {
             TKRCountedPtr<TGradientBitmapPart> strip;
             TGradientBitmapPart::Create(strip);
             Place(strip, KFCode("bitm"));
             return TKRCountedPtr<TKFLeafPart>(strip.Get());
         },
         [](TKFLeafPart* part) { EXPECT_NE(dynamic_cast<TGradientBitmapPart*>(part), nullptr); }},
        {"TGradientPickerPart",
         [] {
             TKRCountedPtr<TGradientPickerPart> picker;
             TGradientPickerPart::Create(picker);
             Place(picker, KFCode("GrdP"));
             return TKRCountedPtr<TKFLeafPart>(picker.Get());
         },
         [](TKFLeafPart* part) { EXPECT_NE(dynamic_cast<TGradientPickerPart*>(part), nullptr); }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.className);
        TKRCountedPtr<TKFLeafPart> made = c.make();
        const std::string record = Record(made);
        made->AsPart()->Close();
        EXPECT_NE(record.find(std::string("ClsN \"") + c.className + "\""), std::string::npos);
        TKRCountedPtr<TKFLeafPart> read = Read(record);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetClassName(), c.className);
        TKRRect bounds;
        read->GetBoundsInParent(bounds);
        // The picker takes the union of its (no) children with its margin and spacing.
        EXPECT_EQ(bounds, std::string(c.className) == "TColorPickerPart"
                              ? TKRRect(7, 9, 7 + 3, 9 + 4)
                              : TKRRect(7, 9, 207, 29));
        c.check(read);
        // A record read is written as of the reader's version, and then stays as it is.
        const std::string again = Record(read);
        read->AsPart()->Close();
        TKRCountedPtr<TKFLeafPart> readAgain = Read(again);
        ASSERT_NE(readAgain, nullptr);
        c.check(readAgain);
        EXPECT_EQ(Record(readAgain), again);
        readAgain->AsPart()->Close();
    }
}

// The picker's children keep the places the record gave them; a real chooser fills
// its header to its parent's right edge, and the picker takes the union of its
// children, so the two must not feed each other.
TEST(ColorPartRecords, APickerOverARealChooserKeepsItsSizeAcrossLayouts)
{
    TKRCountedPtr<TColorPickerPart> picker;
    TColorPickerPart::Create(picker);
    picker->SetBounds(TKRRect(10, 10, 300, 160), false, false);
    TKRCountedPtr<TColorPickerSwatch> swatch;
    TColorPickerSwatch::Create(swatch);
    swatch->SetBounds(TKRRect(0, 0, 40, 30), false, false);
    picker->AddChild(swatch);
    TKRCountedPtr<TSingleComponentChooser> chooser;
    TSingleComponentChooser::Create(chooser);
    chooser->SetBounds(TKRRect(60, 0, 290, 150), false, false);
    picker->AddChild(chooser);
    picker->Restack();
    TKRRect first;
    picker->GetBoundsInParent(first);
    for (int round = 0; round < 3; ++round)
        picker->Restack();
    TKRRect later;
    picker->GetBoundsInParent(later);
    EXPECT_EQ(later, first);
    // Read back from its record it is as wide again.
    TKRCountedPtr<TKFLeafPart> read = Read(Record(picker));
    ASSERT_NE(read, nullptr);
    read->GetBoundsInParent(later);
    EXPECT_EQ(later, first);
    read->AsPart()->Close();
    picker->AsPart()->Close();
}
