#pragma once

#include "BDC/BDC_XMLLoader.hpp"

// The elements of machine and implement definitions, at model and at
// instance level: every one goes through one handler that finds the owner's
// definition and applies the element's row of one table.

// True for a path inside a "MachineDefinition" or "ImplementDefinition" of
// a model, a machine or an implement.
bool BDC_IsDefinitionPath(const char* path);
void BDC_ReadDefinitionElement(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
