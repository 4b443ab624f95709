/*
 * Declares free functions that share one signature, so a single function-pointer type can refer to
 * any of them. Each takes its element as a read-only node and the load context by mutable
 * reference. None returns a value, so the context and the stop integer are the parameters through
 * which a handler can report back.
 */
#pragma once

#include "BDC/BDC_XMLLoader.hpp"

// The setup-file handlers of participants, places and named types.
void BDC_ReadClient(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadClientPhone(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadOperator(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadOperatorPhone(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadFarm(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadField(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadFieldArea(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadNamedFlagType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPhoneType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadBrand(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
