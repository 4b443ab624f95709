#pragma once

// What the entry points whose input names units or representations share:
// the shipped unit and representation catalogues, loaded once.
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace fuzzsupport {

inline void LoadShippedCatalogues()
{
    UseShippedContent();
    // Naming the data root forgets the version folder, where the catalogues
    // were installed.
    FSSetVersionNumbers(2, 13, 1023);
    FSBuildVersionFolderName();
    if (UnitSystemStartup() != 0 || RepresentationManagerCreate() != 0)
        Fail("the shipped unit and representation catalogues cannot be read");
}

} // namespace fuzzsupport
