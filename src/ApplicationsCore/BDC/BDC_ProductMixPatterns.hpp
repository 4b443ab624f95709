/*
 * Declares the functions that turn mix and tank-fill elements into entities under context.root.
 * They share one signature and return nothing; a rejected load is reported through context and
 * stop. A template has to be handled before the elements nested in it, because the nested handlers
 * look it up in the root.
 */
#pragma once

#include "BDC/BDC_XMLLoader.hpp"

// The setup-file handlers of product mix and tank-fill templates.
void BDC_ReadProductMixTemplate(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadProductMixCarrier(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Needs the carrier to be in the template already and rejects the load when there is none.
void BDC_ReadProductMixCarrierRate(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// The component element itself reads nothing: its "SolutionRate" makes it.
void BDC_ReadProductMixComponent(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadProductMixComponentRate(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                     std::int32_t* stop);
void BDC_ReadProductMixRate(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTankFillMix(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTankFillMixRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// An unreadable planned value does not reject the load.
void BDC_ReadTankFillPlannedArea(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTankFillPlannedTargetRate(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop);
void BDC_ReadTankFillPlannedTankSize(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
