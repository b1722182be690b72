/*
 * Tests how the component server turns resource records into classes and picks one when a
 * component is wanted. The fixture registers a single family, writes records into temporary
 * resource files and scans them without a module, so the effect of the filters (information flags,
 * version limits, inclusion and exclusion lists, refused identifiers) can be seen by asking for
 * the class afterwards. Later tests create components by version, walk the modes for a missing
 * class and check the order of class lists. Alerts and the missing-class question go to recorders,
 * which the tests read back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/ComponentTestSupport.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"

namespace componentservertest {

using Texts = std::vector<std::string>;

constexpr uint32_t kFamily = FourCC("test");

// The two versions do different work: classVersion decides which registration makes a component,
// recordVersion is what a scan measures against its limits.
KRTestCOMP Comp(uint32_t classId, const std::string& name, int32_t classVersion = 1,
                uint32_t family = kFamily, int32_t recordVersion = 0)
{
    KRTestCOMP record;
    record.familyId = family;
    record.classId = classId;
    record.name = name;
    record.classVersion = classVersion;
    record.recordVersion = recordVersion;
    return record;
}

std::string NameOf(TComponentClass* record)
{
    return record ? std::string(record->GetName().GetCString()) : std::string("none");
}

// Answers the missing-class question in place of a user. The members are static because the server
// is handed a plain function, so SetUp has to reset them before a test.
struct Question {
    static int16_t Ask(const TKRString& family, const TKRString& classId)
    {
        asked.push_back(std::string(family.GetCString()) + "/" + classId.GetCString());
        return answer;
    }
    static inline std::vector<std::string> asked;
    static inline int16_t answer = 1;
};

class Server : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        fServer = KRCreateComponentServer();
        // Dflt is only named here as the family's default class; a test that wants the default
        // made has to scan a record for it.
        fServer->RegisterFamily(TKRString63("Tests"), nullptr, kFamily, TComponent::Create,
                                FourCC("Dflt"), -1, 1, false);
        Question::asked.clear();
        Question::answer = 1;
        KRSetMissingComponentQuestion(Question::Ask);
    }
    void TearDown() override
    {
        // The question is taken out first, and the server goes before the files its classes were
        // read from.
        KRSetMissingComponentQuestion(nullptr);
        KRDeleteComponentServer();
        fFiles.clear();
    }
    // A file of the resources opened now: the current one until the test ends.
    TKRResourceFile* Open(ResourceFileBuilder& builder)
    {
        const std::string path = fTmp / ("file" + std::to_string(fFiles.size()) + ".rsrc");
        fFiles.push_back(std::make_unique<KRScopedResourceImage>(path, builder.Build()));
        return fFiles.back()->Get();
    }
    void Scan(TKRResourceFile* file, const uint32_t* versions = nullptr, int32_t highest = 0,
              const TComponentClassPairs* include = nullptr,
              const TComponentClassPairs* exclude = nullptr)
    {
        // No module is passed, so classes register as bare ones and an unknown family is not
        // created. A null table or list switches that check off.
        fServer->ScanCOMPResources(nullptr, nullptr, file, versions, highest, include, exclude);
    }
    TComponentClass* Find(uint32_t classId) { return fServer->FindClass(kFamily, classId); }

    KRTempFolder fTmp;
    KRRecordedAlerts fAlerts;
    TComponentServer* fServer = nullptr;
    std::vector<std::unique_ptr<KRScopedResourceImage>> fFiles;
};

TEST_F(Server, WithRequirementWordsOfZeroOnlyClassesWithoutInformationRegister)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("COMP"), 128, KRCOMPBytes(Comp(FourCC("Info"), "With information")));
    // The flags are all set, yet 0xFFFF shares no bit with a requirement word of 0, so the class
    // is refused.
    builder.Add(FourCC("CINF"), 128, KRCINFBytes(0, 0xFFFF, 0xFFFF, 0xFFFF));
    builder.Add(FourCC("COMP"), 129, KRCOMPBytes(Comp(FourCC("Bare"), "Without")));
    Scan(Open(builder));
    EXPECT_EQ(Find(FourCC("Info")), nullptr);
    ASSERT_NE(Find(FourCC("Bare")), nullptr);
    // A class without information passes unchecked and reads 0xFFFF in its first flag word.
    EXPECT_EQ(Find(FourCC("Bare"))->GetFlagWords()[0], 0xFFFF);
    EXPECT_TRUE(fAlerts.Texts().empty());
}

TEST_F(Server, TheInformationFlagsAreCheckedAgainstEachRequirementWord)
{
    // The first word asks for at least one shared bit, the other two for all their bits. In the
    // third case 0x2 against 0x6 leaves 0x4 missing, so it fails; in the last 0x3, 0xE and 0x1
    // cover 0x1, 0x6 and 0x1.
    struct Case {
        uint16_t words[3];
        uint16_t flags[3];
        bool kept;
    } cases[] = {
        {{0x1, 0, 0}, {0x2, 0, 0}, false},        // no bit shared with the first word
        {{0x1, 0, 0}, {0x3, 0, 0}, true},         // one bit shared is enough
        {{0x1, 0x6, 0}, {0x1, 0x2, 0}, false},    // the second word's bits all wanted
        {{0x1, 0x6, 0x1}, {0x1, 0x7, 0}, false},  // and the third's
        {{0x1, 0x6, 0x1}, {0x3, 0xE, 0x1}, true}, //
    };
    int16_t id = 200;
    for (const Case& k : cases) {
        fServer->SetRequirementWords(k.words[0], k.words[1], k.words[2]);
        ResourceFileBuilder builder;
        // The cases share one server, so a code of its own keeps a class from an earlier case from
        // being found.
        const uint32_t classId = FourCC("C000") + id;
        builder.Add(FourCC("COMP"), id, KRCOMPBytes(Comp(classId, "Checked")));
        builder.Add(FourCC("CINF"), id,
                    KRCINFBytes(FourCC("Pref"), k.flags[0], k.flags[1], k.flags[2]));
        Scan(Open(builder));
        EXPECT_EQ(Find(classId) != nullptr, k.kept) << id;
        if (Find(classId)) {
            EXPECT_EQ(Find(classId)->GetPreferencesID(), FourCC("Pref"));
        }
        ++id;
    }
}

TEST_F(Server, ARecordOfAnUnregisteredFamilyRegistersNothingAndShowsNothing)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("COMP"), 130, KRCOMPBytes(Comp(FourCC("Lost"), "Lost", 1, FourCC("none"))));
    Scan(Open(builder));
    EXPECT_EQ(fServer->FindFamily(FourCC("none")), nullptr);
    EXPECT_EQ(fServer->CountFamilies(), 1u);
    EXPECT_TRUE(fAlerts.Texts().empty());
}

TEST_F(Server, TheGreatestVersionMakesTheComponentAndNoneAboveZeroMakesNothing)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("COMP"), 140, KRCOMPBytes(Comp(FourCC("Vers"), "Five", 5)));
    builder.Add(FourCC("COMP"), 141, KRCOMPBytes(Comp(FourCC("Vers"), "Nine", 9)));
    // The two versions are 0 and -3; neither is above zero, so no component can be made of this
    // class.
    builder.Add(FourCC("COMP"), 142, KRCOMPBytes(Comp(FourCC("Zero"), "Zero", 0)));
    builder.Add(FourCC("COMP"), 143, KRCOMPBytes(Comp(FourCC("Zero"), "Negative", -3)));
    Scan(Open(builder));
    TKRCountedPtr<TComponent> made;
    fServer->CreateInstance(made, kFamily, FourCC("Vers"));
    ASSERT_NE(made.Get(), nullptr);
    EXPECT_EQ(NameOf(made->GetClassRecord()), "Nine");
    EXPECT_EQ(made->GetClassVersion(), 9);
    // Both registrations are kept; the group form takes the one of the version asked.
    fServer->CreateInstanceInGroup(made, kFamily, FourCC("Vers"), 5);
    EXPECT_EQ(NameOf(made->GetClassRecord()), "Five");
    // Mode 0 answers a missing class with nothing and without a question, which keeps the
    // following checks on the version alone.
    fServer->SetMissingClassMode(0);
    fServer->CreateInstance(made, kFamily, FourCC("Zero"));
    // The pointer held Five until now, so null shows that the failed call clears it.
    EXPECT_EQ(made.Get(), nullptr);
    // The group form wants the exact version: 7 lies between 5 and 9 but matches neither.
    fServer->CreateInstanceInGroup(made, kFamily, FourCC("Vers"), 7);
    EXPECT_EQ(made.Get(), nullptr);
    EXPECT_TRUE(Question::asked.empty());
}

TEST_F(Server, ExclusionsAndVersionLimitsShowTheirEntriesAndSkipTheRecord)
{
    for (bool withTexts : {true, false}) {
        fAlerts.Texts().clear();
        ResourceFileBuilder builder;
        // The texts go by position: entry 2 is shown for an exclusion, 3 for too old and 4 for too
        // new, with ^0 replaced by the class name. Without the list the name is shown alone.
        if (withTexts)
            builder.Add(
                FourCC("STR#"), 1000,
                KRStringListBytes({"first", "^0 is excluded", "^0 is too old", "^0 is too new"}));
        builder.Add(FourCC("COMP"), 150, KRCOMPBytes(Comp(FourCC("Old1"), "Old", 1, kFamily, 1)));
        builder.Add(FourCC("COMP"), 151,
                    KRCOMPBytes(Comp(FourCC("Low2"), "Lowest", 1, kFamily, 2)));
        builder.Add(FourCC("COMP"), 152,
                    KRCOMPBytes(Comp(FourCC("Top3"), "Highest", 1, kFamily, 3)));
        builder.Add(FourCC("COMP"), 153, KRCOMPBytes(Comp(FourCC("New4"), "New", 1, kFamily, 4)));
        builder.Add(FourCC("COMP"), 154,
                    KRCOMPBytes(Comp(FourCC("Free"), "Other family", 1, FourCC("othr"), 99)));
        builder.Add(FourCC("COMP"), 155,
                    KRCOMPBytes(Comp(FourCC("Excl"), "Excluded", 1, kFamily, 2)));
        TKRResourceFile* file = Open(builder);
        fServer->RegisterFamily(TKRString63("Other"), nullptr, FourCC("othr"), TComponent::Create,
                                0, -1, 1, false);
        // The table starts with its count of pairs, 2, followed by family and lowest version. For
        // kFamily the lowest is 2 and the highest passed below is 3, so versions 1 and 4 are
        // refused while 2 and 3 pass; the 50 belongs to another family.
        const uint32_t versions[] = {2, FourCC("none"), 50, kFamily, 2};
        TComponentClassPairs exclude;
        exclude.Append({kFamily, FourCC("Excl")});
        // This pair shares only the family with Free, which must not be enough to exclude it.
        exclude.Append({FourCC("othr"), FourCC("Else")});
        Scan(file, versions, 3, nullptr, &exclude);
        EXPECT_EQ(Find(FourCC("Old1")), nullptr);
        EXPECT_NE(Find(FourCC("Low2")), nullptr);
        EXPECT_NE(Find(FourCC("Top3")), nullptr);
        EXPECT_EQ(Find(FourCC("New4")), nullptr);
        EXPECT_EQ(Find(FourCC("Excl")), nullptr);
        // Not in the table: not checked.
        EXPECT_NE(fServer->FindClass(FourCC("othr"), FourCC("Free")), nullptr);
        // Alerts come in the order of the records: 150, 153, 155.
        if (withTexts)
            EXPECT_EQ(fAlerts.Texts(),
                      (Texts{"Old is too old", "New is too new", "Excluded is excluded"}));
        else
            EXPECT_EQ(fAlerts.Texts(), (Texts{"Old", "New", "Excluded"}));

        // '****' excludes the whole family.
        fAlerts.Texts().clear();
        TComponentClassPairs all;
        all.Append({FourCC("othr"), KRAnyComponentClass});
        ResourceFileBuilder more;
        if (withTexts)
            more.Add(FourCC("STR#"), 1000, KRStringListBytes({"", "^0 is excluded"}));
        more.Add(FourCC("COMP"), 160, KRCOMPBytes(Comp(FourCC("OneO"), "One", 1, FourCC("othr"))));
        more.Add(FourCC("COMP"), 161, KRCOMPBytes(Comp(FourCC("TwoO"), "Two", 1, FourCC("othr"))));
        more.Add(FourCC("COMP"), 162, KRCOMPBytes(Comp(FourCC("Kept"), "Kept")));
        Scan(Open(more), nullptr, 0, nullptr, &all);
        EXPECT_EQ(fServer->FindClass(FourCC("othr"), FourCC("OneO")), nullptr);
        EXPECT_EQ(fServer->FindClass(FourCC("othr"), FourCC("TwoO")), nullptr);
        EXPECT_NE(Find(FourCC("Kept")), nullptr);
        EXPECT_EQ(fAlerts.Texts(), withTexts ? (Texts{"One is excluded", "Two is excluded"})
                                             : (Texts{"One", "Two"}));
        // Without a new server the classes kept in the first round would still be found in the
        // second. As in TearDown, the server goes before its files.
        KRDeleteComponentServer();
        fFiles.clear();
        SetUp();
    }
}

TEST_F(Server, AnInclusionListKeepsOnlyItsPairs)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("COMP"), 170, KRCOMPBytes(Comp(FourCC("Want"), "Wanted")));
    builder.Add(FourCC("COMP"), 171, KRCOMPBytes(Comp(FourCC("Skip"), "Skipped")));
    TComponentClassPairs include;
    include.Append({kFamily, FourCC("Want")});
    // Skip is listed under another family; a pair has to match in both parts, so the class of
    // kFamily stays out. Unlike an exclusion this shows no alert.
    include.Append({FourCC("othr"), FourCC("Skip")});
    Scan(Open(builder), nullptr, 0, &include);
    EXPECT_NE(Find(FourCC("Want")), nullptr);
    EXPECT_EQ(Find(FourCC("Skip")), nullptr);
    EXPECT_TRUE(fAlerts.Texts().empty());
}

TEST_F(Server, RefusedClassesOfTheThreeDimensionalOutputFamilyNeverRegister)
{
    fServer->RegisterFamily(TKRString63("3D"), nullptr, FourCC("3Dou"), TComponent::Create, 0, -1,
                            1, false);
    const KRTestGuid any = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const KRTestGuid refused[] = {
        {0x67F59407, 0xEB77, 0x459F, {0x86, 0x00, 0x06, 0x77, 0xDD, 0x94, 0x5B, 0x8B}},
        {0xAE74AFE3, 0x3586, 0x463D, {0xA0, 0xB1, 0x4F, 0x0B, 0xE8, 0xBF, 0xC8, 0x91}},
        {0x33042E36, 0x5EEB, 0x4C08, {0xAD, 0x8C, 0xD7, 0xE1, 0x80, 0xBF, 0xBE, 0x7F}},
    };
    ResourceFileBuilder builder;
    // Resource ids 180 to 182 carry the refused classes and 190 to 192 the same identifiers in
    // kFamily, so the GUID of one is not taken for the other's. 199 is the class that passes.
    int16_t id = 180;
    for (const KRTestGuid& guid : refused) {
        builder.Add(FourCC("COMP"), id,
                    KRCOMPBytes(Comp(FourCC("Rf00") + id, "Refused", 1, FourCC("3Dou"))));
        builder.Add(FourCC("GUID"), id, KRGuidResourceBytes(any, guid));
        // The same identifier in another family is no refusal.
        builder.Add(FourCC("COMP"), id + 10, KRCOMPBytes(Comp(FourCC("Ok00") + id, "Fine")));
        builder.Add(FourCC("GUID"), id + 10, KRGuidResourceBytes(any, guid));
        ++id;
    }
    builder.Add(FourCC("COMP"), 199, KRCOMPBytes(Comp(FourCC("Othe"), "Other", 1, FourCC("3Dou"))));
    builder.Add(FourCC("GUID"), 199, KRGuidResourceBytes(any, any));
    Scan(Open(builder));
    TComponentFamily* family = fServer->FindFamily(FourCC("3Dou"));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->CountClasses(), 1);
    EXPECT_NE(family->FindClass(FourCC("Othe")), nullptr);
    for (int16_t i = 180; i < 183; ++i)
        EXPECT_NE(Find(FourCC("Ok00") + i), nullptr);
    EXPECT_TRUE(fAlerts.Texts().empty());
}

TEST_F(Server, CompanionsAreFoundInTheScannedFileOrOneOpenedBeforeIt)
{
    const KRTestGuid interfaceId = {0xA, 0xB, 0xC, {1, 1, 1, 1, 1, 1, 1, 1}};
    const KRTestGuid classId = {0xD, 0xE, 0xF, {2, 2, 2, 2, 2, 2, 2, 2}};
    ResourceFileBuilder older;
    older.Add(FourCC("GUID"), 300, KRGuidResourceBytes(interfaceId, classId));
    older.Add(FourCC("CPUI"), 300, KRCPUIBytes(0, 7, 8, 9, 0));
    // The data companion has the family's code as its resource type and the class record's id.
    older.Add(kFamily, 300, {0xDA, 0x7A});
    Open(older);
    ResourceFileBuilder scanned;
    scanned.Add(FourCC("COMP"), 300, KRCOMPBytes(Comp(FourCC("Comp"), "Companions")));
    // This one lies in the scanned file but under id 301, so it must not be taken for record 300.
    scanned.Add(FourCC("CPUI"), 301, KRCPUIBytes(1, 1, 1, 1, 1));
    TKRResourceFile* file = Open(scanned);
    // A file opened after the scanned one is not looked at.
    ResourceFileBuilder later;
    later.Add(FourCC("GUID"), 300, KRGuidResourceBytes(classId, interfaceId));
    TKRResourceFile* newest = Open(later);
    ASSERT_EQ(KRGetCurrentResourceFile(), newest);

    Scan(file);
    // The scan may switch files while it looks things up, but has to leave the current one as it
    // found it.
    EXPECT_EQ(KRGetCurrentResourceFile(), newest);
    TComponentClass* record = Find(FourCC("Comp"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetInterfaceIdentifier(), KRInterfaceIdOf(interfaceId));
    EXPECT_EQ(record->GetClassIdentifier(), KRInterfaceIdOf(classId));
    // The value was written as 0 and comes back as 300, the id of the record; the 7 after it is
    // kept as written.
    EXPECT_EQ(record->GetUIValues()[0], 300u);
    EXPECT_EQ(record->GetUIValues()[1], 7u);
    EXPECT_EQ(record->GetUIFlag(), 0u);
    ASSERT_NE(record->GetData(), nullptr);
    EXPECT_EQ(record->GetData()->GetSize(), 2u);
    EXPECT_EQ(record->GetData()->GetData()[1], 0x7A);
    EXPECT_EQ(record->GetResourceID(), 300);
    EXPECT_STREQ(record->GetName().GetCString(), "Companions");
}

TEST_F(Server, AnUnreadableRecordOrCompanionEndsTheScanWithItsException)
{
    const std::vector<uint8_t> comp = KRCOMPBytes(Comp(FourCC("Frst"), "First"));
    // The resources have wrong lengths: a class record one byte short, and companions of 31, 16
    // and 9 bytes.
    struct Case {
        uint32_t type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {FourCC("COMP"), std::vector<uint8_t>(comp.begin(), comp.end() - 1)},
        {FourCC("GUID"), std::vector<uint8_t>(31, 1)},
        {FourCC("CPUI"), std::vector<uint8_t>(16, 1)},
        {FourCC("CINF"), std::vector<uint8_t>(9, 1)},
    };
    for (const Case& k : cases) {
        ResourceFileBuilder builder;
        builder.Add(FourCC("COMP"), 400, KRCOMPBytes(Comp(FourCC("Frst"), "First")));
        // For the class record itself the damage sits in 401; for a companion 401 is whole and
        // only the resource of the same id is damaged.
        if (k.type == FourCC("COMP"))
            builder.Add(FourCC("COMP"), 401, k.bytes);
        else
            builder.Add(FourCC("COMP"), 401, KRCOMPBytes(Comp(FourCC("Scnd"), "Second")));
        builder.Add(FourCC("COMP"), 402, KRCOMPBytes(Comp(FourCC("Thrd"), "Third")));
        if (k.type != FourCC("COMP"))
            builder.Add(k.type, 401, k.bytes);
        TKRResourceFile* file = Open(builder);
        TKRResourceFile* current = KRGetCurrentResourceFile();
        try {
            Scan(file);
            ADD_FAILURE() << "the scan went on";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadFormat);
        }
        // What was registered before the bad record stays; the scan is not undone.
        EXPECT_NE(Find(FourCC("Frst")), nullptr);
        // Second has a whole record in three of the cases and is still absent, so companions are
        // read before a class registers.
        EXPECT_EQ(Find(FourCC("Scnd")), nullptr);
        EXPECT_EQ(Find(FourCC("Thrd")), nullptr);
        EXPECT_EQ(KRGetCurrentResourceFile(), current);
        KRDeleteComponentServer();
        fFiles.clear();
        SetUp();
    }
}

TEST_F(Server, RegisteringFromAResourceFileRemembersIt)
{
    try {
        fServer->RegisterFromResourceFile(nullptr, nullptr);
        ADD_FAILURE() << "a null file was taken";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        // The source name and number travel in the exception and are pinned here, so changing them
        // at the throwing check fails this test.
        EXPECT_STREQ(e.GetSourceFile(), "comsupport/componentserver/ComponentServer");
        EXPECT_EQ(e.GetLine(), 799);
    }
    ResourceFileBuilder builder;
    builder.Add(FourCC("COMP"), 500, KRCOMPBytes(Comp(FourCC("Regd"), "Registered")));
    TKRResourceFile* file = Open(builder);
    fServer->RegisterFromResourceFile(file, nullptr);
    EXPECT_EQ(fServer->GetRegisteredResourceFile(), file);
    EXPECT_NE(Find(FourCC("Regd")), nullptr);
    EXPECT_EQ(Find(FourCC("Regd"))->GetKind(), KRComponentClassBare);
}

TEST_F(Server, AMissingClassIsAnsweredByTheMode)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("COMP"), 600, KRCOMPBytes(Comp(FourCC("Dflt"), "Default")));
    Scan(Open(builder));
    fServer->AddSubstitution(kFamily, FourCC("Subs"));
    TKRCountedPtr<TComponent> made;

    // Mode 3: the question, once, whose answer 1 is the mode from then on.
    EXPECT_EQ(fServer->GetMissingClassMode(), 3);
    // The answer 1 is taken as the new mode and makes nothing, so the pointer stays empty.
    fServer->CreateInstance(made, kFamily, FourCC("Miss"));
    EXPECT_EQ(made.Get(), nullptr);
    EXPECT_EQ(Question::asked, Texts{"Tests/Miss"});
    EXPECT_EQ(fServer->GetMissingClassMode(), 1);
    // A listed class gets the default before anyone is asked.
    Question::asked.clear();
    fServer->CreateInstance(made, kFamily, FourCC("Subs"));
    EXPECT_EQ(NameOf(made ? made->GetClassRecord() : nullptr), "Default");
    EXPECT_TRUE(Question::asked.empty());

    // A listed class gets the default without a question in the modes tried here. For an unlisted
    // one, 0 and 2 make nothing, 4 makes the default, and 3 and 5 ask and then act on the answer:
    // 3 gives the default, 5 raises, 9 gives nothing.
    struct Case {
        int16_t mode;
        int16_t answer;
        uint32_t classId;
        const char* made; // "none", "Default", or "throws"
        bool asks;
    } cases[] = {
        {2, 1, FourCC("Miss"), "none", false},    {2, 1, FourCC("Subs"), "Default", false},
        {4, 1, FourCC("Miss"), "Default", false}, {4, 1, FourCC("Subs"), "Default", false},
        {3, 3, FourCC("Miss"), "Default", true},  {3, 5, FourCC("Miss"), "throws", true},
        {5, 5, FourCC("Subs"), "Default", false}, {5, 5, FourCC("Miss"), "throws", true},
        {5, 9, FourCC("Miss"), "none", true},     {0, 1, FourCC("Miss"), "none", false},
    };
    for (const Case& k : cases) {
        fServer->SetMissingClassMode(k.mode);
        Question::answer = k.answer;
        Question::asked.clear();
        // Filling the pointer first lets an empty result prove that CreateInstance cleared it.
        TComponent::Create(made);
        try {
            fServer->CreateInstance(made, kFamily, k.classId);
            // If a case marked throws returns normally, this comparison fails, since no class has
            // that name.
            EXPECT_EQ(NameOf(made ? made->GetClassRecord() : nullptr), k.made) << k.mode;
        } catch (const TKRException& e) {
            EXPECT_STREQ(k.made, "throws") << k.mode;
            EXPECT_EQ(e.GetCode(), 1028);
            // Unlike the bad-parameter exceptions, this one carries no source name.
            EXPECT_EQ(e.GetSourceFile(), nullptr);
        }
        EXPECT_EQ(!Question::asked.empty(), k.asks) << k.mode << " " << k.made;
    }

    // An unknown family: nothing made, and asking the handler directly raises.
    fServer->SetMissingClassMode(3);
    // Creating a component of an unknown family just returns nothing; the handler takes the same
    // family as a bad parameter and raises.
    fServer->CreateInstance(made, FourCC("none"), FourCC("Miss"));
    EXPECT_EQ(made.Get(), nullptr);
    try {
        fServer->HandleMissingClass(made, FourCC("none"), FourCC("Miss"));
        ADD_FAILURE() << "an unknown family was handled";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_EQ(e.GetLine(), 322);
    }
    fServer->CreateDefaultInstance(made, kFamily);
    EXPECT_EQ(NameOf(made ? made->GetClassRecord() : nullptr), "Default");
}

TEST_F(Server, ClassListsComeInOrderOrSortedByteWise)
{
    ResourceFileBuilder builder;
    int16_t id = 700;
    for (const char* name : {"alpha", "Zeta", "beta", "Beta", "Hidden one", "alpha"}) {
        KRTestCOMP record = Comp(FourCC("L000") + id, name);
        if (std::string(name) == "Hidden one")
            record.properties = "Hidden";
        builder.Add(FourCC("COMP"), id, KRCOMPBytes(record));
        ++id;
    }
    // Version 0 keeps this class out of both lists, the one with hidden classes included.
    builder.Add(FourCC("COMP"), 720, KRCOMPBytes(Comp(FourCC("Unvr"), "Unversioned", 0)));
    Scan(Open(builder));
    // Walks the list to its end, so a list has to be rewound before it is walked again.
    auto names = [](TComponentClassList& list) {
        Texts texts;
        while (TComponentClass* record = list.Next())
            texts.push_back(record->GetName().GetCString());
        return texts;
    };
    TComponentClassList unsorted(kFamily, false, false);
    EXPECT_EQ(names(unsorted), (Texts{"alpha", "Zeta", "beta", "Beta", "alpha"}));
    // Byte order puts capitals before small letters: B, H and Z are 0x42, 0x48 and 0x5A, a is
    // 0x61. With both flags set the hidden class is listed too.
    TComponentClassList sorted(kFamily, true, true);
    EXPECT_EQ(names(sorted), (Texts{"Beta", "Hidden one", "Zeta", "alpha", "alpha", "beta"}));
    // The two equal names keep their order of arrival.
    EXPECT_EQ(sorted.Get(3)->GetResourceID(), 700);
    EXPECT_EQ(sorted.Get(4)->GetResourceID(), 705);
    sorted.Rewind();
    EXPECT_EQ(sorted.Next(), sorted.Get(0));
    TComponentClassList none(FourCC("none"), true, true);
    EXPECT_EQ(none.GetCount(), 0u);

    // A group's list walks its sub-families in order.
    TComponentFamilyGroup* group = static_cast<TComponentFamilyGroup*>(fServer->RegisterFamily(
        TKRString63("Group"), nullptr, FourCC("grup"), nullptr, 0, -1, 1, true));
    TComponentFamily* other = fServer->RegisterFamily(TKRString63("Other"), nullptr, FourCC("othr"),
                                                      TComponent::Create, 0, -1, 1, false);
    ResourceFileBuilder more;
    more.Add(FourCC("COMP"), 730, KRCOMPBytes(Comp(FourCC("Aaaa"), "Aardvark", 1, FourCC("othr"))));
    Scan(Open(more));
    // The order of these calls decides the list: othr goes first, so Aardvark leads although its
    // record was scanned last.
    group->AddSubFamily(other);
    group->AddSubFamily(fServer->FindFamily(kFamily));
    TComponentClassList grouped(FourCC("grup"), false, false);
    EXPECT_EQ(names(grouped), (Texts{"Aardvark", "alpha", "Zeta", "beta", "Beta", "alpha"}));
}

} // namespace componentservertest
