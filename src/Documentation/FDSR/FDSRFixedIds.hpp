#pragma once

#include "BDC/BDC_ERID.hpp"

// Ids that no setup file assigns and every display knows, as their 16 bytes
// lie in memory (the GUID's first three groups little-endian).

// The key under which the spatial catalog keeps prescriptions that belong to
// no field: {C86D919C-4B4C-4F75-CC6F-E2B94EABFCA2}.
const BDC_ERID& FDSRFixedCatalogKey();
// The prescription that stands for the rates of a crop sensor; no catalog
// holds it: {CC643074-B398-4BE1-90BA-6476D842FEC6}.
const BDC_ERID& FDSRSensorPrescriptionId();
// The product mix of a tank mix that names no template of the setup data:
// {CC643074-B398-4BE1-90BA-6476D742FEC6}. One byte away from the sensor
// prescription's id, and a different id.
const BDC_ERID& FDSRFixedProductMixId();

inline constexpr const char* FDSR_SENSOR_PRESCRIPTION_NAME = "Greenseeker";
