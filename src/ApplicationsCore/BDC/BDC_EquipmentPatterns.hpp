/*
 * Declares free functions that each handle one kind of equipment element while a setup file is
 * loaded. They share one signature, so a single function pointer type fits them all. The element
 * node is read-only to a handler, and no status is returned, so results leave through the load
 * context or the stop value.
 */
#pragma once

#include "BDC/BDC_XMLLoader.hpp"

// The setup-file handlers of equipment types, sequences, models, machines
// and implements.
void BDC_ReadMachineType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadImplementType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadImplementTypeRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadSequence(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// The function definition and its parts have separate handlers. None takes the object being built
// as a parameter, so the parameters offer just the shared context for passing it from one call to
// the next.
void BDC_ReadFunctionDefinition(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadFunctionType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// BDC_FunctionDefinition writes either an action or a value element, chosen by its flag.
void BDC_ReadFunctionAction(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadFunctionValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadFunctionActivationDistance(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                        std::int32_t* stop);
void BDC_ReadFunctionActivationTime(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadMachineModel(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadFunctionTypeChoice(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadImplementModel(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadMachine(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadImplement(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
