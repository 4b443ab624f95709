#include "TestSupport/ProgramSetupRoot.hpp"

#include <gtest/gtest.h>

#include "BDC/BDC_SetupRoot.hpp"
#include "OSWrapper/SharedDataRegion.hpp"

namespace testsupport {

BDC_SetupRoot* ProgramSetupRoot()
{
    static BDC_SetupRoot* const root = [] {
        // Kept to the end, as the root lives in its partition.
        static SharedDataRegion* const region = new SharedDataRegion;
        region->SetName("AcBdcRegion");
        MemoryPartition* partition = region->AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        EXPECT_EQ(region->Create(), SC_SUCCESS);
        BDC_SetupRoot* made = BDC_SetupRoot::CreateStatic(nullptr, partition);
        made->Initialize();
        return made;
    }();
    return root;
}

}  // namespace testsupport
