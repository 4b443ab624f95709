#include "TestSupport/RepresentationEnvironment.hpp"

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace testsupport {

void RepresentationEnvironment::SetUp()
{
    m_root = std::make_unique<TempDir>("catalogues");
    FSSetDataRoot(m_root->Str());
    FSSetVersionNumbers(2, 13, 1023);
    FSBuildVersionFolderName();
    ASSERT_TRUE(FSInstallContent(m_contentDir.c_str()));
    ASSERT_EQ(UnitSystemStartup(), 0);
    ASSERT_EQ(RepresentationManagerCreate(), 0);
}

void RepresentationEnvironment::TearDown()
{
    RepresentationManagerDestroy();
    UnitSystemShutdown();
    m_root.reset();
}

} // namespace testsupport
