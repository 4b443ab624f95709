/*
 * Declares the functions that read task elements of a setup file, one for each kind of element.
 * They share one signature, so a single function pointer type can hold any of them. None returns a
 * value and the element is const, so among the arguments only the context and the stop pointer can
 * carry a result back. Tasks, plan tasks and job tasks have the same eleven kinds of element, each
 * with its own handler, while product info, row ranges and prescription layers have a single
 * handler each.
 */
#pragma once

#include "BDC/BDC_XMLLoader.hpp"

// The setup-file handlers of tasks and plan tasks, their references,
// comments and operations.
void BDC_ReadTask(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Takes the same arguments as the task handler, so passing one where the other is meant still
// compiles; nothing but the name tells them apart.
void BDC_ReadPlanTask(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// From here to the product references the handlers come in pairs, the task's first and the plan
// task's second. A kind added for one of them keeps the pattern only with its twin, and with the
// job task's form further down.
void BDC_ReadTaskMachineRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskMachineRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTaskImplementRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskImplementRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTaskOperatorRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskOperatorRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTaskComment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskComment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// An operation and its class are read by separate handlers. Neither is given the other's result,
// so what one needs from the other has to be found through the element or the context.
void BDC_ReadTaskOperation(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskOperation(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTaskOperationClass(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskOperationClass(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTaskVariableValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskVariableValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTaskDefinedTypeValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskDefinedTypeValue(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                      std::int32_t* stop);
void BDC_ReadTaskTypeInstanceRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskTypeInstanceRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadTaskProductRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadPlanTaskProductRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Row-by-row product info, read under a task's operations (of any kind of
// task element that has its path).
void BDC_ReadProductInfo(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// Has no plan task or job task form, so which kind of task is being read can't be told from the
// handler that runs.
void BDC_ReadRowRange(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// A prescription layer under an operation is recognised and not read.
void BDC_IgnoreOperationPrescriptionLayer(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                          std::int32_t* stop);
// The job task of a job, and what belongs to it.
void BDC_ReadJobTask(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
// The rest follow the order of the task handlers above, which makes a gap in one of the sets easy
// to spot.
void BDC_ReadJobTaskMachineRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskImplementRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskOperatorRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskComment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskOperation(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskOperationClass(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskVariableValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskDefinedTypeValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskTypeInstanceRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobTaskProductRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
