#pragma once

#include <cstddef>

// The program's file-system start-up and the vehicle folder, kept in
// "\NAND Flash\sys\DATA\PlatformVT\VehicleInfo.sdm" ([Vehicle] VehicleSystem
// and GUID): the paths of kind FS_PATH_VEHICLE go into "system\GUID".

// Builds the version folder's name and, with vehicle set, reads the vehicle
// folder from VehicleInfo.sdm. Runs once per data root; true when the vehicle
// folder was read.
bool FSInitialize(bool vehicle);
// Sets the vehicle folder (once per data root) and stores it, creating
// VehicleInfo.sdm when missing. Both values must be plain names.
bool FSSetVehicleFolder(const char* vehicleSystem, std::size_t systemLength, const char* guid,
                        std::size_t guidLength);
