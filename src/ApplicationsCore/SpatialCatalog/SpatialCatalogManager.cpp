#include "SpatialCatalog/SpatialCatalogManager.hpp"

SpatialCatalogManager& SpatialCatalogManager::GetInstance()
{
    static SpatialCatalogManager s_instance;
    return s_instance;
}
