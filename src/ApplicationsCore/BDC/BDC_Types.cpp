/*
 * Names a status code by using it as an index, so the table must keep the enum's order.
 */
#include "BDC/BDC_Types.hpp"

const char* BDC_OperationResultName(OperationResult result)
{
    static const char* const names[] = {"BDC_SUCCESS",      "BDC_MEMORY_ALLOCATION_ERROR", "BDC_READ_ERROR",
                                        "BDC_WRITE_ERROR",  "BDC_NO_DATA_FOUND",           "BDC_INVALID_ARGS",
                                        "BDC_CONSTRAINT_ERROR"};
    // The code is unsigned, so one bound suffices: 7 already gets the fallback.
    return result < sizeof(names) / sizeof(names[0]) ? names[result] : "[ERROR in OperationResult]";
}
