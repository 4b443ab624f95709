#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"

class BDC_SetupRoot;

// Writes the setup document (declaration, "SetupFile", "SourceApp", "Setup")
// into a file of its own (replaced) and flushes it to the storage; putting it
// in place of the setup file is the flash writer's swap. The encoding group (0-7) names the declaration's encoding; any other group
// writes "ISO-8859-1". 0, -999 when the document cannot be begun or flushed, else the writer's end-of-document result (-6 for a short write).
std::int32_t BDC_WriteSetupDocument(const char* path, BDC_SetupRoot* root, const BDC_ERID& sourceNode,
                                    const BDC_ERID& session, std::int32_t encodingGroup);
