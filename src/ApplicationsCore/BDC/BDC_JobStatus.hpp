#pragma once

#include <cstdint>

// The words of job and job field statuses: 0 none (""), 1 "Planned",
// 2 "Started", 3 "Interrupted", 4 "Completed", 5 "Canceled".
const char* BDC_JobStatusText(std::int32_t status);
// Case-sensitive; any other word is 0.
std::int32_t BDC_ParseJobStatus(const char* text);
