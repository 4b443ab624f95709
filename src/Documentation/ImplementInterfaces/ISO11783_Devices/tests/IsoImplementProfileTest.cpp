#include "ISO11783_Devices/IsoImplementProfile.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(IsoImplementProfile, WorkingSetsAreClassifiedByTheirNamesClassAndFunction)
{
    struct Case {
        std::uint8_t deviceClass;
        std::uint8_t function;
        bool taken;
        std::string name;
        std::int32_t typeCode;
        std::uint32_t logFrequency;
        std::uint32_t controlFrequency;
        std::int32_t productForm;
        bool build;
        bool sectionControl;
        bool controllable;
    };
    const std::vector<Case> cases = {
        {0, 134, true, "Tractor", 1, 1, 1, 0, false, false, false},
        {0, 130, false, "", 0, 0, 0, 0, false, false, false},
        {4, 0, true, "Planter/Seeder", 12, 1, 5, 1, true, true, true},
        {5, 7, true, "Fertilizer", 14, 1, 5, 2, true, false, true},
        {6, 130, true, "Sprayer", 13, 5, 5, 2, true, true, true},
        {2, 0, true, "ISO-Implement", 15, 1, 1, 2, true, false, false},
        // What a description without a device object reads as.
        {26, 0, true, "ISO-Implement", 15, 1, 1, 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceClass) + "/" + std::to_string(c.function));
        IsoImplementProfile profile;
        ASSERT_EQ(ClassifyWorkingSet(c.deviceClass, c.function, profile), c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(profile.name, c.name);
        EXPECT_EQ(profile.typeCode, c.typeCode);
        EXPECT_EQ(profile.logFrequency, c.logFrequency);
        EXPECT_EQ(profile.controlFrequency, c.controlFrequency);
        EXPECT_EQ(profile.productForm, c.productForm);
        EXPECT_EQ(profile.build, c.build);
        EXPECT_EQ(profile.sectionControl, c.sectionControl);
        EXPECT_EQ(profile.elementMaximum, 32000.0);
        EXPECT_EQ(profile.elementResolution, 1.0);
        EXPECT_EQ(profile.rateLatencyMs, 0.0);
        EXPECT_EQ(IsControllableImplementType(profile.typeCode), c.controllable);
    }
}

} // namespace
