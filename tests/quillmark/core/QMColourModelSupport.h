// A colour model of the family 'pick' as a component module would bring one: the family
// registered with the component server, one class ("Test RGB") registered from a
// resource file the test builds, and its built-in implementation, which answers the
// colour-model interface, keeps the colour the picker gives it and hands back the colour
// the test sets, as a person working in the model would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KRBuiltInImplementation.h"
#include "KRCountedPtrHelper.h"
#include "comsupport/ComponentTestSupport.h"
#include "sharedimplementation/ColorValues.h"
#include "support/KRTempFolder.h"

namespace qmtest {

constexpr uint32_t kColourModelFamily = 0x7069636B; // 'pick'
constexpr uint32_t kTestModelClass = 0x72676274;    // 'rgbt'

class TestColourModel final : public IKRBuiltInImplementation, public IColorPickerModel {
public:
    TestColourModel() { Alive().push_back(this); }
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        auto* cell = static_cast<TKRCountedPtr<IColorPickerModel>*>(slot);
        if (id != IID_IColorPickerModel) {
            if (cell)
                *cell = nullptr;
            return KRErrNoInterface;
        }
        KRAssignCountedRef<IColorPickerModel>(cell->GetCell(), this);
        return KRNoErr;
    }
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override
    {
        const uint32_t left = --fCount;
        if (left == 0)
            delete this;
        return left;
    }
    void SetOwnerComponent(IKRUnknown*) override {}
    int32_t GetColor(KRColorModelColor& colour) override
    {
        colour.rgb = rgb;
        colour.device.count = 0;
        return 0;
    }
    KRErr SetRGB(const KRColorRGB& colour) override
    {
        given.push_back(colour);
        rgb = colour;
        return KRNoErr;
    }
    int32_t IsInGamut(const KRDeviceColor&) override { return 1; }
    KRErr SetDeviceColor(const KRDeviceColor&) override { return KRNoErr; }
    uint32_t GetKind() override { return 0; }

    // The models alive, oldest first.
    static std::vector<TestColourModel*>& Alive()
    {
        static std::vector<TestColourModel*> alive;
        return alive;
    }

    KRColorRGB rgb{0, 0, 0};
    std::vector<KRColorRGB> given;

private:
    ~TestColourModel()
    {
        std::vector<TestColourModel*>& alive = Alive();
        for (size_t i = 0; i < alive.size(); ++i)
            if (alive[i] == this) {
                alive.erase(alive.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
    }
    uint32_t fCount = 1;
};

// The family and its one class, for the scope's lifetime; the component server made
// when there is none, and deleted again at the end in that case.
class ColourModelFamily {
public:
    explicit ColourModelFamily(const KRTempFolder& folder);
    ~ColourModelFamily();
    ColourModelFamily(const ColourModelFamily&) = delete;
    ColourModelFamily& operator=(const ColourModelFamily&) = delete;

private:
    bool fOwnServer = false;
    std::unique_ptr<KRScopedResourceImage> fFile;
};

} // namespace qmtest
