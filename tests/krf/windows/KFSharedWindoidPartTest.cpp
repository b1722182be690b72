// Shared windoids: the placement a family's windoids hand on to each other, the family
// records, the preference record under the family and the 'Faml' token.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/KFApplicationLink.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/StreamTestSupport.h"
#include "windows/KFWindoidPart.h"

namespace {

// The records live for the whole run: every test takes families of its own.
class SharedWindoid : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // Put up after the application and taken down before it, which is why the desktop is an
        // optional and not a plain member.
        desktop.emplace();
    }
    void TearDown() override
    {
        // The windoids are closed while the desktop and the application still stand. Then the
        // references go, and the desktop after them.
        for (TKRCountedPtr<TKFSharedWindoidPart>& windoid : made)
            if (windoid)
                windoid->Close();
        made.clear();
        desktop.reset();
        KFClearWindowList();
        ApplicationTest::TearDown();
    }
    // Makes a floating windoid of the family. The default bounds are 200 by 150, the same size as
    // the other bounds the tests pass, so two windoids differ in place alone.
    TKFSharedWindoidPart* Make(uint32_t family, const TKRRect& bounds = TKRRect(200, 150, 400, 300))
    {
        TKRWindowInfo info;
        info.bounds = bounds;
        TKRCountedPtr<TKFSharedWindoidPart> windoid;
        TKFSharedWindoidPart::Create(windoid, info, KFWindoidKindFloating, family);
        windoid->RefreshKind();
        // The fixture keeps the reference. The plain pointer returned is good until TearDown, and
        // tests must not close it themselves.
        made.push_back(windoid);
        return windoid.Get();
    }
    static TKRPoint PositionOf(TKFWindoidPart* windoid)
    {
        TKRPoint position;
        windoid->GetPosition(position);
        return position;
    }

    // One monitor of known size. The windoids keep wholly inside, so the tests set places with
    // room to spare: 200 by 150 at (60, 320) ends at (260, 470).
    KFScopedMonitors monitors{TKRRect(0, 0, 1024, 768)};
    std::optional<KFStandInDesktop> desktop{std::nullopt};
    std::vector<TKRCountedPtr<TKFSharedWindoidPart>> made;
};

TEST_F(SharedWindoid, IsRegisteredAsADocumentWindoidKeptByTheApplication)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFSharedWindoidPart"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    // Made by the factory, as when read from a record, the part has the defaults: a document
    // windoid of family 0. The one from Make below has the kind and family it was given.
    found[0]->GetFactory()(&part);
    auto* shared = dynamic_cast<TKFSharedWindoidPart*>(part.Get());
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(shared->GetClassName(), "TKFSharedWindoidPart");
    EXPECT_EQ(shared->GetKind(), KFWindoidKindDocument);
    EXPECT_EQ(shared->GetFamily(), 0u);
    EXPECT_TRUE(shared->ArePrefsKeptByApplication());
    EXPECT_TRUE(shared->KeepsWhollyInside());
    // Not one of the fixture's windoids, so it is closed here.
    shared->Close();

    TKFSharedWindoidPart* panel = Make(KFCode("Pal1"));
    EXPECT_EQ(panel->GetKind(), KFWindoidKindFloating);
    EXPECT_TRUE(panel->ArePrefsKeptByApplication());
    EXPECT_TRUE(panel->KeepsWhollyInside());
    // The family code serves as the preference key, so windoids of one family share one preference
    // record.
    EXPECT_EQ(panel->GetPrefsKey(), KFCode("Pal1"));
    EXPECT_EQ(panel->GetPrefsOwner(), KFGetApplicationOwner());
}

TEST_F(SharedWindoid, TheSecondOfAFamilyOpensWhereTheFirstWasHidden)
{
    const uint32_t family = KFCode("Pal2");
    TKFSharedWindoidPart* first = Make(family);
    TKFSharedWindoidPart* second = Make(family, TKRRect(500, 400, 700, 550));

    // Making two windoids of the family has not made a record yet.
    EXPECT_EQ(KFFindSharedWindoidState(family), nullptr);
    first->Show(true, false);
    const TKFSharedWindoidState* record = KFFindSharedWindoidState(family);
    ASSERT_NE(record, nullptr) << "the first showing makes the record";
    EXPECT_EQ(record->position, PositionOf(first));

    first->SetPosition(TKRPoint(40, 300), true, true);
    first->SetDefaultPositionFlags(KFPositionRight);
    first->SetPositionOffset(TKRPoint(3, 4));
    // Hiding stores the place, the default flags and the offset in the family's record. Until then
    // these changes belong to the first windoid alone.
    first->Show(false, false);
    record = KFFindSharedWindoidState(family);
    EXPECT_EQ(record->position, TKRPoint(40, 300));
    EXPECT_EQ(record->defaultPositionFlags, uint32_t(KFPositionRight));
    EXPECT_EQ(record->positionOffset, TKRPoint(3, 4));
    EXPECT_EQ(record->classByte, 0);

    // The second was made at (500, 400). The record takes precedence over its own bounds when it
    // is shown.
    second->Show(true, false);
    EXPECT_EQ(PositionOf(second), TKRPoint(40, 300));
    EXPECT_EQ(second->GetDefaultPositionFlags(), uint32_t(KFPositionRight));
    EXPECT_EQ(second->GetPositionOffset(), TKRPoint(3, 4));
    // The default flags have come over as a setting, but none is active, so the windoid stands at
    // the stored place and not at one the flags would choose.
    EXPECT_EQ(second->GetActivePositionFlags(), 0u);

    // Showing a shown one again changes nothing.
    second->SetPosition(TKRPoint(60, 320), true, true);
    second->Show(true, false);
    EXPECT_EQ(PositionOf(second), TKRPoint(60, 320));
    // The move to (60, 320) has not reached the record either: showing a windoid that is already
    // shown neither reads nor stores.
    EXPECT_EQ(KFFindSharedWindoidState(family)->position, TKRPoint(40, 300));
}

