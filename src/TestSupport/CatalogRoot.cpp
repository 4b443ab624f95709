/*
 * Builds setup data in a shared region and, on request, a catalog over them, then takes both down
 * in reverse. The constructor settles the data root first, because the catalog's path is asked for
 * afterwards. The manager works on a catalog this object owns, so the two must end in a fixed
 * order.
 */
#include "TestSupport/CatalogRoot.hpp"

#include <gtest/gtest.h>

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"

namespace testsupport {

CatalogRoot::CatalogRoot(bool ownDataRoot, bool withCatalog)
{
    if (ownDataRoot) {
        m_dir = std::make_unique<TempDir>("catalog");
        FSSetDataRoot(m_dir->Str());
    }
    BDC_UUID::ForgetGeneratorState();
    m_region.SetName("AcBdcRegion");
    MemoryPartition* partition = m_region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
    EXPECT_EQ(m_region.Create(), SC_SUCCESS);
    m_setupRoot = BDC_SetupRoot::CreateStatic(nullptr, partition);
    // EXPECT records a failure without leaving the constructor, so a null root skips the block
    // below and m_farm and m_field stay default-constructed.
    EXPECT_NE(m_setupRoot, nullptr);
    if (m_setupRoot != nullptr) {
        m_setupRoot->Initialize();
        BDC_ERID client;
        m_setupRoot->NewClient("Client", client);
        m_setupRoot->NewFarm(client, "Farm", m_farm);
        m_setupRoot->NewField(m_farm, "Field", m_field);
    }
    const std::string root = FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", "");
    FSCreateDirectoryPath(root.c_str(), true, false);
    if (!withCatalog)
        return;
    m_catalog = std::make_unique<SpatialCatalogSystem>(root);
    m_catalog->SetSetupRoot(m_setupRoot);
    m_catalog->SetCatalogReady();
    SpatialCatalogManager::Create(m_catalog.get());
}

CatalogRoot::~CatalogRoot()
{
    // The manager was given a raw pointer to the catalog, so it goes before the reset.
    if (m_catalog)
        SpatialCatalogManager::Destroy();
    m_catalog.reset();
    if (m_setupRoot != nullptr) {
        m_setupRoot->Initialize();
        BDC_SetupRoot::DestroyStatic();
    }
}

SpatialCatalogManager& CatalogRoot::Manager()
{
    return SpatialCatalogManager::GetInstance();
}

BDC_ERID CatalogRoot::AddField(const std::string& name)
{
    BDC_ERID field;
    if (m_setupRoot != nullptr)
        m_setupRoot->NewField(m_farm, name, field);
    // Still default-constructed when there is no setup root.
    return field;
}

std::filesystem::path CatalogRoot::FieldFolder(const BDC_ERID& fieldId) const
{
    // Needs withCatalog; otherwise m_catalog is null.
    return FSHostPath(m_catalog->FieldFolder(fieldId));
}

}  // namespace testsupport
