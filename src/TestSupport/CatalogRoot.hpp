#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "TestSupport/TempDir.hpp"

class BDC_SetupRoot;
class SpatialCatalogManager;
class SpatialCatalogSystem;

namespace testsupport {

// A ready spatial catalog in place of the program's, its files under the
// data root, and setup data that know one field. With ownDataRoot the data
// root is a temporary folder of its own; otherwise the one already set.
// Without withCatalog only the data root and the setup data are made, for a
// test that runs the catalog's own task. One at a time per test program.
class CatalogRoot {
public:
    explicit CatalogRoot(bool ownDataRoot = true, bool withCatalog = true);
    ~CatalogRoot();
    CatalogRoot(const CatalogRoot&) = delete;
    CatalogRoot& operator=(const CatalogRoot&) = delete;

    SpatialCatalogManager& Manager();
    SpatialCatalogSystem& Catalog() { return *m_catalog; }
    // A field the setup data know.
    const BDC_ERID& Field() const { return m_field; }
    // Another field of the same farm.
    BDC_ERID AddField(const std::string& name);
    // The host folder of a field's layer files (the catalog root for the
    // all-zero field).
    std::filesystem::path FieldFolder(const BDC_ERID& fieldId) const;

private:
    std::unique_ptr<TempDir> m_dir;
    SharedDataRegion m_region;
    BDC_SetupRoot* m_setupRoot = nullptr;
    std::unique_ptr<SpatialCatalogSystem> m_catalog;
    BDC_ERID m_farm;
    BDC_ERID m_field;
};

}  // namespace testsupport
