#pragma once

#include "FDSRDataObjects/FDSRControllerParameters.hpp"

class RS232_Implement;

// The serial family of a documentation controller type; null for a type
// that is no serial controller (the crop sensor is made apart, by the
// prescription the documentation names).
RS232_Implement* CreateRS232Implement(const FDSRControllerParameters& parameters);
RS232_Implement* CreateRS232CropSensor(const FDSRControllerParameters& parameters);
