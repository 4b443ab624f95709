#pragma once

#include <cstdint>

#include "VTObjects/VTObjectPool.hpp"

// The terminal's six internal pools as the server holds them. Each is a pool
// under its fixed id whose loading succeeds and whose hooks do nothing yet;
// the pools proper replace these classes one by one.
class VTInternalPool : public VTObjectPool {
public:
    explicit VTInternalPool(std::uint16_t poolId) : VTObjectPool(poolId) {}
    // Loads the pool's files; false stops the terminal's start-up of its pools.
    virtual bool LoadPool() { return true; }
    virtual void Shutdown() {}
};

class VTKeyboardKX3 final : public VTInternalPool {
public:
    VTKeyboardKX3() : VTInternalPool(VT_POOL_KEYBOARD) {}
    bool IsShown() const { return false; }
};

class VTNumberPad final : public VTInternalPool {
public:
    VTNumberPad() : VTInternalPool(VT_POOL_NUMBER_PAD) {}
    bool IsOpen() const { return false; }
};

class VTAuxControls final : public VTInternalPool {
public:
    VTAuxControls() : VTInternalPool(VT_POOL_AUX_CONTROLS) {}
};

class VTProprietaryRegionsKX3 final : public VTInternalPool {
public:
    VTProprietaryRegionsKX3() : VTInternalPool(VT_POOL_PROPRIETARY_REGIONS) {}
};

class VTUserSettingsKX3 final : public VTInternalPool {
public:
    VTUserSettingsKX3() : VTInternalPool(VT_POOL_USER_SETTINGS) {}
};

class VTLayoutManagerKX3 final : public VTInternalPool {
public:
    VTLayoutManagerKX3() : VTInternalPool(VT_POOL_LAYOUT_MANAGER) {}
    bool IsEnabled() const { return true; }
};

// Brightness: the dim mode the key monitor asks for. Only the state is kept
// until the brightness control lands.
void VTBrightnessSetDimMode(std::uint32_t on, std::uint32_t graceful);
std::uint32_t VTBrightnessGetDimModeState();
