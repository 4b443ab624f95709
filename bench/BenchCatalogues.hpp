#pragma once

#include <filesystem>
#include <string>

#include "BuildPaths.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

// A benchmark's platform: the OS wrapper and the shipped unit and
// representation catalogues, loaded from a data root of its own under the
// temporary folder, with the histories that the modules log to. Declare it
// before anything that uses the catalogues.
struct BenchCatalogues {
    explicit BenchCatalogues(const char* folder)
    {
        OSWrapperInit();
        DebugHistoryInit();
        root = std::filesystem::temp_directory_path() / folder;
        std::filesystem::create_directories(root);
        FSSetDataRoot(root.string());
        FSSetVersionNumbers(2, 13, 1023);
        FSBuildVersionFolderName();
        FSInstallContent(NRV_CONTENT_DIR);
        UnitSystemStartup();
        RepresentationManagerCreate();
    }
    ~BenchCatalogues()
    {
        RepresentationManagerDestroy();
        UnitSystemShutdown();
        std::filesystem::remove_all(root);
    }
    BenchCatalogues(const BenchCatalogues&) = delete;
    BenchCatalogues& operator=(const BenchCatalogues&) = delete;

    std::filesystem::path root;
};