TEST_F(SharedWindoid, TheFirstShowingRestoresNothingAndAFamilyGetsOneRecord)
{
    const uint32_t family = KFCode("Pal3");
    TKFSharedWindoidPart* panel = Make(family);
    // Records of earlier tests are still there, so counts are compared with this one and not with
    // zero.
    const uint32_t before = KFCountSharedWindoidStates();

    // Hidden before it was ever shown: no record.
    panel->SyncWithFamily(false, true);
    EXPECT_EQ(KFCountSharedWindoidStates(), before);

    panel->Show(true, false);
    const TKRPoint placed = PositionOf(panel);
    ASSERT_EQ(KFCountSharedWindoidStates(), before + 1);
    // With no record to restore from, the first showing stores the place the windoid was given.
    EXPECT_EQ(KFFindSharedWindoidState(family)->position, placed);

    panel->Show(false, false);
    panel->Show(true, false);
    // A second windoid of the family, shown and hidden, must find the record that is there and not
    // append its own.
    TKFSharedWindoidPart* other = Make(family);
    other->Show(true, false);
    other->Show(false, false);
    EXPECT_EQ(KFCountSharedWindoidStates(), before + 1) << "appended once";
}

TEST_F(SharedWindoid, FamilyZeroSharesNothing)
{
    const uint32_t before = KFCountSharedWindoidStates();
    TKFSharedWindoidPart* plain = Make(0);
    plain->Show(true, false);
    plain->SetPosition(TKRPoint(40, 300), true, true);
    plain->Show(false, false);
    TKFSharedWindoidPart* another = Make(0, TKRRect(500, 400, 700, 550));
    another->Show(true, false);
    // Were 0 treated as a family like any other, this one would have opened where the first was
    // hidden.
    EXPECT_NE(PositionOf(another), TKRPoint(40, 300));
    EXPECT_EQ(KFCountSharedWindoidStates(), before);
    EXPECT_EQ(KFFindSharedWindoidState(0), nullptr);
}

TEST_F(SharedWindoid, ThePreferencesDescribeTheFamilysLatestPlacement)
{
    const uint32_t family = KFCode("Pal4");
    TKFSharedWindoidPart* shown = Make(family);
    TKFSharedWindoidPart* hidden = Make(family, TKRRect(500, 400, 700, 550));
    shown->Show(true, false);
    hidden->Show(true, false);
    // Hidden, it no longer follows the other: the move below reaches it through the record, and
    // only when it writes.
    hidden->Show(false, false);

    // A shown one leaves its placement in the record before it writes.
    shown->SetPosition(TKRPoint(70, 90), true, true);
    TKRstrstream first(KRTranscoderUTF8);
    // The order of the two writings matters. This one brings the record up to (70, 90), and the
    // hidden windoid would otherwise write the older place.
    shown->WritePrefTokens(first);
    EXPECT_EQ(KFFindSharedWindoidState(family)->position, TKRPoint(70, 90));
    EXPECT_NE(WrittenText(first).find("bnds"), std::string::npos);

    // A hidden one takes the record's placement and writes that.
    TKRstrstream second(KRTranscoderUTF8);
    hidden->WritePrefTokens(second);
    // Writing has moved the hidden windoid itself, not just the text it wrote.
    EXPECT_EQ(PositionOf(hidden), TKRPoint(70, 90));
    const std::string shownText = WrittenText(first);
    const std::string hiddenText = WrittenText(second);
    // Only the first line of each text is compared, up to its line end. The tokens after it may
    // differ between a shown windoid and a hidden one.
    EXPECT_EQ(hiddenText.substr(0, hiddenText.find("\r\n")),
              shownText.substr(0, shownText.find("\r\n")))
        << "the same 'bnds' for two windoids of one size";
}

TEST_F(SharedWindoid, FamlIsAlwaysWrittenAndStarsReadAsNone)
{
    TKFSharedWindoidPart* panel = Make(KFCode("Pal5"));
    // The windoid starts with a family, so a 0 after reading shows that the stars cleared it and
    // were not taken as a code.
    TextInput stars("****");
    panel->ReadToken(KFCode("Faml"), *stars);
    EXPECT_EQ(panel->GetFamily(), 0u);

    const std::string none = KFWrittenRecord(panel);
    // No family is written as four quotes, not as stars. Both forms read back as 0, as the part
    // read below shows.
    EXPECT_NE(none.find("Faml ''''\r\n"), std::string::npos) << none;
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(none);
    auto* read = dynamic_cast<TKFSharedWindoidPart*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFamily(), 0u);
    read->Close();

    TextInput code("Tool");
    panel->ReadToken(KFCode("Faml"), *code);
    EXPECT_EQ(panel->GetFamily(), KFCode("Tool"));
    const std::string tool = KFWrittenRecord(panel);
    const size_t at = tool.find("Faml Tool\r\n");
    ASSERT_NE(at, std::string::npos) << tool;
    // Were 'WVrs' absent, find would give the greatest size_t and this would fail, so the check
    // also proves that the token is there.
    EXPECT_GT(at, tool.find("WVrs")) << "after the windoid's own tokens";
    // The part read before was closed above, so the pointer can be used again for this one.
    back = KFReadPartRecord(tool);
    read = dynamic_cast<TKFSharedWindoidPart*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFamily(), KFCode("Tool"));
    read->Close();
}

} // namespace
