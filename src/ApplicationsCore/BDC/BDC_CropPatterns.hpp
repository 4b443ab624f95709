/*
 * Declares the handlers that load crops and what hangs below them from a setup file. They share
 * one signature: the element to read, the load context whose root receives the objects, and the
 * stop value passed on when an element is rejected. A handler looks up its parent in that root, so
 * a crop must be read before its values and varieties, and a variety before its lots.
 */
#pragma once

#include "BDC/BDC_XMLLoader.hpp"

// The setup-file handlers of crops, varieties, lots and seed weights.
void BDC_ReadCrop(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// The crop values find their crop by the "id" of the element directly above.
void BDC_ReadCropWeight(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPayableMoisture(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadMinimumMoisture(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadMaximumMoisture(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadMinimumYield(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadMaximumYield(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadCropVariety(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Must run before the default weight handlers, which refuse a variety whose default lot is not
// marked present.
void BDC_ReadDefaultLot(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadSeedLot(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTreatmentComment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadVarietyProductDetailsRef(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                      std::int32_t* stop);
// Default weights look for the variety three levels up.
void BDC_ReadDefaultSeedsPerContainer(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadDefaultSeedsPerWeight(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadDefaultWeightPerContainer(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop);
void BDC_ReadDefaultWeightPer1000Seed(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Seed lot weights look for the lot two levels up, by the lot's own ERID.
void BDC_ReadSeedLotSeedsPerContainer(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadSeedLotSeedsPerWeight(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadSeedLotWeightPerContainer(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop);
void BDC_ReadSeedLotWeightPer1000Seed(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
