#include "Startup/CabshellPlatform.hpp"

#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"

#include <filesystem>
#include <system_error>

#include "CCDServ/CCDServ.hpp"
#include "Cabshell/Splash.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/FSVehicleFolder.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOStack.hpp"
#include "DebugDump/DebugDump.hpp"
#include "DisplayServices/DisplayServicesTask.hpp"
#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"
#include "FileServer/ISOFSCommTask.hpp"
#include "IdentificationResponder/IdentificationResponder.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "OSWrapper/MemoryStatus.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "Startup/AppLaunchers.hpp"
#include "BasicPerfMon/BasicPerfMonApp.hpp"
#include "Startup/Starters.hpp"
#include "SystemState/LCDServ.hpp"
#include "SystemState/SystemState.hpp"
#include "TaskController/TaskControllerTask.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "VIAPI/VIAPIContext.hpp"

bool CabshellPlatform::IsoStackReady() { return !ISOIsStackUnavailable(); }

// A node that lost its address or never got one has finished too: only a
// claim still running holds the start back.
bool CabshellPlatform::AllNodesClaimed()
{
    const std::uint32_t count = ISOGetNumInternalNodes();
    for (std::uint32_t node = 0; node < count; ++node)
        if (ISOGetAddressClaimStatus(std::uint8_t(node)) & ISO_AC_RUNNING)
            return false;
    return true;
}

void CabshellPlatform::WatchClaims(void (*changed)()) { ISOSetClaimChangeObserver(changed); }

void CabshellPlatform::InitializeFileSystem()
{
    FSSetVersionNumbers(GetVersionMajor(), GetVersionMinor(), GetVersionBuild());
    FSInitialize(true);
}

void CabshellPlatform::StartPlatformServices()
{
    VIAPI_StartRun();
    RuntimeRegistryInit();
    ContextDataInitialize();
    NetworkSettingsInit();
    MEPSenderInit(nullptr);
    MappingEngineProxyAPI::GetInstance();
    DebugDumpHooks hooks = DebugDumpGetHooks();
    hooks.showMappingLayers = &GDMappingHelp;
    DebugDumpSetHooks(hooks);
    CANBypass_CreateInfo();
    LCD_Init();
}

void CabshellPlatform::StartTerminal() { VTStart(); }

void CabshellPlatform::StartPlatformTasks()
{
    // Representations refer to units by id, so the units load first.
    UnitSystemStartup();
    RepresentationManagerCreate();
    PerformanceDataStart();
    SerialPortControlStart();
    GPSDecodeSpawn();
    FileSystemServiceStart();
}

void CabshellPlatform::StartTerminalServices()
{
    ISOFSStartTasks();
    TaskControllerStart();
}

void CabshellPlatform::StartCCDService() { CCDServInit(); }

void CabshellPlatform::BuildSoftwareIdentification() { ::BuildSoftwareIdentification(); }

bool CabshellPlatform::CallStartHook(int index)
{
    switch (index) {
    case 0:
        MessageCenterStart();
        return true;
    case 1:
        KXD4EmulatorStart();
        return true;
    case 2:
        StartBasicPerfMon();
        return true;
    case 3:
        StartApplicationTasks();
        return true;
    case 4:
        StartDocumentationTasks();
        return true;
    case 5:
        StartGuidanceTasks();
        return true;
    default:
        return false;
    }
}

void CabshellPlatform::PollIgnition() { State_PollIgnition(); }
bool CabshellPlatform::IsSleepRequestActive() { return State_IsSleepRequestActive(); }
void CabshellPlatform::SetAppSleepRequest(bool on) { State_SetAppSleepRequest(on); }
bool CabshellPlatform::IsSystemSleeping() { return State_GetSleepState() == SLEEPING; }
bool CabshellPlatform::IsIgnitionStateKnownAndOn() { return State_IsTECUStateKnown() && SysIgnSw_IsOn(); }
void CabshellPlatform::MaintainPower() { State_MaintainPower(); }
void CabshellPlatform::RebootNow() { State_Reboot(); }

bool CabshellPlatform::VersionedApplicationFolder(std::string& path)
{
    char root[260];
    if (FSGetMediaRootPath(1, root, sizeof root, true) <= 0)
        return false;
    path = root;
    return true;
}

bool CabshellPlatform::FolderExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(FSHostPath(path), ec);
}

void CabshellPlatform::CreatePersistentDataFolder()
{
    char root[260];
    if (FSGetMediaRootPath(0, root, sizeof root, false) <= 0)
        return;
    std::error_code ec;
    std::filesystem::create_directories(FSHostPath(std::string(root) + "\\NRV"), ec);
}

// Nodes seen before the sleep may be gone or readdressed by the time the
// machine comes back, so the table forgets them and every internal node
// claims again when its client asks; frames arriving meanwhile are dropped.
void CabshellPlatform::SleepBuses()
{
    ISOSuspendReceive();
    CCDServ.SetSleep(true);
    ISOClearExternalNodes();
    ISOResetAddressClaims();
    ISOSleep();
}

void CabshellPlatform::WakeBuses()
{
    for (std::uint32_t bus = 0; bus < 2; ++bus)
        ISOResetBusErrorCounts(bus);
    ISOResetReceiveCounters();
    CCDServ.RestartDriver();
    CCDServ.ResetDriver();
    CCDServ.SetSleep(false);
    ISOResumeReceive();
    ISOWake();
}

void CabshellPlatform::PrintMemoryAndNameTable()
{
    MemShow(0);
    ISODumpNameTable();
}

void CabshellPlatform::SetSplashProgress(int phase, int value, const char* text)
{
    SplashSetProgress(phase, value, text);
}

void CabshellPlatform::RedrawSplash(bool drawBar) { SplashRedraw(drawBar); }

void CabshellPlatform::ResetSplashProgress() { SplashResetProgress(); }

void CabshellPlatform::QuitTerminalClients() { VIQuitAll(); }

void CabshellPlatform::WakeWaitersForQuit()
{
    ISOWakeClaimWaiters();
    DisplayServicesQuitRequested();
}

void CabshellPlatform::StopIsoStackTask() { ISOStopStackTask(); }

void CabshellPlatform::QuitTerminal() { VTQuit(); }

void CabshellPlatform::SetRendering(bool on)
{
    const std::uint8_t flag = on ? 1 : 0;
    VTSetRendering(&flag);
}

void CabshellPlatform::StopPlatformServices()
{
    StopApplicationServices();
    FDSRRuntimeNavigationInformation::ForgetDefaults();
    RepresentationManagerDestroy();
    MappingEngineProxyAPI::Release();
    MEPSenderExit();
    UnitSystemShutdown();
    LCD_Exit();
    CANBypass_DeleteInfo();
    CCDServShutdown();
}

void CabshellPlatform::StopRecordServices()
{
    ContextDataShutdown();
    RuntimeRegistryExit();
}
