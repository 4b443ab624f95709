/*
 * Looks up the representation tags, members and unit names that the CSDR code depends on in the
 * shared catalogue managers, then stores sample numbers through the business logic. The first test
 * reads the process-wide managers and changes nothing. The second builds its own storage and
 * logic, creates the data items and expects each store to return true, which ties every listed
 * target to the tag and units it must accept.
 */
#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDRTestSupport.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <gtest/gtest.h>

using namespace csdrtest;

// Every representation, member and unit the current setup data and the
// field documentation name is in the shipped catalogue.
TEST(CSDRCatalogue, ShippedCatalogueHasEveryTagTheCurrentSetupUses)
{
    RepresentationManager* manager = RepresentationManager::GetManager();
    ASSERT_NE(manager, nullptr);
    const std::uint32_t variables[] = {20,  21,  23,  24,  31,  51,  61,  63,  64,  65,  66,  88,  96,  97,  142,
                                       144, 151, 152, 163, 164, 165, 166, 167, 168, 169, 172, 173, 209, 210};
    // The cast gives null both for a tag that is missing and for one registered as another kind of
    // representation, so either fails here.
    for (std::uint32_t tag : variables)
        EXPECT_NE(dynamic_cast<VariableRepresentation*>(manager->FindRepresentation(tag)), nullptr) << tag;

    struct Defined {
        std::uint32_t tag;
        std::vector<std::uint32_t> members;
    };
    // An empty member list checks just that the tag exists and is a defined type.
    const Defined defined[] = {
        {1004, {}},
        {1006, {}},
        {1007, {5025, 5026, 5027}},
        {1008, {5028, 5029, 5030}},
        {1009, {5032, 5146, 5147, 5148}},
        {1010, {}},
        {1015, {5078, 5079, 5080, 5081}},
        {1016, {5082, 5083, 5084, 5085}},
        {1028, {5123, 5124, 5125, 5126, 5127, 5128, 5129, 5130, 5131}},
        {1031, {}},
        {1032, {5150}},
    };
    for (const Defined& d : defined) {
        SCOPED_TRACE(d.tag);
        auto* type = dynamic_cast<DefinedRepresentation*>(manager->FindRepresentation(d.tag));
        // Stops the test here, because the loop below calls FindMember through this pointer.
        ASSERT_NE(type, nullptr);
        for (std::uint32_t member : d.members)
            EXPECT_NE(type->FindMember(member), nullptr) << member;
    }

    // The operation types of the setup data's operations, in one type.
    bool operationTypes = false;
    // All four members must sit in the same type. If 5070 and 5071 were in one type and 5072 and
    // 5073 in another, the flag would stay false.
    for (const auto& [tag, representation] : manager->GetCatalogue()) {
        const auto* type = dynamic_cast<const DefinedRepresentation*>(representation);
        if (type != nullptr && type->HasMember(5070) && type->HasMember(5071) && type->HasMember(5072) &&
            type->HasMember(5073))
            operationTypes = true;
    }
    EXPECT_TRUE(operationTypes);

    UnitSystemManager* units = UnitSystemManager::GetManager();
    for (const char* unit : {"in", "ft", "m", "cm", "row", "F", "prcnt", "km1hr-1", "mi1hr-1", "m1sec-1", "gal1ac-1",
                             "l1ac-1", "seeds1ac-1"})
        EXPECT_NE(units->FindUnitOfMeasure(unit), nullptr) << unit;
}

// A number of each stored offset and width can be stored in every unit the
// operator may give it in: the check before storing needs a range there.
TEST(CSDRCatalogue, StoredOffsetsAndWidthsHaveARangeInEveryDisplayUnit)
{
    CSDRDataStorage storage;
    CSDRBusinessLogic logic(storage);
    logic.CreateDataItems();
    struct Stored {
        std::uint32_t target;
        std::uint32_t tag;
    };
    const Stored stored[] = {
        {22, 142}, {24, 166}, {26, 167}, {33, 168}, {35, 169}, {37, 165}, {39, 164}, {40, 210}, {42, 209},
        {45, 173}, {47, 172}, {49, 20},  {51, 88},  {52, 21},  {54, 144}, {56, 163},
    };
    for (const Stored& s : stored) {
        // Sixteen targets times five units gives 80 stores; a later unit stores over the same
        // target again.
        for (const char* unit : {"m", "cm", "mm", "ft", "in"}) {
            SCOPED_TRACE(std::to_string(s.tag) + " " + unit);
            EXPECT_TRUE(logic.StoreVariableNumber(s.target, Number(s.tag, unit, 1.0), 4));
        }
    }
    // Row counts are given in "row", not in a length unit, so they stay out of the loop above.
    EXPECT_TRUE(logic.StoreVariableNumber(50, Number(97, "row", 8.0), 4));
    EXPECT_TRUE(logic.StoreVariableNumber(53, Number(96, "row", 8.0), 4));
}
