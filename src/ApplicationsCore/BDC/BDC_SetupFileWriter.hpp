#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"

class BDC_SetupRoot;

// Writes the setup document (declaration, "SetupFile", "SourceApp", "Setup")
// to a file. The document goes into a file beside it that replaces it only
// when complete and on the storage: a cut while writing leaves the old file.
// The encoding group (0-7) names the declaration's encoding; any other group
// writes "ISO-8859-1". 0, -999 when the document cannot be begun or put in
// place, else the writer's end-of-document result (-6 for a short write).
std::int32_t BDC_WriteSetupDocument(const char* path, BDC_SetupRoot* root, const BDC_ERID& sourceNode,
                                    const BDC_ERID& session, std::int32_t encodingGroup);
