// The colour picker in a tree of its nine children: binding and its failures, the
// target's colour, the models of both kinds, the chooser's messages, the swatches'
// messages and the sizing over the shown children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "comsupportui/SingleComponentChooser.h"
#include "controls/KFColorPart.h"
#include "core/KFCode.h"
#include "lists/KFCollapsiblePart.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/ColorPickerPart.h"
#include "support/KFFakeWindow.h"

namespace colorpickerparttest {

// Stands in for the chooser: remembers its set-up and hands out no component (the
// picker under test supplies its model).
class FakeChooser : public TKFCollapsiblePart, public ISingleComponentChooser {
public:
    static void Create(TKRCountedPtr<FakeChooser>& out)
    {
        TKRCountedPtrOut<FakeChooser>(&out).AdoptNew(new FakeChooser);
    }
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // The slot is the caller's counted pointer passed as a void pointer. It is cast back to a
        // pointer of the interface asked for, so the conversion of this to that base happens
        // before the pointer is stored.
        if (id != IID_ISingleComponentChooser)
            return TKFCollapsiblePart::QueryInterface(id, slot);
        KRAssignCountedRef<ISingleComponentChooser>(
            static_cast<TKRCountedPtr<ISingleComponentChooser>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    // The part and the interface share one reference count: both bases' calls end in the part's
    // own counter.
    uint32_t AddRef() override { return TKFCollapsiblePart::AddRef(); }
    uint32_t Release() override { return TKFCollapsiblePart::Release(); }
    void Setup(uint32_t f, bool none, bool familyName, IComponentParameters* c,
               bool presets) override
    {
        family = f;
        offerNone = none;
        showFamilyName = familyName;
        component = c;
        loadPresets = presets;
    }
    // The flag is forwarded to the real collapsible part, so a test can read back what the picker
    // set during binding.
    void SetCollapsibleFlag(bool c) override { TKFCollapsiblePart::SetCollapsibleFlag(c); }
    bool GetCollapsibleFlag() override { return TKFCollapsiblePart::GetCollapsibleFlag(); }
    void SetRefuseDrops(bool) override {}
    void SetComponent(IComponentParameters*) override {}
    bool GetComponent(TKRCountedPtr<IComponentParameters>*) override { return false; }
    void GetComponents(TKRCountedPtrArray<IComponentParameters>*) override {}
    bool GetFirstComponent(TKRCountedPtr<IComponentParameters>*) override { return false; }
    bool GetFirstSourceComponent(TKRCountedPtr<IComponentParameters>*) override { return false; }
    uint32_t GetFamily() override { return family; }
    void RebuildMenu(const KRClassIdFilter&) override {}
    void SetGroupsAsSubmenus(bool) override {}
    void SetGroupByName(bool) override {}
    void SetInclusionMask(uint32_t) override {}
    void SetExclusionMask(uint32_t) override {}
    void ShowFamilyPopup(bool) override {}
    bool IsFamilyPopupShown() override { return false; }
    IKFCollapsiblePart* AsCollapsiblePart() override { return this; }
    // Keeps its size whatever its parent does, so the picker's size is the test's own.
    bool ParentBoundsChanged(const TKRRect&, const TKRRect&, bool) override { return false; }

    // These start at the opposite of what binding should pass, so a picker that never called Setup
    // would fail the checks. The component pointer of 1 is only compared with null and must not be
    // dereferenced.
    uint32_t family = 0;
    bool offerNone = true, showFamilyName = false, loadPresets = false;
    IComponentParameters* component = reinterpret_cast<IComponentParameters*>(1);
};

// A colour model that keeps what it was given and answers a scripted colour.
class RecordingModel : public TKRCountedObject, public IColorPickerModel {
public:
    explicit RecordingModel(uint32_t k) : kind(k) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // Only the model interface is answered. The picker gets the model as a plain unknown
        // object and has to ask for this interface.
        if (id != IID_IColorPickerModel)
            return KRErrNoInterface;
        KRAssignCountedRef<IColorPickerModel>(
            static_cast<TKRCountedPtr<IColorPickerModel>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    int32_t GetColor(KRColorModelColor& colour) override
    {
        // The channel count is noted on entry, before the answer overwrites the colour, so a test
        // can see how many channels the picker offered. A negative answer leaves the colour
        // untouched, which is how the model says it has none.
        countGiven = colour.device.count;
        if (answer < 0)
            return answer;
        colour.rgb = rgb;
        colour.device = device;
        return 0;
    }
    KRErr SetRGB(const KRColorRGB& colour) override
    {
        // The log keeps calls in order as text, so its last entry tells both which setter was used
        // and with what values.
        log.push_back("rgb " + std::to_string(colour.red) + " " + std::to_string(colour.green) +
                      " " + std::to_string(colour.blue));
        return KRNoErr;
    }
    int32_t IsInGamut(const KRDeviceColor&) override { return inGamut; }
    KRErr SetDeviceColor(const KRDeviceColor& colour) override
    {
        // Only the first channel and the count are logged; that is enough to tell a three-channel
        // colour from a four-channel one.
        log.push_back("device " + std::to_string(colour.channels[0]) + " " +
                      std::to_string(colour.count));
        return KRNoErr;
    }
    uint32_t GetKind() override { return kind; }

    uint32_t kind;
    std::vector<std::string> log;
    int32_t answer = 0;
    int32_t inGamut = 1;
    // No colour can have a count of -1, so this value means GetColor was never called.
    int countGiven = -1;
    KRColorRGB rgb{100, 200, 300};
    KRDeviceColor device;
};

// Answers no colour-model interface.
class NotAModel : public TKRCountedObject {};

// Replaces the one step where the picker gets its model's component, so a test can supply a
// working model, an object without the model interface, or nothing. The two options go straight to
// the base constructor.
class TestPicker : public TColorPickerPart {
public:
    TestPicker(bool useBackground, bool checkGamut) : TColorPickerPart(useBackground, checkGamut) {}
    bool GetModelComponent(TKRCountedPtr<IKRUnknown>& out) override
    {
        // The output is assigned even when it is null; the return value tells the caller whether
        // there is a component.
        out = component.Get();
        return component.Get() != nullptr;
    }
    TKRCountedPtr<IKRUnknown> component;
};

// An 'RGBc' target that counts what it is told.
class ColourTarget : public TKFLeafPart {
public:
    void GetValue(void* value, uint32_t type) override
    {
        // Only the RGB type is answered here; other types go on to the base part, in SetValue too.
        if (type == KFValueTypeRGBColor)
            *static_cast<TKRColorRGB16*>(value) = colour;
        else
            TKFLeafPart::GetValue(value, type);
    }
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (type != KFValueTypeRGBColor) {
            TKFLeafPart::SetValue(value, type, invalidate, notify);
            return;
        }
        colour = *static_cast<const TKRColorRGB16*>(value);
        // The notify flag of each call is kept in order, apart from the count of broadcasts,
        // because the picker can set the value silently or with notice.
        notified.push_back(notify);
    }
    void BroadcastValueChanged() override { ++told; }
    TKRColorRGB16 colour;
    std::vector<bool> notified;
    int told = 0;
};

// Keeps the device colours it was asked to turn into RGB.
class DeviceManager : public TKRColorManager {
public:
    DeviceManager() : TKRColorManager(nullptr) {}
    void FromDeviceColor(const KRDeviceColor& colour, KRColorRGB& out) override
    {
        // The fixed answer has three different channels and does not depend on the input, so 11,
        // 22, 33 appearing in a colour proves it came through this conversion.
        asked.push_back(colour.channels[0]);
        out = KRColorRGB{11, 22, 33};
    }
    std::vector<uint16_t> asked;
};

// The order matters: it is the order in which the picker binds its children, so a position here
// equals the index given to GetBoundChild. It also fixes where Make places each child.
const char* const kChildIDs[] = {"cpik", "Cfor", "Cbck", "Cwrn", "Moog",
                                 "Poog", "Farr", "Barr", "swit"};

// Packs four characters into one number, the first in the highest byte: "cpik" gives 0x6370696B.
// Each goes through uint8_t first, so a character with its top bit set cannot spread its sign over
// the others. The text must have at least four characters.
int32_t ID(const char* text)
{
    return int32_t((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                   (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

// Builds a picker with its children but leaves binding to the test. The usual order is Make,
// GiveModel, then BindChildren, because binding looks for the children first and then for the
// model.
class ColorPicker : public testing::Test {
protected:
    void SetUp() override
    {
        TKRCountedPtrOut<DeviceManager>(&manager).AdoptNew(new DeviceManager);
        // The recording manager is installed process-wide before a picker exists, so the first
        // conversion made during binding is already recorded.
        KRSetColorManager(manager.Get());
    }
    void TearDown() override
    {
        // The picker is null if a test ended before Make. Disconnecting comes first, while the
        // recording manager is still installed.
        if (picker)
            picker->Disconnect();
        KRSetColorManager(nullptr);
    }
    // The picker and its children, each 10 x 10 at (x, 5), all but the skipped one.
    void Make(bool useBackground, bool checkGamut, const char* skipped = nullptr)
    {
        TKRCountedPtrOut<TestPicker>(&picker).AdoptNew(new TestPicker(useBackground, checkGamut));
        int32_t x = 0;
        for (const char* id : kChildIDs) {
            // The position advances before the skip, so a missing child leaves a gap and the
            // others keep their places: "cpik" starts at 12, "Farr" at 84 and "swit" at 108.
            x += 12;
            if (skipped && std::string(id) == skipped)
                continue;
            TKRCountedPtr<TKFLeafPart> child;
            if (std::string(id) == "cpik") {
                FakeChooser::Create(chooser);
                child = chooser.Get();
            } else if (id[0] == 'C') {
                // The ids with a capital C are the colour swatches. They must be real ones, since
                // tests cast them to read their colour and click them to make them send messages.
                TKRCountedPtr<TColorPickerSwatch> swatch;
                TColorPickerSwatch::Create(swatch);
                child = swatch.Get();
            } else {
                TKRCountedPtrOut<TKFLeafPart>(&child).AdoptNew(new TKFLeafPart);
            }
            child->SetPartID(ID(id));
            child->SetBounds(TKRRect(x, 5, x + 10, 15), false, false);
            // The id is set before the child is added, because binding finds children by it.
            picker->AddChildPart(child->AsPart());
            // The fixture holds its own references; a test that calls Make more than once clears
            // this list between rounds.
            children.push_back(child);
        }
    }
    void GiveModel(uint32_t kind)
    {
        TKRCountedPtrOut<RecordingModel>(&model).AdoptNew(new RecordingModel(kind));
        // This only changes what the picker will be handed next. On a picker already bound,
        // BindModel must run again before the new model is used.
        picker->component = static_cast<TKRCountedObject*>(model.Get());
    }
    TKFLeafPart* Child(const char* id) { return picker->FindPartByIDPtr(ID(id), nullptr); }
    // Delivers a message as if the chooser had sent it. The parameter is always 0, so the picker
    // has to fetch anything further, such as the colour or the collapse state, for itself.
    uint8_t FromChooser(uint32_t code) { return picker->HandleMessage(code, chooser.Get(), 0); }

    TKRCountedPtr<DeviceManager> manager;
    TKRCountedPtr<TestPicker> picker;
    TKRCountedPtr<FakeChooser> chooser;
    TKRCountedPtr<RecordingModel> model;
    std::vector<TKRCountedPtr<TKFLeafPart>> children;
};

TEST_F(ColorPicker, AMissingChildThrowsAtItsLineKeepingThoseBefore)
{
    struct {
        const char* missing;
        int32_t line;
        // The number kept equals the missing id's position in the list: without "Farr", at index
        // 6, the children 0 to 5 stay bound and 6 to 8 are null. The expected line tells which
        // lookup threw, so it is part of what is checked.
        int32_t kept;
    } const cases[] = {{"cpik", 322, 0}, {"Cfor", 324, 1}, {"Farr", 334, 6}, {"swit", 338, 8}};
    for (const auto& c : cases) {
        Make(true, false, c.missing);
        GiveModel(kKRColorModelKindCMYK);
        try {
            picker->BindChildren();
            ADD_FAILURE() << c.missing;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_EQ(e.GetLine(), c.line) << c.missing;
            EXPECT_STREQ(e.GetSourceFile(), "krimage/sharedimplementation/ColorPickerPart");
        }
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_EQ(picker->GetBoundChild(i) != nullptr, i < c.kept) << c.missing << " " << i;
        // Each round builds a new picker, so the old one is disconnected and its children released
        // before Make replaces it.
        picker->Disconnect();
        children.clear();
    }
}

TEST_F(ColorPicker, AChooserWithoutAModelThrowsAfterAllNineWereKept)
{
    struct {
        // False means no component at all; true means a component that does not answer the model
        // interface. The two fail at different lines, which shows they are separate checks.
        bool component;
        int32_t line;
    } const cases[] = {{false, 469}, {true, 471}};
    for (const auto& c : cases) {
        Make(false, false);
        if (c.component) {
            TKRCountedPtr<NotAModel> other;
            TKRCountedPtrOut<NotAModel>(&other).AdoptNew(new NotAModel);
            picker->component = other.Get();
        }
        try {
            picker->BindChildren();
            ADD_FAILURE() << c.line;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetLine(), c.line);
        }
        // The model is looked for only after the children, so this failure leaves all nine bound
        // and just the model null.
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_NE(picker->GetBoundChild(i), nullptr) << i;
        EXPECT_EQ(picker->GetModel(), nullptr);
        picker->Disconnect();
        children.clear();
    }
}

TEST_F(ColorPicker, BindingSetsTheChooserUpAndShowsTheChildrenByTheOptions)
{
    // Run with and without the background option, since the background swatch, "swit" and "Farr"
    // are shown only when it is on. "Barr" is hidden either way, because the foreground is the
    // selected colour at the start.
    for (bool useBackground : {false, true}) {
        Make(useBackground, false);
        GiveModel(KFCode("RGB "));
        picker->BindChildren();
        EXPECT_EQ(chooser->family, kKRColorModelFamily);
        EXPECT_FALSE(chooser->offerNone);
        EXPECT_TRUE(chooser->showFamilyName);
        EXPECT_EQ(chooser->component, nullptr);
        EXPECT_TRUE(chooser->loadPresets);
        TKRDynamicString title;
        chooser->GetTitle(title);
        // The title consists of blanks only, so it is not empty although nothing can be read in
        // it.
        EXPECT_STREQ(title.GetCString(), "          ");
        EXPECT_FALSE(chooser->GetCollapsibleFlag());
        EXPECT_EQ(Child("Cbck")->IsShown(), useBackground);
        EXPECT_EQ(Child("swit")->IsShown(), useBackground);
        EXPECT_EQ(Child("Farr")->IsShown(), useBackground);
        EXPECT_FALSE(Child("Barr")->IsShown());
        EXPECT_FALSE(Child("Moog")->IsShown());
        EXPECT_FALSE(Child("Poog")->IsShown());
        EXPECT_FALSE(Child("Cwrn")->IsShown());
        // The model got the black foreground at once.
        EXPECT_EQ(model->log, std::vector<std::string>({"rgb 0 0 0"}));
        picker->Disconnect();
        children.clear();
    }
}

TEST_F(ColorPicker, TheTargetsColourBecomesTheForegroundForEitherKindOfModel)
{
    ColourTarget target;
    // The target speaks in 16-bit channels, the picker in 0..16384: 65535 / 4 is cut to 16383, and
    // the device colour made from that is 16383 * 4 = 65532.
    target.colour = TKRColorRGB16(65535, 65535, 65535);
    Make(false, false);
    GiveModel(KFCode("RGB "));
    picker->BindChildren();
    picker->SetTarget(target.AsPart());
    EXPECT_EQ(picker->GetForegroundColor().red, 16383);
    EXPECT_EQ(picker->GetForegroundColor().green, 16383);
    EXPECT_EQ(picker->GetForegroundColor().blue, 16383);
    EXPECT_EQ(picker->GetForegroundDevice().channels[0], 65532);
    EXPECT_EQ(model->log.back(), "rgb 16383 16383 16383");
    EXPECT_EQ(dynamic_cast<TColorPickerSwatch*>(Child("Cfor"))->GetColor().red, 16383);

    // A 'CMYK' model is given the device colour.
    GiveModel(kKRColorModelKindCMYK);
    // The new model is taken up by binding it again; the children stay as they were bound.
    picker->BindModel();
    target.colour = TKRColorRGB16(32768, 0, 0);
    picker->SetTarget(target.AsPart());
    // 32768 / 4 = 8192 and 8192 * 4 = 32768, so this value survives the round trip exactly. The
    // count is 3 even for this kind of model, because the colour came from RGB through the colour
    // manager.
    EXPECT_EQ(model->log.back(), "device 32768 3");
    // Clearing another part leaves the target; clearing it drops it.
    ColourTarget other;
    picker->ClearTarget(other.AsPart());
    EXPECT_EQ(picker->GetTarget(), &target);
    picker->ClearTarget(target.AsPart());
    EXPECT_EQ(picker->GetTarget(), nullptr);
}

TEST_F(ColorPicker, TheFirstRefreshFillsTheWarningSwatchFromAZeroDeviceColour)
{
    Make(false, false);
    GiveModel(KFCode("RGB "));
    // A new picker counts as out of gamut until a model has been asked.
    EXPECT_TRUE(picker->IsOutOfGamut());
    // Binding refreshes the children for the first time.
    picker->BindChildren();
    // Exactly one conversion takes place, and its first channel is 0 because no device colour has
    // been set yet. The 33 below is the blue of the manager's fixed answer.
    ASSERT_EQ(manager->asked.size(), 1u);
    EXPECT_EQ(manager->asked[0], 0);
    EXPECT_EQ(dynamic_cast<TColorPickerSwatch*>(Child("Cwrn"))->GetColor().blue, 33);
}

TEST_F(ColorPicker, AModelChangeGoesToTheSelectedColourAndTheTargetGetsTheForeground)
{
    ColourTarget target;
    // Multiples of 4 come back unchanged after the division: 4000 becomes 1000 in the picker and
    // 4000 again in the target.
    target.colour = TKRColorRGB16(4000, 8000, 12000);
    Make(true, false);
    GiveModel(KFCode("RGB "));
    picker->BindChildren();
    picker->SetTarget(target.AsPart());
    // The background swatch clicked: it is the one edited now.
    TKFFlagPair result;
    // The click goes through the real swatch, whose message makes the picker switch its selection,
    // and the arrows change over with it.
    Child("Cbck")->HandleMouseDown(result, TKRPoint(1, 1), nullptr);
    EXPECT_FALSE(picker->IsForegroundSelected());
    EXPECT_FALSE(Child("Farr")->IsShown());
    EXPECT_TRUE(Child("Barr")->IsShown());

    // The model now reports a colour outside the gamut, with a device value that can be recognised
    // later.
    model->inGamut = 0;
    model->device.channels[0] = 777;
    model->device.count = 4;
    // The finished change returns 1. The picker reads the model's colour into the background, the
    // one selected, and then sets the target.
    EXPECT_EQ(FromChooser(KRColorPickerModelChanged), 1);
    EXPECT_EQ(model->countGiven, 4);
    EXPECT_TRUE(picker->IsOutOfGamut());
    EXPECT_EQ(picker->GetBackgroundColor().red, 100);
    EXPECT_EQ(picker->GetBackgroundDevice().channels[0], 777);
    // The foreground is untouched by the edit, and it is still what the target receives: 1000 * 4
    // = 4000. The value is set with notice and broadcast once.
    EXPECT_EQ(picker->GetForegroundColor().red, 1000);
    EXPECT_EQ(target.colour, TKRColorRGB16(4000, 8000, 12000));
    EXPECT_EQ(target.notified, std::vector<bool>({true}));
    EXPECT_EQ(target.told, 1);

    // 5107: the target is set without being told.
    EXPECT_EQ(FromChooser(KRColorPickerModelChanging), 0);
    EXPECT_EQ(target.notified, std::vector<bool>({true, false}));
    EXPECT_EQ(target.told, 1);

    // No colour from the model: nothing changes.
    model->answer = -1;
    // A different colour is prepared so that using it by mistake would show: the background would
    // become 1 instead of staying at 100.
    model->rgb = KRColorRGB{1, 2, 3};
    FromChooser(KRColorPickerModelChanged);
    EXPECT_EQ(picker->GetBackgroundColor().red, 100);
}

TEST_F(ColorPicker, TheCollapseStateShowsOrHidesTheSwatchesAndArrows)
{
    Make(false, false);
    GiveModel(KFCode("RGB "));
    picker->BindChildren();
    picker->SetLeftMargin(3);
    picker->SetVerticalSpacing(4);
    picker->SetBounds(TKRRect(50, 60, 51, 61), false, false);
    // The state is set without a message, and the test then sends one itself. The message carries
    // no state, so the picker must read it from the chooser.
    chooser->SetCollapseState(0, false);
    EXPECT_EQ(FromChooser(KRColorPickerCollapseChanged), 0);
    // Shown though the background is not offered.
    EXPECT_TRUE(Child("Cbck")->IsShown());
    EXPECT_TRUE(Child("swit")->IsShown());
    EXPECT_TRUE(Child("Farr")->IsShown());
    EXPECT_FALSE(Child("Barr")->IsShown());
    // Shown: cpik (12..22), Cfor, Cbck, Farr (84..94), swit (108..118), all 5..15; the
    // union starts at the origin.
    chooser->SetCollapseState(1, false);
    // State 1 hides the swatches and arrows that state 0 showed. "Farr" goes too, although the
    // foreground is still selected.
    FromChooser(KRColorPickerCollapseChanged);
    EXPECT_FALSE(Child("Cfor")->IsShown());
    EXPECT_FALSE(Child("Cbck")->IsShown());
    EXPECT_FALSE(Child("Farr")->IsShown());
}

TEST_F(ColorPicker, ItsSizeIsTheShownChildrensUnionWithTheMarginAndSpacing)
{
    Make(true, false);
    GiveModel(KFCode("RGB "));
    picker->BindChildren();
    picker->SetLeftMargin(3);
    picker->SetVerticalSpacing(4);
    // The starting size of 1 by 1 is deliberately wrong. Only the top left corner, 50, 60, is
    // kept; Restack works out the right and bottom edges anew.
    picker->SetBounds(TKRRect(50, 60, 51, 61), false, false);
    Child("cpik")->SetShown(false, false);
    // Made taller than the others, so that one child decides both the width and the height.
    Child("swit")->SetBounds(TKRRect(108, 5, 118, 30), false, false);
    picker->Restack();
    // Shown: Cfor (24..34), Cbck, Farr, swit (108..118, 5..30); the union starts at 0, 0.
    TKRRect bounds;
    picker->GetBoundsInParent(bounds);
    // The right edge is 50 + 3 + 118 = 171 and the bottom 60 + 4 + 30 = 94. The margin and spacing
    // are added once to the union, not once for each child.
    EXPECT_EQ(bounds, TKRRect(50, 60, 50 + 3 + 118, 60 + 4 + 30));
    // With "swit" hidden, "Farr" is the rightmost shown child and ends at 94. "Barr" would reach
    // 106 but is hidden, so it does not count. The edges become 147 and 79.
    Child("swit")->SetShown(false, false);
    picker->Restack();
    picker->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(50, 60, 50 + 3 + 94, 60 + 4 + 15));
}

TEST_F(ColorPicker, TheWarningSwatchBringsTheColourIntoGamut)
{
    Make(false, true);
    GiveModel(KFCode("RGB "));
    picker->BindChildren();
    TKFFlagPair result;
    // The click turns the foreground's device colour back into RGB through the colour manager, and
    // the result becomes the foreground and is passed to the model. The fixed 11, 22, 33 shows
    // that path was taken.
    Child("Cwrn")->HandleMouseDown(result, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(picker->GetForegroundColor().red, 11);
    EXPECT_EQ(model->log.back(), "rgb 11 22 33");
}

TEST_F(ColorPicker, ARecordReadsBackAndTheFrameworkInterfaceAnswers)
{
    TKRCountedPtr<TColorPickerPart> made;
    TColorPickerPart::Create(made);
    EXPECT_STREQ(made->GetClassName(), "TColorPickerPart");
    TKRCountedPtr<IKFColorPicker> asPicker;
    EXPECT_EQ(made->QueryInterface(IID_IKFColorPicker, &asPicker), KRNoErr);
    EXPECT_NE(asPicker, nullptr);
    // Create makes a picker with both options off; the fixture's pickers get theirs through the
    // constructor.
    EXPECT_FALSE(made->UsesBackground());
    EXPECT_FALSE(made->ChecksGamut());
    // The device colour starts with four channels. It drops to three once a colour has been
    // converted from RGB, as when a target is set.
    EXPECT_EQ(made->GetForegroundDevice().count, 4);
}

// A picker that goes while still aimed at a colour part is the stay-open one: the
// framework's reference to its window goes with it; aimed at another part it stays.
TEST(ColorPickerLifetime, GoingWhileAimedAtAColourPartReleasesTheStayOpenWindow)
{
    // The second part also takes and gives an RGB value but is not a TKFColorPart, so what decides
    // is the class of the part and not the value it offers.
    for (bool colourPart : {true, false}) {
        SCOPED_TRACE(colourPart);
        TKRCountedPtr<KFFakeWindow> window;
        KFFakeWindow::Create(window);
        KFSetFloatingColorPicker(window);
        TKRCountedPtr<TKFLeafPart> target;
        if (colourPart) {
            TKRCountedPtr<TKFColorPart> made;
            TKFColorPart::Create(made);
            target = made.Get();
        } else {
            TKRCountedPtr<ColourTarget> made;
            TKRCountedPtrOut<ColourTarget>(&made).AdoptNew(new ColourTarget);
            target = made.Get();
        }
        {
            // The inner block ends the picker's life while its target is still set and alive; the
            // check that follows depends on that order.
            TKRCountedPtr<TColorPickerPart> picker;
            TColorPickerPart::Create(picker);
            picker->SetTarget(target->AsPart());
        }
        TKRCountedPtr<TKFBaseWindow> kept;
        KFGetFloatingColorPicker(kept);
        EXPECT_EQ(kept == nullptr, colourPart);
        // Where the reference was kept it is released here, so neither the next round nor a later
        // test finds this window.
        KFReleaseFloatingColorPicker();
        window->Close();
    }
}

// With a real transform behind the colour manager the monitor mark follows the
// selected colour: a channel past full intensity lies outside the monitor's gamut. No
// output engine is installed, so every device colour lies inside the output gamut and
// the output mark and warning swatch stay hidden.
TEST_F(ColorPicker, TheMonitorMarkFollowsARealTransformsGamut)
{
    TKRCountedPtr<TKRColorTransform> transform;
    TKRColorTransform::Create(transform);
    TKRCountedPtr<TKRColorManager> real;
    TKRCountedPtrOut<TKRColorManager>(&real).AdoptNew(new TKRColorManager(transform));
    // Replaces the recording manager before the picker is made and bound. TearDown resets the
    // process-wide manager, so nothing needs undoing here.
    KRSetColorManager(real.Get());
    Make(false, true);
    GiveModel(KFCode("RGB "));
    picker->BindChildren();
    // The cases alternate between inside and outside, so the mark has to be hidden again as well
    // as shown. 16384 in every channel is still inside, and 16385 in blue alone is enough to be
    // outside.
    struct {
        KRColorRGB colour;
        bool outside;
    } const cases[] = {
        {{8192, 8192, 8192}, false},
        {{20000, 0, 0}, true},
        {{16384, 16384, 16384}, false},
        {{0, 0, 16385}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour.red);
        // Setting the colour refreshes the marks at once; no message from the chooser is needed.
        picker->SetForegroundColor(c.colour);
        EXPECT_EQ(Child("Moog")->IsShown(), c.outside);
        EXPECT_FALSE(Child("Poog")->IsShown());
        EXPECT_FALSE(Child("Cwrn")->IsShown());
    }
}

} // namespace colorpickerparttest
