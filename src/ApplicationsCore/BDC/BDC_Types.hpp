#pragma once

#include <cstdint>

// Status of every setup-data operation. These are not the platform's SC_
// codes: callers compare against these names.
using OperationResult = std::uint32_t;

enum : OperationResult {
    BDC_SUCCESS = 0,
    BDC_MEMORY_ALLOCATION_ERROR = 1,
    BDC_READ_ERROR = 2,
    BDC_WRITE_ERROR = 3,
    BDC_NO_DATA_FOUND = 4,
    BDC_INVALID_ARGS = 5,
    BDC_CONSTRAINT_ERROR = 6,
};

// "[ERROR in OperationResult]" for any code without a name.
const char* BDC_OperationResultName(OperationResult result);

// Load status of the setup root (one byte in the status message).
enum : std::uint32_t {
    BDC_LOAD_STATUS_LOADED = 32,
    BDC_LOAD_STATUS_BAD_FILE = 33,
    BDC_LOAD_STATUS_NO_FILE = 34,
    BDC_LOAD_STATUS_TOO_NEW = 35,
    BDC_LOAD_STATUS_TOO_OLD = 36,
};
