/*
 * Declares the functions that turn product elements into entities, along with one text helper that
 * reports success. The order of calls matters: a type comes before its products, a product or
 * details object before its child elements, and a task before its transport. The handlers return
 * nothing, so a rejected load shows only through context and stop.
 */
#pragma once

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_XMLLoader.hpp"

// The setup-file handlers of product types, products, product details and
// the transports of tasks.
void BDC_ReadFertilizerType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadChemicalType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Rejects the load when the referenced type is not in the root; the same holds for fertilizers.
void BDC_ReadChemical(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadFertilizer(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Stores the ERID without looking up the details, so products may come before the details they
// refer to.
void BDC_ReadChemicalProductDetailsRef(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop);
void BDC_ReadFertilizerProductDetailsRef(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                         std::int32_t* stop);
void BDC_ReadProductDetails(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadProductDetailsProductType(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop);
void BDC_ReadProductDetailsSeedType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Skips an unreadable number but rejects the load when a readable one has no details object as
// parent.
void BDC_ReadProductDetailsVariableValue(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                         std::int32_t* stop);
// Never rejects: stop is left alone, and a value without a parent is dropped.
void BDC_ReadProductDetailsBooleanValue(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                        std::int32_t* stop);
// One handler per transport element, whichever kind of task holds it.
void BDC_ReadProductTransport(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Needs the transport to be set on the task already and does nothing when it is not there.
void BDC_ReadProductTransportClass(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadProductTransportRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadOtherTransport(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadOtherTransportRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Reads a "productDetailsRef" element's text; false (and the load abandoned) when it is no ERID.
bool BDC_ReadProductDetailsRefText(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                                   const char* pattern, BDC_ERID& erid);
