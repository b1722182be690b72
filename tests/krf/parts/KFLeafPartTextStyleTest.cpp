// The resolved text style of a leaf part: a style of its own comes back as it is, one
// that follows a standard style takes that style's font name, and one that comes to
// stand alone by it keeps the standard style's size and face as well.
#include <gtest/gtest.h>

#include <string>

#include "KRTextStyle.h"
#include "parts/KFLeafPart.h"

namespace {

std::string NameOf(const TKRTextStyle& style)
{
    return std::string(style.fontName.GetCString(), style.fontName.GetByteLength());
}

// Entry 5 of the standard table with a name, size and face for one test; put back after.
class StandardEntry {
public:
    StandardEntry(const char* name, uint16_t size, uint16_t face)
        : fEntry(KRGetStandardTextStyle(5)), fSaved(*fEntry)
    {
        fEntry->fontName.SetCString(name);
        fEntry->size = size;
        fEntry->face = face;
        fEntry->standardStyle = 5;
        fEntry->inherited = 1;
    }
    ~StandardEntry() { *fEntry = fSaved; }
    StandardEntry(const StandardEntry&) = delete;
    StandardEntry& operator=(const StandardEntry&) = delete;

private:
    TKRTextStyle* fEntry;
    TKRTextStyle fSaved;
};

TKRTextStyle Resolved(const TKRTextStyle& style)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->AssignTextStyle(style);
    TKRTextStyle out;
    out.fontName.SetCString("left over");
    part->GetResolvedTextStyle(out);
    return out;
}

TEST(ResolvedTextStyles, AStyleOfItsOwnComesBackExactly)
{
    StandardEntry entry("Standard Face", 14, 1);
    TKRTextStyle own(TKRDynamicString("Own Face"), 9, 2);
    own.reserved = 7;
    const TKRTextStyle got = Resolved(own);
    EXPECT_EQ(got.standardStyle, -1);
    EXPECT_EQ(NameOf(got), "Own Face");
    EXPECT_EQ(got.size, 9);
    EXPECT_EQ(got.face, 2);
    EXPECT_EQ(got.inherited, own.inherited);
    EXPECT_EQ(got.reserved, 7);
}

TEST(ResolvedTextStyles, ABaseWithoutANameOrNamedALeavesTheStyleFollowing)
{
    for (const char* name : {"", "a", "A"}) {
        StandardEntry entry(name, 14, 1);
        TKRTextStyle following;
        following.standardStyle = 5;
        const TKRTextStyle got = Resolved(following);
        EXPECT_EQ(got.standardStyle, 5) << '"' << name << '"';
        EXPECT_TRUE(got.fontName.IsEmpty()) << name;
        EXPECT_EQ(got.size, KRTextSizeUnset) << name;
        EXPECT_EQ(got.face, 0) << name;
        EXPECT_EQ(got.GetSize(), 14) << name << ": still the standard style's";
    }
}

TEST(ResolvedTextStyles, AFollowingStyleStandsAloneWithItsBasesFontSizeAndFace)
{
    StandardEntry entry("Standard Face", 14, 1);
    TKRTextStyle following;
    following.standardStyle = 5;
    ASSERT_EQ(following.size, KRTextSizeUnset);
    const TKRTextStyle got = Resolved(following);
    EXPECT_EQ(got.standardStyle, -1);
    EXPECT_EQ(NameOf(got), "Standard Face");
    EXPECT_EQ(got.size, 14);
    EXPECT_EQ(got.face, 1);
    EXPECT_EQ(got.GetSize(), 14);
    EXPECT_EQ(got.GetFace(), 1);

    // A resolved copy of a standard style keeps its own complete values.
    TKRTextStyle resolved;
    resolved.SetStandardStyle(5);
    resolved.size = 20;
    resolved.face = 2;
    const TKRTextStyle copy = Resolved(resolved);
    EXPECT_EQ(copy.standardStyle, -1);
    EXPECT_EQ(NameOf(copy), "Standard Face");
    EXPECT_EQ(copy.size, 20);
    EXPECT_EQ(copy.face, 2);
}

} // namespace
