#pragma once

#include "MappingEngine/MEMapEngine.hpp"

// The layer kind each create command makes in the running program; null for
// a command whose kind is not built in.
MELayerFactory MEBuiltInLayerFactory(std::uint32_t createCommand);
