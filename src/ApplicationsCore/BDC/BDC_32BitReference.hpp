#pragma once

#include <cstdint>

#include "BDC/BDC_Types.hpp"

class BDC_Crop;

// How a record names a crop: its 32-bit id, and the crop it was resolved to.
// The crop is handed out only while the setup root still maps the id it was
// resolved with to that crop, so a deleted crop is never reached through it.
class BDC_32BitReference {
public:
    OperationResult GetID(std::uint32_t& id) const;
    // The resolved crop stays until the next resolution.
    OperationResult SetID(std::uint32_t id);
    // 4 (out left as it was) when there is no crop.
    OperationResult GetEntity(BDC_Crop*& crop) const;
    BDC_Crop* Entity() const;
    // 5 for null.
    OperationResult SetEntity(BDC_Crop* crop);
    // Id 0: nothing changes. An id no crop has leaves no crop, logs the
    // consistency failure and still answers 0: the caller goes on.
    OperationResult Resolve();

private:
    std::uint32_t m_id = 0;
    BDC_Crop* m_entity = nullptr;
    std::uint32_t m_resolvedId = 0;
};
