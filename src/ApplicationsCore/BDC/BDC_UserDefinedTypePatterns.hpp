/*
 * Declares the handlers the loader's table binds to the user-defined type patterns; each takes the
 * matched element, the load context and the flag that stops the parse.
 */
#pragma once

#include "BDC/BDC_XMLLoader.hpp"

// The setup-file handlers of user-defined types and their instances.
void BDC_ReadUserDefinedType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadUserDefinedTypeInstance(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadUserDefinedTypeChild(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadUserDefinedTypeChildInstance(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                          std::int32_t* stop);
