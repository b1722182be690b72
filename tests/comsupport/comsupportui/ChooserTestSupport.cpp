/*
 * Builds and takes down the setting of the chooser tests: two classes of one family, their string
 * lists and preset panels, and a parent part that collects messages. SetUp adds classes and
 * resources before Register, and AddClasses is the last chance for a derived test to add more. A
 * test that needs scripted dialogs and presets calls ScriptHost itself, and TearDown undoes the
 * change of preset store.
 */
#include "comsupport/comsupportui/ChooserTestSupport.h"

#include "comsupportui/ComponentChooser.h"
#include "support/KRStringListBytes.h"

namespace {

KRTestClass Coloured(uint32_t classId, const char* name)
{
    KRTestClass type;
    type.classId = classId;
    type.name = name;
    type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}};
    type.node = KRTestTreeRecord({FourCC("aaaa")});
    return type;
}

} // namespace

void ChooserTest::SetUp()
{
    ComponentUITest::SetUp();
    AddClass(Coloured(kRedClass, "Red"));
    AddClass(Coloured(kBlueClass, "Blue"));
    resources.Add(FourCC("STR#"), KRChooserStringList,
                  KRStringListBytes({"No colour", " Colours"}));
    resources.Add(FourCC("STR#"), KRPresetPromptList,
                  KRStringListBytes({"Open a preset", "Save the preset"}));
    std::vector<std::string> alerts(18, "other");
    // Index 17 is the last of the 18 entries; the filler in the others makes a wrong index show
    // up.
    alerts[17] = "The preset is of another class.";
    resources.Add(FourCC("STR#"), KRPresetAlertList, KRStringListBytes(alerts));
    AddPresetPanels();
    AddClasses();
    Register();
    KRMessageParent::Create(parent);
    parent->SetBounds(TKRRect(0, 0, 400, 400), false, false);
}

void ChooserTest::TearDown()
{
    parent->Close();
    parent = nullptr;
    // Components go before the server that made them.
    presets.loaded = nullptr;
    // The second check covers a store that was null before ScriptHost. The presets object is a
    // member of the test and must not stay installed after it.
    if (fStoreBefore || ShGetPresetStore() == &presets)
        ShSetPresetStore(fStoreBefore);
    ComponentUITest::TearDown();
}

void ChooserTest::ScriptHost()
{
    gShUtilities->RegisterInterface(IID_IShFileTypeServices, &dialogs);
    gShUtilities->RegisterInterface(IID_IShPresetServices, &presets);
    fStoreBefore = ShSetPresetStore(&presets);
}

void ChooserTest::AddPresetPanels()
{
    resources.Add(FourCC("Node"), KRPresetPanelPlain,
                  KRTestTreeRecord({FourCC("open"), FourCC("prst"), FourCC("save")}));
    resources.Add(FourCC("Node"), KRPresetPanelNamed, KRTestTreeRecord({FourCC("open")}));
}

int32_t ChooserTest::Value(IComponentParameters* component)
{
    // Starts at 0, so a read that writes nothing gives 0.
    int32_t value = 0;
    component->GetValue(FourCC("aaaa"), &value);
    return value;
}

void ChooserTest::SetValue(IComponentParameters* component, int32_t value)
{
    component->SetValue(FourCC("aaaa"), &value, false);
}
