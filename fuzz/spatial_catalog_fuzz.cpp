// A catalog file of any content, read as the catalog task reads a field's
// folder: the first byte picks the file kind the name would give it (its low
// seven bits) and, with its top bit, the shipped unit and representation
// catalogues; without it the representation catalogue is empty, as in an
// installation that lacks the records' defaults. The rest is the file. What
// was read must be written back as files that this reader takes again to
// their end: a catalog that cannot read its own files loses them at the next
// write.
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "CatalogueFuzzSupport.hpp"
#include "FuzzSupport.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "SpatialCatalog/SpatialCatalogFiles.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialDataCollection.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr std::int32_t kKinds[] = {CATALOG_FILE_GLOBAL, CATALOG_FILE_IMPORT_EXPORT, CATALOG_FILE_FLAGS,
                                   CATALOG_FILE_EXPORT_ONLY, CATALOG_FILE_FIELD_AB_CURVES};

struct Catalog {
    SpatialCatalogFiles files;
    std::unique_ptr<SpatialCatalogSystem> catalog;
    RepresentationManager* shipped = nullptr;
    RepresentationManager empty;
};

Catalog& TheCatalog()
{
    static Catalog* made = [] {
        fuzzsupport::Prepare();
        fuzzsupport::LoadShippedCatalogues();
        const std::string root = FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", "");
        FSCreateDirectoryPath(root.c_str(), true, false);
        auto* c = new Catalog;
        c->shipped = RepresentationManager::GetManager();
        c->catalog = std::make_unique<SpatialCatalogSystem>(root);
        c->catalog->SetFileStore(&c->files);
        c->catalog->SetCatalogReady();
        return c;
    }();
    return *made;
}

// The names of the root folder, as the loader lists them.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FSHostPath(folder)))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Catalog& c = TheCatalog();
    SpatialCatalogSystem& catalog = *c.catalog;
    if (size == 0)
        return 0;
    const std::int32_t kind = kKinds[(data[0] & 0x7F) % std::size(kKinds)];
    RepresentationManager::Install((data[0] & 0x80) != 0 ? c.shipped : &c.empty);
    const std::string folder = catalog.FieldFolder(BDC_ERID());
    const std::string input = folder + "Input.SpatialCatalog";
    fuzzsupport::WriteFile(FSHostPath(input), std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    FSDeleteFile((folder + "Global.SpatialCatalog").c_str());
    FSDeleteFile((folder + "ABCurves.SpatialCatalog").c_str());

    catalog.ClearCatalog();
    catalog.SetCatalogReady();
    catalog.Lock();
    catalog.loadField = BDC_ERID();
    const std::int32_t read = c.files.ParseCatalogFile(catalog, input, kind, Listing(folder));
    catalog.Unlock();
    if (read != 0 && read != -1)
        fuzzsupport::Fail("ParseCatalogFile returned neither 0 nor -1");

    // Everything read went under the all-zero field; its two files hold the
    // types that are ever written, and every one of them is written.
    catalog.Lock();
    for (std::uint8_t type = 0; type < TypeCount; ++type) {
        SpatialDataCollection* collection = nullptr;
        if (catalog.FindCollection(BDC_ERID(), type, collection) == SC_SUCCESS)
            collection->modified = 1;
    }
    catalog.Unlock();
    catalog.SaveAllFiles();
    for (const char* name : {"Global.SpatialCatalog", "ABCurves.SpatialCatalog"}) {
        const std::string written = folder + name;
        if (!FSPathExists(written.c_str()))
            continue;
        catalog.ClearCatalog();
        catalog.SetCatalogReady();
        catalog.Lock();
        c.files.ParseCatalogFile(catalog, written, CATALOG_FILE_GLOBAL, Listing(folder));
        catalog.Unlock();
        if (c.files.IsDamaged(written))
            fuzzsupport::Fail("a catalog file this program wrote is not read to its end");
    }
    return 0;
}
