#pragma once

#include <cstdint>
#include <set>

#include "SpatialCatalog/SpatialData.hpp"

// The base of every concrete record: the purposes for which tasks use the
// item, one entry per registration.
class RemovableMediaSpatialData : public SpatialData {
public:
    RemovableMediaSpatialData(std::uint8_t type, std::uint8_t isModified);
    ~RemovableMediaSpatialData() override;

    std::multiset<std::int32_t> usePurposes;
};
