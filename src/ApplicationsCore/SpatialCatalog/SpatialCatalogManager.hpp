#pragma once

// The catalog singleton. Its items are loaded with the apps data; until the
// catalog files exist there is nothing to load, so it is ready at once.
class SpatialCatalogManager {
public:
    static SpatialCatalogManager& GetInstance();

    // Blocks until the catalog is loaded.
    void WaitForCatalogReady() const {}

private:
    SpatialCatalogManager() = default;
};
