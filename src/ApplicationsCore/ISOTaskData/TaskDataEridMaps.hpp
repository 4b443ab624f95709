#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"

// The ERID maps tie the setup data's clients, farms and fields to the id
// values of their customer, farm and partfield elements. They live for the
// program's run and are refilled by the task data task after each load.

// Insert or replace.
void MapCustomerErid(const BDC_ERID& erid, std::int32_t idValue);
void MapFarmErid(const BDC_ERID& erid, std::int32_t idValue);
void MapFieldErid(const BDC_ERID& erid, std::int32_t idValue);

// The last ERID in key order mapped to the id; the zero ERID when none is.
BDC_ERID FindCustomerErid(std::int32_t idValue);
BDC_ERID FindFarmErid(std::int32_t idValue);
BDC_ERID FindFieldErid(std::int32_t idValue);

// The id mapped to the ERID; 0 when it has no entry.
std::int32_t LookupCustomerId(const BDC_ERID& erid);
std::int32_t LookupFarmId(const BDC_ERID& erid);
std::int32_t LookupPartfieldId(const BDC_ERID& erid);

void ClearEridMaps();
