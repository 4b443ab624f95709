#pragma once

#include <cstdint>

#include "FileSystemService/FileSystemServiceAPI.hpp"
#include "GPSDecode/GPSDecodeTask.hpp"

// Start functions of the tasks the system manager and the launchers start.
// Each sets its component bits in ENABLED and spawns its task-table row. 0, or
// 81 when the spawn fails.
std::uint32_t BDCFlashWriterTaskStart();
std::uint32_t BDCSetupTaskStart();
std::uint32_t BRTaskStart();
std::uint32_t RecordingSourceTaskStart();
std::uint32_t DisplayServicesTaskStart();
std::uint32_t CSDRTaskStart();
std::uint32_t SpatialCatalogTaskStart();
std::uint32_t SpatialLibraryTaskStart();
std::uint32_t PrintTaskStart();
std::uint32_t AppsPortControlTaskStart();
std::uint32_t TaskDataTaskStart();
std::uint32_t UITaskStart();
std::uint32_t FDSRTaskStart();
std::uint32_t ISODocTaskStart();
std::uint32_t ImplementInterfacesTaskStart();
std::uint32_t BSCTaskStart();
std::uint32_t MapLoggingTaskStart();
std::uint32_t MBCTaskStart();
std::uint32_t NetworkAccessTaskStart();
std::uint32_t DataRulesTaskStart();
std::uint32_t TrackAndErrorTaskStart();
std::uint32_t MappingSupportTaskStart();
std::uint32_t TurnPredictorTaskStart();
std::uint32_t TrackingTonesTaskStart();
std::uint32_t PerformanceDataStart();
std::uint32_t SerialPortControlStart();
std::uint32_t MessageCenterStart();
std::uint32_t KXD4EmulatorStart();

// The platform start hooks of the virtual terminal (VTStart), the file
// server (ISOFSStartTasks) and the task controller (TaskControllerStart) are
// their modules' own.
void VIQuitAll();
// Stops the virtual terminal (VTStop) and returns once its threads ended.
void VTQuit();
