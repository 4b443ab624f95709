#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UUID.hpp"
#include "CSDR/CSDRValues.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"

// Headland sequences stored in the program's setup root, as the pages' saving
// stores them, for the sequence manager's tests.
namespace gdrbltest {

// One stored function: its type member, value action (representation and
// member, or 0 and a number in a unit) and offset.
struct StoredFunction {
    std::uint32_t typeMember;
    std::uint32_t valueRepresentation;  // 0: a value number instead of an action
    std::uint32_t valueMember;
    double offsetMm;
    double number = 0.0;  // the value number in its unit
    const char* unit = nullptr;
    std::uint32_t numberRepresentation = 0;
};

// Function 0x2000000 at an offset, value code 0: a facilities report alone
// approves it.
inline StoredFunction Facility(double offsetMm, std::uint32_t member = 5132)
{
    return {member, 1024, 5110, offsetMm};
}

// Stores a sequence in the setup root as the pages' saving does.
inline BDC_ERID StoreSequenceDefinition(BDC_SetupRoot* root, const std::string& name,
                                        const std::vector<StoredFunction>& functions)
{
    constexpr double kMmPerFoot = 304.8;
    BDC_SetupRootLock lock(root);
    BDC_ERID id;
    EXPECT_EQ(root->NewSequenceDefinition(name, id), BDC_SUCCESS);
    BDC_SequenceDefinition* definition = nullptr;
    EXPECT_EQ(root->GetSequence(id, definition), BDC_SUCCESS);
    for (const StoredFunction& s : functions) {
        BDC_SequenceFunction f;
        f.SetFunctionType(CSDRMakeDefined(1019, s.typeMember));
        if (s.valueRepresentation != 0)
            f.SetFunctionAction(CSDRMakeDefined(s.valueRepresentation, s.valueMember));
        else if (s.unit != nullptr)
            f.SetFunctionValue(CSDRMakeNumber(s.numberRepresentation, s.unit, s.number));
        f.SetActivationDistance(CSDRMakeNumber(158, "ft", s.offsetMm / kMmPerFoot));
        EXPECT_EQ(definition->AddFunction(f), BDC_SUCCESS);
    }
    return id;
}

// The program's setup root in its shared region, with sequences stored as
// the pages store them.
class SequenceSetupRoot {
public:
    SequenceSetupRoot()
    {
        BDC_UUID::ForgetGeneratorState();
        m_region.SetName("AcBdcRegion");
        MemoryPartition* partition = m_region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        EXPECT_EQ(m_region.Create(), SC_SUCCESS);
        root = BDC_SetupRoot::CreateStatic(nullptr, partition);
        EXPECT_NE(root, nullptr);
        root->Initialize();
    }
    ~SequenceSetupRoot()
    {
        root->Initialize();
        BDC_SetupRoot::DestroyStatic();
    }

    BDC_ERID Store(const std::string& name, const std::vector<StoredFunction>& functions)
    {
        return StoreSequenceDefinition(root, name, functions);
    }

    BDC_SetupRoot* root = nullptr;

private:
    SharedDataRegion m_region;
};

}  // namespace gdrbltest
