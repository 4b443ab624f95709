#pragma once

#include <gtest/gtest.h>

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "TestSupport/TempDir.hpp"

// A data root of its own and the one setup root, placed as the setup task
// places it; torn down (entities first) after each test.
class RootFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_dir.Str());
        BDC_UUID::ForgetGeneratorState();
        m_region.SetName("AcBdcRegion");
        m_partition = m_region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        ASSERT_EQ(m_region.Create(), SC_SUCCESS);
        m_root = BDC_SetupRoot::CreateStatic(nullptr, m_partition);
        ASSERT_NE(m_root, nullptr);
        m_root->Initialize();
    }

    void TearDown() override
    {
        if (m_root != nullptr) {
            m_root->Initialize();
            BDC_SetupRoot::DestroyStatic();
        }
    }

    testsupport::TempDir m_dir{"bdctest"};
    SharedDataRegion m_region;
    MemoryPartition* m_partition = nullptr;
    BDC_SetupRoot* m_root = nullptr;
};
