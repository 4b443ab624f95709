/*
 * Picks an implement profile from a device class and function: the non-specific class has a branch
 * of its own, the other classes are looked up in a table, and a class outside the table gets a
 * general profile. A refusal leaves the caller's profile untouched.
 */
#include "ISO11783_Devices/IsoImplementProfile.hpp"

namespace {

struct ClassProfile {
    std::uint8_t deviceClass;
    IsoImplementProfile profile;
};

IsoImplementProfile Profile(const char* name, std::int32_t typeCode, std::uint32_t logFrequency,
                            std::uint32_t controlFrequency, std::int32_t productForm, bool build,
                            bool sectionControl)
{
    // Fields without a parameter here, such as elementMaximum, keep the defaults of the struct.
    IsoImplementProfile profile;
    profile.name = name;
    profile.typeCode = typeCode;
    profile.logFrequency = logFrequency;
    profile.controlFrequency = controlFrequency;
    profile.productForm = productForm;
    profile.build = build;
    profile.sectionControl = sectionControl;
    return profile;
}

} // namespace

bool ClassifyWorkingSet(std::uint8_t deviceClass, std::uint8_t function, IsoImplementProfile& profile)
{
    static const ClassProfile kClasses[] = {
        {ISO_CLASS_PLANTERS_SEEDERS, Profile("Planter/Seeder", 12, 1, 5, 1, true, true)},
        {ISO_CLASS_FERTILIZERS, Profile("Fertilizer", 14, 1, 5, 2, true, false)},
        {ISO_CLASS_SPRAYERS, Profile("Sprayer", 13, 5, 5, 2, true, true)},
    };
    if (deviceClass == ISO_CLASS_NON_SPECIFIC) {
        // A tractor is only recorded; another system of this class is not
        // an implement at all.
        if (function != ISO_FUNCTION_TRACTOR)
            return false;
        profile = Profile("Tractor", 1, 1, 1, 0, false, false);
        return true;
    }
    for (const ClassProfile& entry : kClasses) {
        if (entry.deviceClass == deviceClass) {
            profile = entry.profile;
            return true;
        }
    }
    // Reached by a class such as 7, which is neither non-specific nor in the table. It is built,
    // but without section control.
    profile = Profile("ISO-Implement", 15, 1, 1, 2, true, false);
    return true;
}

bool IsControllableImplementType(std::int32_t typeCode)
{
    // These are the type codes of the rows in kClasses; the tractor's 1 and the general profile's
    // 15 stay out.
    return typeCode == 12 || typeCode == 13 || typeCode == 14;
}
