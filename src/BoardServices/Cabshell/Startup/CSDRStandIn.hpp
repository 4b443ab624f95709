#pragma once

#include <cstdint>

// Stands in for the current setup data task until it is built, under its
// queue "AcDataRulesQ" and component bits. Of that task's duties it does the
// one the rest of the program cannot start without: when the apps data
// become available it tells the spatial catalog task the field, the
// all-zero id (no field selected), so the catalog opens and guidance,
// waiting on it, starts. The catalog's answer is taken and dropped.
std::uint32_t CSDRStandInStart();
