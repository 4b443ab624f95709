#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "PlatformVT/VTConnection.hpp"
#include "VTAuxControl/VTAuxControls.hpp"
#include "VTCommon/VTPoolObjRef.hpp"
#include "VTKeyboard/VTKeyboardKX3.hpp"
#include "VTKeyboard/VTNumberPad.hpp"
#include "VTLayoutManager/VTProprietaryRegionsKX3.hpp"
#include "VTObjects/VTInternalPool.hpp"
#include "VTUserSettings/VTUserSettingsKX3.hpp"

// The terminal's internal pools as the server holds them, in one include.
