/*
 * Checks the registry that finds a part class by name, and the identifiers the framework keeps as
 * globals. A registration is an object: constructing it adds an entry and destroying it takes the
 * entry away, so the blocks in the tests decide what can be found. Tests with registrations of
 * their own open a KFRegistryScope first, so that it outlives them; the test of the framework's
 * classes has none and sees the program's own registry. ReadClass and DefaultClass look a name up
 * in the two possible ways, from a stream and as a default instance, and return the class name of
 * what was made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRGlobals.h"
#include "controls/KFCurveDisplayPart.h"
#include "lists/KFCollapsiblePart.h"
#include "lists/KFPreviewControlerPart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/StreamTestSupport.h"
#include "toolbars/KFDockableManager.h"
#include "toolbars/KFToolGroup.h"
#include "toolbars/KFToolbarDockArea.h"
#include "toolbars/KFToolbarWindoid.h"

namespace kfpartregistrytest {

// The tag supplies the class name of its test part, which is also the name used when a
// registration is constructed without one.
struct AlphaTag {
    static constexpr const char* name = "TestAlphaPart";
};
struct BetaTag {
    static constexpr const char* name = "TestBetaPart";
};
using AlphaPart = KFNamedTestPart<AlphaTag>;
using BetaPart = KFNamedTestPart<BetaTag>;

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The class a registry read of the name creates from an empty 'Part' block, or "" for
// none.
std::string ReadClass(const char* name)
{
    TextInput in("Part {\r\n}\r\n");
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateRegisteredPart(TKRString255(name), 0, *in, &part);
    return part ? part->GetClassName() : "";
}

// With mustExist false, an unknown name gives an empty string; with true it raises an error, which
// passes through this helper to the caller.
std::string DefaultClass(const char* name, bool mustExist = false)
{
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateDefaultPart(TKRString255(name), 0, &part, mustExist);
    return part ? part->GetClassName() : "";
}

TEST(PartRegistry, NamesAreStoredUpperCasedAndMatchInAnyCase)
{
    KFRegistryScope scope;
    TClassRegister<AlphaPart> alpha;
    // Only the registry's key is in upper case. The part made from it still reports its class name
    // as the class spells it, which the loop below compares.
    EXPECT_EQ(Text(alpha.GetClassName()), "TESTALPHAPART");
    EXPECT_TRUE(alpha.IsEnabled());
    for (const char* name : {"TestAlphaPart", "testalphapart", "TESTalphaPART"}) {
        EXPECT_EQ(ReadClass(name), "TestAlphaPart") << name;
        EXPECT_EQ(DefaultClass(name), "TestAlphaPart") << name;
    }
}

// A record of the name reads into the part: the registration hands the stream on.
TEST(PartRegistry, TheCreatedPartReadsItsBlockFromTheStream)
{
    KFRegistryScope scope;
    TClassRegister<AlphaPart> alpha;
    // The text goes on after the closing brace so that the end of the read can be checked: the
    // part must stop right behind its block and leave even the line break.
    TextInput in("Part {\r\nPIDT 42\r\nPSzT 30,20\r\n}\r\nrest");
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateRegisteredPart(TKRString255("TestAlphaPart"), 0, *in, &part);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetPartID(), 42);
    EXPECT_EQ(part->GetPartVersion(), 1);
    // The caller's pointer holds the only reference, so the registry keeps none to the parts it
    // makes.
    EXPECT_EQ(part->GetRefCount(), 1u);
    EXPECT_EQ(in.Rest(), "\r\nrest");
}

TEST(PartRegistry, ARegistrationThatGoesLeavesNoEntry)
{
    KFRegistryScope scope;
    // A second registration stays alive throughout, so the lookups after the block search a table
    // that still exists and has merely lost one entry.
    TClassRegister<BetaPart> stays(TKRString255("Stays"), true);
    {
        TClassRegister<AlphaPart> goes;
        EXPECT_EQ(ReadClass("TestAlphaPart"), "TestAlphaPart");
    }
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TestAlphaPart"), found);
    EXPECT_EQ(found.GetCount(), 0u);
    EXPECT_EQ(ReadClass("TestAlphaPart"), "");
    EXPECT_EQ(ReadClass("Stays"), "TestBetaPart");
}

TEST(PartRegistry, AmongRegistrationsOfOneNameTheFirstWins)
{
    KFRegistryScope scope;
    // First disabled, second enabled: reading takes the second, a default instance
    // the first.
    TClassRegister<AlphaPart> disabled(TKRString255("Shared"), false);
    TClassRegister<BetaPart> enabled(TKRString255("shared"), true);
    // Reading passes over a disabled registration, while making a default instance ignores the
    // flag and takes the first entry. That is why the two lookups of one name give different
    // classes.
    EXPECT_EQ(ReadClass("SHARED"), "TestBetaPart");
    EXPECT_EQ(DefaultClass("SHARED"), "TestAlphaPart");
    // Two enabled: the one constructed first.
    TClassRegister<BetaPart> first(TKRString255("Twice"), true);
    TClassRegister<AlphaPart> second(TKRString255("Twice"), true);
    EXPECT_EQ(ReadClass("twice"), "TestBetaPart");
    EXPECT_EQ(DefaultClass("twice"), "TestBetaPart");

    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("shared"), found);
    // The search by name also reports disabled registrations, in the order they were constructed,
    // and matches in any case.
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(found[0], &disabled);
    EXPECT_EQ(found[1], &enabled);
}

TEST(PartRegistry, UnknownNamesAndRegistrationsThatCreateNothing)
{
    KFRegistryScope scope;
    TClassRegister<KFNothingPart> nothing;
    TClassRegister<AlphaPart> disabledOnly(TKRString255("OnlyDisabled"), false);

    // No registration: no part and nothing raised, unless the default must exist.
    EXPECT_EQ(Raised([] { EXPECT_EQ(ReadClass("NoSuchPart"), ""); }).code, 0u);
    // A name with only a disabled registration is treated like an unknown one: no part, and code
    // 0, which stands for nothing raised. The inner check runs inside the lambda, so both are
    // tested in one call.
    EXPECT_EQ(Raised([] { EXPECT_EQ(ReadClass("OnlyDisabled"), ""); }).code, 0u);
    EXPECT_EQ(Raised([] { EXPECT_EQ(DefaultClass("NoSuchPart"), ""); }).code, 0u);
    // The same unknown name becomes an error once the default is required to exist.
    RaisedError missing = Raised([] { DefaultClass("NoSuchPart", true); });
    EXPECT_EQ(missing.code, KFErrPartNotCreated);
    EXPECT_EQ(missing.source, "");

    // A registration that makes nothing.
    RaisedError read = Raised([] { ReadClass("TestNothingPart"); });
    EXPECT_EQ(read.code, KFErrPartNotCreated);
    EXPECT_EQ(read.source, "");
    // Here the name is found but its registration makes no part. That gives another code than a
    // missing name does, and this error carries a source and a line.
    RaisedError made = Raised([] { DefaultClass("TestNothingPart", true); });
    EXPECT_EQ(made.code, KRErrBadParameter);
    EXPECT_EQ(made.source, "krf/KFPartRegistry");
    // The error is compared down to its line number, so this number and the one the registry
    // raises with must change together.
    EXPECT_EQ(made.line, 304);
}

// The caller's part is let go before the new one is made, also when none is made.
TEST(PartRegistry, ThePartTheCellHeldIsReleasedFirst)
{
    KFRegistryScope scope;
    TClassRegister<KFNothingPart> nothing;
    TClassRegister<AlphaPart> alpha;
    TKRCountedPtr<TKFLeafPart> held;
    TKFLeafPart::Create(held);
    // A second counted reference to the same part. Its count of 2 falls back to 1 as soon as the
    // cell lets go, which makes the release visible from outside.
    TKRCountedPtr<TKFLeafPart> cell(held.Get());
    ASSERT_EQ(held->GetRefCount(), 2u);
    TextInput in("Part {\r\n}\r\n");
    EXPECT_EQ(Raised([&] {
                  KFCreateRegisteredPart(TKRString255("TestNothingPart"), 0, *in, &cell);
              }).code,
              KFErrPartNotCreated);
    // The cell is empty although the call raised an error: the old part is not put back when no
    // new one can be made.
    EXPECT_FALSE(cell);
    EXPECT_EQ(held->GetRefCount(), 1u);

    cell = held.Get();
    // The cell was filled again, and this time nothing is raised because the default need not
    // exist. The old part is let go all the same.
    KFCreateDefaultPart(TKRString255("NoSuchPart"), 0, &cell, false);
    EXPECT_FALSE(cell);
    EXPECT_EQ(held->GetRefCount(), 1u);
}

TEST(PartRegistry, TheTableComesWithTheFirstRegistrationAndGoesWithTheLast)
{
    KFRegistryScope scope;
    // A scope begins without a table, even though the framework's classes are registered in the
    // program's own registry.
    EXPECT_EQ(scope.State().table, nullptr);
    {
        TClassRegister<AlphaPart> a;
        TClassRegister<BetaPart> b;
        EXPECT_NE(scope.State().table, nullptr);
        EXPECT_EQ(scope.State().count, 2);
    }
    EXPECT_EQ(scope.State().table, nullptr);
    EXPECT_EQ(scope.State().count, 0);
    // A lookup must also cope with there being no table at all, and answers as it does for an
    // unknown name.
    EXPECT_EQ(ReadClass("TestAlphaPart"), "");

    // A new table: the ended registrations are not in it.
    TClassRegister<BetaPart> again;
    EXPECT_NE(scope.State().table, nullptr);
    TKRArray<TClassRegistry*> all;
    KFListClassRegistrations(all);
    ASSERT_EQ(all.GetCount(), 1u);
    EXPECT_EQ(all[0], &again);
    EXPECT_EQ(ReadClass("TestAlphaPart"), "");
    EXPECT_EQ(ReadClass("TestBetaPart"), "TestBetaPart");
}

TEST(PartRegistry, RenamingMovesOneRegistrationToTheNewName)
{
    KFRegistryScope scope;
    TClassRegister<AlphaPart> a1(TKRString255("Old"), true);
    TClassRegister<BetaPart> b(TKRString255("Old"), true);
    // Both registrations share the old name and this one was constructed first, so until now it
    // was the one found. Only this object moves; the other keeps its name.
    a1.SetClassName(TKRString255("New"));
    EXPECT_EQ(Text(a1.GetClassName()), "NEW");
    EXPECT_EQ(ReadClass("old"), "TestBetaPart");
    EXPECT_EQ(ReadClass("new"), "TestAlphaPart");
    TKRArray<TClassRegistry*> all;
    KFListClassRegistrations(all);
    // Still two entries: renaming takes the registration out from under its old name and does not
    // leave a second entry there.
    EXPECT_EQ(all.GetCount(), 2u);
}

// The framework's own registrations, in the program's registry.
TEST(PartRegistry, TheFrameworkRegistersItsPartClasses)
{
    // No scope is opened here, as it would hide the registrations this test is about.
    TKRArray<TClassRegistry*> all;
    KFListClassRegistrations(all);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < all.GetCount(); ++i)
        names.push_back(Text(all[i]->GetClassName()));
    // The names are in upper case because the list gives them as stored. The lookups further down
    // may use the usual spelling.
    for (const char* name : {"TKFLEAFPART", "TKFNODEPART", "TKFOFFSCREENPART",
                             "TKFAUTOUPDATEMEMBERSFINDER", "TKFIMAGEPART", "TKFNODEREFERENCEPART"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // The count kept with the table must agree with the number of entries the listing finds.
    EXPECT_EQ(KFGetClassRegistryState().count, static_cast<int32_t>(all.GetCount()));
    EXPECT_EQ(ReadClass("tkfleafpart"), "TKFLeafPart");
    EXPECT_EQ(DefaultClass("TKFLeafPart", true), "TKFLeafPart");

    // The value and button controls and the decoration parts, each under its own name.
    for (const char* name :
         {"TKFButtonPart",        "TKFDialogButtonPart",   "TKFIconButtonPart",
          "TKFStaticTextPart",    "TKFTextButtonPart",     "TKFEditButtonPart",
          "TKFLinePart",          "TKFRectPart",           "TKFFramePart",
          "TKFEditTextPart",      "TKFListPart",           "TKFNameListPart",
          "TKFRuledListPart",     "TKFStringListPart",     "TKFHierarchicalListPart",
          "TKFProgressPart",      "TKFDialPart",           "TKFColorPart",
          "TKFColorGradientPart", "TKFGradientPart",       "TKFSolidColorPart",
          "TKFCurvePart",         "TKFCurveEditorPart",    "TKFCurveDisplayPart",
          "TKFLinearSliderPart",  "TKFCircularSliderPart", "TKFTextPopupPart",
          "TKFIconPopupPart",     "TKFLanguagePopupMenu",  "TKFBallonPart",
          "TKFHtmlPart",          "TKFClockPart",          "TKFMonitorChooserPart"})
        EXPECT_EQ(DefaultClass(name, true), name);
    // The balloon's records name it one letter short; its full name is no class.
    EXPECT_EQ(ReadClass("TKFBallonPart"), "TKFBallonPart");
    EXPECT_EQ(ReadClass("TKFBalloonPart"), "");
    // The composite parts.
    for (const char* name :
         {"TKFChooserPart", "TKFSynchronizerPart", "TKFCmdBindingsEditPart", "TKFCmdEditTextPart"})
        EXPECT_EQ(DefaultClass(name, true), name);
    EXPECT_EQ(ReadClass("TKFListPart"), "TKFListPart");
    // The progress window holds its children, which hold it: it is closed.
    TKRCountedPtr<TKFLeafPart> progressWindow;
    KFCreateDefaultPart(TKRString255("TKFProgressWindow"), 0, &progressWindow, true);
    ASSERT_TRUE(progressWindow);
    EXPECT_STREQ(progressWindow->GetClassName(), "TKFProgressWindow");
    progressWindow->Close();
}

// The 16 bytes of an identifier from its registry text: the first three fields
// little-endian, the last eight bytes in order.
std::vector<uint8_t> RegistryBytes(const char* text)
{
    // Without braces and dashes 32 hex digits remain, two for each byte in the order they are
    // written.
    std::string hex;
    for (const char* p = text; *p; ++p)
        if (*p != '{' && *p != '}' && *p != '-')
            hex += *p;
    auto byteAt = [&](int i) { return uint8_t(std::strtoul(hex.substr(2 * i, 2).c_str(), 0, 16)); };
    // The first field has four bytes and the next two have two each, and each of these is turned
    // round. Text beginning 67B9CE27-36BA-4563 gives 27 CE B9 67, BA 36, 63 45; from the fourth
    // group on the bytes keep their order.
    return {byteAt(3),  byteAt(2),  byteAt(1),  byteAt(0), byteAt(5),  byteAt(4),
            byteAt(7),  byteAt(6),  byteAt(8),  byteAt(9), byteAt(10), byteAt(11),
            byteAt(12), byteAt(13), byteAt(14), byteAt(15)};
}

TEST(PartGlobals, IdentifiersInMemoryOrder)
{
    const struct {
        // A reference, so the bytes compared below are those of the global itself and not of a
        // copy.
        const KRInterfaceId& id;
        const char* text;
    } cases[] = {
        {g_KFNodePartInterfaceID, "{67B9CE27-36BA-4563-AB1A-9B6BAD3CE060}"},
        {g_KFOffscreenPartInterfaceID, "{77A1EF6A-524A-4F43-8A38-C38F70539DE9}"},
        {g_KFNodeReferencePartInterfaceID, "{85E7453B-CEED-4983-8E2F-FD82EA7CE1F5}"},
        {g_KFPrintTargetInterfaceID, "{CD74B6B0-FC24-11D2-A4EE-0060973D5267}"},
        {g_KFLayoutLeafInterfaceID, "{4817EFD0-4D37-456F-B47C-6CD920569DC2}"},
        {g_KFWindowInterfaceID, "{93E35DF2-0A63-45D9-9C21-8A7575D234D1}"},
        {g_KFWindoidInterfaceID, "{4F0E08B6-BCCA-43A9-997B-C621071E059D}"},
        {g_KFListPartInterfaceID, "{05EBC310-6211-11D2-8398-0060970BC521}"},
        {g_KFTextPopupPartInterfaceID, "{C4FBFAA8-3C7C-11D2-848C-0060970BC521}"},
        {g_KFDockablePartInterfaceID, "{0479E5B9-16F4-429B-BF32-2E07F1A17ABB}"},
        {g_KFToolbarDockAreaClassID, "{7BB41409-0010-4346-8821-6B14857C96D2}"},
        {g_KFDockableManagerClassID, "{269E7D1F-A85B-4D37-87F3-AF14B1E68E0D}"},
        {g_KFDockableManagerInterfaceID, "{17D9937B-1D4E-4FB9-8EAC-E2C89383897F}"},
        {g_KFToolbarWindoidInterfaceID, "{AA3EE7B1-C47E-4874-8950-E04F4B7489CE}"},
        {g_KFToolGroupInterfaceID, "{F868A942-6986-4642-BD71-CC2A9445ED67}"},
        {g_KFToolGroupClassID, "{845540C8-F320-49BA-BCB8-4FD60BF03CD3}"},
        {g_KFCollapsiblePartInterfaceID, "{033D0B52-3236-11D2-8171-006008965392}"},
        {g_KFPreviewTargetInterfaceID, "{0A9CE102-B988-4331-BC6B-A75FB53A097D}"},
        {g_KFCurveDisplayPartInterfaceID, "{03D3F6AF-2F30-44B2-B9B8-56BAF0F34E09}"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(16);
        // Copying the raw memory checks the layout as it stands, including the byte order inside
        // the fields, which a comparison field by field would not show.
        std::memcpy(bytes.data(), &c.id, 16);
        EXPECT_EQ(bytes, RegistryBytes(c.text)) << c.text;
    }
    EXPECT_EQ(g_KFImagePartDefaultColor, TKRColorRGB16(65535, 65535, 65535));
    TKRCountedPtr<TKFLeafPart> none;
    // With no mouse tracking going on, the call must leave the pointer empty.
    KFGetMouseOverPart(none);
    EXPECT_FALSE(none);
}

} // namespace kfpartregistrytest
