#pragma once

#include <cstdint>

#include "VTObjects/VTObjectPool.hpp"

// One of the terminal's own screens: a pool under its fixed id above the node
// table, loaded from the shipped files at the server's start.
class VTInternalPool : public VTObjectPool {
public:
    explicit VTInternalPool(std::uint16_t poolId) : VTObjectPool(poolId) {}
    // Loads the pool's files; false stops the terminal's start-up of its pools.
    virtual bool LoadPool() { return true; }
    virtual void Shutdown() {}
    // Nothing to draw until the pool proper lands.
    void Render(const VTRect& /*clip*/, VTScreenItemList& /*list*/, std::int32_t /*x*/, std::int32_t /*y*/,
                bool /*selectableContext*/) override
    {
    }
};
