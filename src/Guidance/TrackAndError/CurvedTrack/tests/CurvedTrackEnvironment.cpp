#include <memory>

#include <gtest/gtest.h>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

// Segment intersections go through the spatial library, whose projections
// take their units from the shipped unit catalogue.
class CurvedTrackEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_root = std::make_unique<testsupport::TempDir>("curvedtrack");
        FSSetDataRoot(m_root->Str());
        FSSetVersionNumbers(2, 13, 1023);
        FSBuildVersionFolderName();
        ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
        ASSERT_EQ(UnitSystemStartup(), 0);
        SpatialLibraryManager::Create();
    }
    void TearDown() override
    {
        SpatialLibraryManager::Destroy();
        UnitSystemShutdown();
        m_root.reset();
    }

private:
    std::unique_ptr<testsupport::TempDir> m_root;
};

const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_curved = ::testing::AddGlobalTestEnvironment(new CurvedTrackEnvironment);

}  // namespace
