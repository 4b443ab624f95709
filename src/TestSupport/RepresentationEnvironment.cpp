#include "TestSupport/RepresentationEnvironment.hpp"

#include <cstdlib>
#include <filesystem>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace testsupport {

namespace {

// A death test of the "threadsafe" style runs the program again, whose global
// set-up runs there too, and ends it without the tear-down: the child takes
// the parent's root, which the parent removes, rather than leave one behind.
constexpr const char* kParentRoot = "NRV_TEST_CATALOGUES_ROOT";

}  // namespace

void RepresentationEnvironment::SetUp()
{
    const char* parentRoot = std::getenv(kParentRoot);
    if (parentRoot != nullptr && std::filesystem::is_directory(parentRoot)) {
        m_rootPath = parentRoot;
    } else {
        m_root = std::make_unique<TempDir>("catalogues");
        m_rootPath = m_root->Str();
        ::setenv(kParentRoot, m_rootPath.c_str(), 1);
    }
    FSSetDataRoot(m_rootPath);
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
    if (m_root != nullptr) {
        ::unsetenv(kParentRoot);
        m_root.reset();
    }
}

} // namespace testsupport
