#include "ISO11783_Devices/ISO_DeviceFunction.hpp"

#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ImplementModel/ImplementModel.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

DdiBinding CulturalPractice(bool fixed, std::uint32_t value)
{
    DdiBinding b;
    b.valid = 1;
    b.elementNumber = 1;
    b.ddi = 179;
    b.fixed = fixed;
    b.value = value;
    b.onChangeAvailable = fixed ? 0 : 1;
    return b;
}

std::unique_ptr<ISO_DeviceMeter> Meter(std::int32_t representation)
{
    return std::make_unique<ISO_DeviceMeter>(1, PRODUCT_FORM_NONE, 3, representation, "", 0);
}

TEST(ISO_DeviceFunction, CulturalPracticeMapsToTheProductForm)
{
    const struct {
        std::uint32_t value;
        std::int32_t form;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 2}, {4, 0}, {0xFFFFFFFF, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ISO_DeviceFunction::MapWorkState(c.value), c.form) << c.value;
}

TEST(ISO_DeviceFunction, AWorkStateSwitchesTheMetersOnceAndOnlyWhenTheyFit)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> meters; // representations
        int sections;
        std::uint32_t value;
        bool changed;
        std::int32_t state;
    };
    const std::vector<Case> cases = {
        {"crop protection on a liquid meter", {ISO_REP_CONTROL_LIQUID_RATE}, 1, 3, true, 2},
        {"the same value again", {ISO_REP_CONTROL_LIQUID_RATE}, 1, 0, false, 0},
        {"sowing on a seed meter", {ISO_REP_SEED_RATE}, 0, 2, true, 1},
        {"sowing on a liquid meter does not fit", {ISO_REP_CONTROL_LIQUID_RATE}, 1, 2, true, 0},
        {"sections only", {}, 2, 1, true, 2},
        {"neither sections nor meters", {}, 0, 2, true, 0},
        {"neither sections nor meters, 3", {}, 0, 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISO_DeviceFunction function(PRODUCT_FORM_NONE, 7);
        function.SetWorkStateBinding(CulturalPractice(false, 0));
        std::vector<std::unique_ptr<ISO_DeviceMeter>> meters;
        for (const std::int32_t representation : c.meters) {
            meters.push_back(Meter(representation));
            function.AddMeter(meters.back().get());
        }
        std::vector<std::unique_ptr<ISO_DeviceSection>> sections;
        for (int i = 0; i < c.sections; ++i) {
            sections.push_back(std::make_unique<ISO_DeviceSection>());
            function.AddSection(sections.back().get());
        }
        EXPECT_EQ(function.OnWorkStateValue(c.value), c.changed);
        EXPECT_EQ(function.GetWorkState(), c.state);
        for (const auto& meter : meters)
            EXPECT_EQ(meter->Kind, c.state) << "the meters follow the function";
        if (c.changed) {
            EXPECT_FALSE(function.OnWorkStateValue(c.value)) << "the same value again";
        }
    }
}

TEST(ISO_DeviceFunction, AFixedPracticeSetsTheStartingForm)
{
    ISO_DeviceFunction fixed(PRODUCT_FORM_NONE, 7);
    fixed.SetWorkStateBinding(CulturalPractice(true, 2));
    EXPECT_EQ(fixed.GetWorkState(), PRODUCT_FORM_SEEDING);
    ISO_DeviceDataUpdateHandler handler(nullptr, nullptr, 1);
    fixed.SubscribeWorkState(handler);
    EXPECT_TRUE(handler.GetTargets(1, 179).size() == 1) << "registered even when fixed";

    DdiBinding invalid = CulturalPractice(false, 2);
    invalid.valid = 0;
    ISO_DeviceFunction none(PRODUCT_FORM_APPLICATION, 7);
    none.SetWorkStateBinding(invalid);
    EXPECT_EQ(none.GetWorkState(), PRODUCT_FORM_APPLICATION);
    none.SubscribeWorkState(handler);
    EXPECT_EQ(handler.GetOnChangeList().size(), 0u);
    EXPECT_EQ(handler.GetPoll2000List().size(), 1u) << "only the fixed one, which offers no trigger";
}

TEST(ISO_DeviceFunction, ChildrenAreKeptOnceByIdWithTheirIdsInTheBase)
{
    ISO_DeviceFunction function(PRODUCT_FORM_NONE, 7);
    auto meter = Meter(ISO_REP_CONTROL_LIQUID_RATE);
    ISO_DeviceSection a;
    ISO_DeviceSection b;
    function.AddMeter(meter.get());
    function.AddMeter(meter.get());
    function.AddSection(&a);
    function.AddSection(&b);
    function.AddSection(&a);
    EXPECT_EQ(function.GetList(ISO_DeviceFunction::kMeterIdList),
              (FDSRFunction::IdList{meter->GetMeterId()}));
    EXPECT_EQ(function.GetList(ISO_DeviceFunction::kSectionIdList),
              (FDSRFunction::IdList{a.GetSectionId(), b.GetSectionId()}));
    std::swap(function.GetSections()[0], function.GetSections()[1]);
    function.RebuildSectionIds();
    EXPECT_EQ(function.GetList(ISO_DeviceFunction::kSectionIdList),
              (FDSRFunction::IdList{b.GetSectionId(), a.GetSectionId()}));
    EXPECT_EQ(function.GetName(), "ISO_DeviceFunction");
    EXPECT_EQ(function.GetImplementId(), 7);
}

TEST(ISO_DeviceFunction, AllActiveNeedsTheOwnMakerAFormSectionsAndActiveElements)
{
    struct Case {
        const char* name;
        std::uint16_t maker;
        std::int32_t form;
        bool section;
        bool elementEnabled;
        bool allActive;
    };
    const std::vector<Case> cases = {
        {"own maker", OwnManufacturerCode, 2, true, true, true},
        {"foreign maker", 111, 2, true, true, false},
        {"no form", OwnManufacturerCode, 0, true, true, false},
        {"no section", OwnManufacturerCode, 2, false, true, false},
        {"an element inactive", OwnManufacturerCode, 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISO_DeviceFunction function(c.form, 7);
        auto meter = Meter(ISO_REP_CONTROL_LIQUID_RATE);
        meter->GetTargetElement(32000.0, 1.0)->SetEnabled(c.elementEnabled);
        function.AddMeter(meter.get());
        ISO_DeviceSection section;
        if (c.section)
            function.AddSection(&section);
        function.UpdateAllActive(c.maker);
        EXPECT_EQ(function.IsAllActive(), c.allActive);
    }
}

} // namespace
