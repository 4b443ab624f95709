#include "TestSupport/SpatialEnvironment.hpp"

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace testsupport {

void SpatialEnvironment::SetUp()
{
    m_root = std::make_unique<TempDir>("spatial");
    FSSetDataRoot(m_root->Str());
    FSSetVersionNumbers(2, 13, 1023);
    FSBuildVersionFolderName();
    ASSERT_TRUE(FSInstallContent(m_contentDir.c_str()));
    ASSERT_EQ(UnitSystemStartup(), 0);
    SpatialLibraryManager::Create();
}

void SpatialEnvironment::TearDown()
{
    SpatialLibraryManager::Destroy();
    UnitSystemShutdown();
    m_root.reset();
}

} // namespace testsupport
