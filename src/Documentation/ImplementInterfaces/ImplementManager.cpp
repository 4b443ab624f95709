#include "ImplementInterfaces/ImplementManager.hpp"

#include "BDC/BDC_ERID.hpp"
#include "CAN_Implements/CAN_AirCart_Master.hpp"
#include "CAN_Implements/CAN_Combine.hpp"
#include "CAN_Implements/CAN_Cotton.hpp"
#include "CAN_Implements/CAN_FakeCombine.hpp"
#include "CAN_Implements/CAN_HarvestMonitorMachine.hpp"
#include "CAN_Implements/CAN_KRC_Master.hpp"
#include "CAN_Implements/CAN_Spreader.hpp"
#include "CAN_Implements/CAN_VRF.hpp"
#include "CAN_Implements/CAN_ZKVR.hpp"
#include "CAN_Messages/CAN_MessageBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "RS232_Implements/RS232_Families.hpp"
#include "RS232_Implements/RS232_Implement.hpp"
#include "RS232_Implements/RS232_MessageBase.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TimerService/TimerService.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

const char* const IMPLEMENT_UNIT_SYSTEM_ENGLISH = "umsEnglish";
const char* const IMPLEMENT_UNIT_SYSTEM_METRIC = "umsMetric";

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\ImplementManager";

constexpr std::uint32_t kOneShot = 1;
constexpr std::uint32_t kPeriodic = 2;

// Machine information of the 0x61 set from the harvest monitor: the machine
// type chooses the harvest machine object.
constexpr std::uint8_t kMachineTypeCombine = 6;
constexpr std::uint8_t kMachineTypeCotton = 9;

// The prescription the crop sensor stands for: {CC643074-B398-4BE1-90BA-
// 6476D842FEC6}, as its 16 bytes lie in memory.
constexpr std::uint8_t kCropSensorRxId[16] = {0x74, 0x30, 0x64, 0xCC, 0x98, 0xB3, 0xE1, 0x4B,
                                              0x90, 0xBA, 0x64, 0x76, 0xD8, 0x42, 0xFE, 0xC6};
constexpr std::uint32_t kCropSensorModel = 28;
constexpr std::uint32_t kCropSensorPort = 2;

// Section command record (body of MT_BSC_SECTION_COMMAND).
constexpr std::size_t kCommandCountByte = 8;
constexpr std::size_t kCommandApplyByte = 9;

bool SameMidpoint(const VariableNumber& a, const VariableNumber& b)
{
    if (!a.IsValid() || !b.IsValid())
        return a.IsValid() == b.IsValid();
    return a.GetSourceUnitOfMeasure() == b.GetSourceUnitOfMeasure() && a.GetSourceValue() == b.GetSourceValue();
}

// The implement width is not compared: a new width is taken by the running
// controller, any other change needs a new one.
bool SameController(const FDSRControllerParameters& a, const FDSRControllerParameters& b)
{
    return a.ControllerType == b.ControllerType && a.ControllerModelType == b.ControllerModelType &&
           a.ComPort == b.ComPort && a.OperationType == b.OperationType && a.StepSize == b.StepSize &&
           a.Channel == b.Channel && a.MaterialType == b.MaterialType && SameMidpoint(a.Midpoint, b.Midpoint);
}

bool IsSerialController(const ImplementBase* implement)
{
    return implement != nullptr && implement->ImplementType >= IMPLEMENT_FIRST_SERIAL_TYPE;
}

ImplementBase* MakeCombine(IImplementManager&) { return new CAN_Combine; }
ImplementBase* MakeCotton(IImplementManager&) { return new CAN_Cotton; }
ImplementBase* MakeSprayer(IImplementManager&) { return new CAN_Sprayer; }
ImplementBase* MakeSpreader(IImplementManager&) { return new CAN_Spreader; }
ImplementBase* MakeSeeding(IImplementManager&) { return new CAN_ZKVR; }
ImplementBase* MakeLiquid(IImplementManager&) { return new CAN_VRF; }
ImplementBase* MakeHarvestPresence(IImplementManager&) { return new CAN_FakeCombine; }
ImplementBase* MakeKrcMaster(IImplementManager& manager)
{
    auto* master = new CAN_KRC_Master;
    master->SetManager(&manager);
    return master;
}
ImplementBase* MakeAirCartMaster(IImplementManager& manager) { return new CAN_AirCart_Master(&manager); }

// Rows of the family table, in the order Initialize creates them.
constexpr std::size_t kSeedingRow = 0;
constexpr std::size_t kLiquidRow = 1;
constexpr std::size_t kSprayerRow = 2;
constexpr std::size_t kSpreaderRow = 3;
constexpr std::size_t kHarvestPresenceRow = 4;
constexpr std::size_t kKrcMasterRow = 5;
constexpr std::size_t kAirCartMasterRow = 6;

} // namespace

ImplementCreationTable DefaultImplementCreationTable()
{
    ImplementCreationTable table;
    table.families[kSeedingRow] = &MakeSeeding;
    table.families[kLiquidRow] = &MakeLiquid;
    table.families[kSprayerRow] = &MakeSprayer;
    table.families[kSpreaderRow] = &MakeSpreader;
    table.families[kHarvestPresenceRow] = &MakeHarvestPresence;
    table.families[kKrcMasterRow] = &MakeKrcMaster;
    table.families[kAirCartMasterRow] = &MakeAirCartMaster;
    table.combine = &MakeCombine;
    table.cotton = &MakeCotton;
    for (std::size_t type = IMPLEMENT_FIRST_SERIAL_TYPE; type < table.serial.size(); ++type)
        table.serial[type] = &CreateRS232Implement;
    table.cropSensor = &CreateRS232CropSensor;
    return table;
}

ImplementManager::ImplementManager(const ImplementCreationTable& table)
    : m_table(table),
      m_unitSystemName(IMPLEMENT_UNIT_SYSTEM_ENGLISH),
      m_rateTimerId(FDSRGetNextUniqueID()),
      m_detectionTimerId(FDSRGetNextUniqueID()),
      m_holdTimerId(FDSRGetNextUniqueID()),
      m_pollTimerId(FDSRGetNextUniqueID())
{
    if (m_table.combine != nullptr)
        m_harvest.combine.reset(m_table.combine(*this));
    if (m_table.cotton != nullptr)
        m_harvest.cotton.reset(m_table.cotton(*this));
    if (m_table.forage != nullptr)
        m_harvest.forage.reset(m_table.forage(*this));
    m_harvest.current = m_harvest.combine.get();
}

ImplementManager::~ImplementManager()
{
    m_rateTimer.Stop();
    m_detectionTimer.Stop();
    m_holdTimer.Stop();
    m_pollTimer.Stop();
    // The masters go first: their model objects, which they own, leave the
    // list with them. Everything else the list names belongs to this manager
    // or to the device manager.
    m_implements.clear();
    m_recordStatus.clear();
    m_krcMaster = nullptr;
    m_airCartMaster = nullptr;
    for (auto it = m_families.rbegin(); it != m_families.rend(); ++it)
        it->reset();
    m_families.clear();
    m_serial.clear();
}

void ImplementManager::StartTimer(NRVTimer& timer, std::uint32_t type, std::uint32_t ms, std::uint32_t id)
{
    timer.SetOwnerQueue(ImplementModelGetTaskQueue());
    timer.Start(type, ms, id);
}

void ImplementManager::Initialize()
{
    m_recordStatus.clear();
    for (ImplementCreationTable::FamilyFactory create : m_table.families) {
        if (create == nullptr)
            continue;
        ImplementBase* family = create(*this);
        if (family == nullptr)
            continue;
        m_families.emplace_back(family);
        AddImplement(family);
        if (auto* master = dynamic_cast<CAN_KRC_Master*>(family))
            m_krcMaster = master;
        if (auto* master = dynamic_cast<CAN_AirCart_Master*>(family))
            m_airCartMaster = master;
    }
    // The harvest monitor asks for its machine information itself: the
    // current machine takes part from the start, or a combine that answers
    // first would never be heard.
    if (m_harvest.current != nullptr && !IsImplementPresent(m_harvest.current))
        AddImplement(m_harvest.current);
    m_implements.reserve(m_implements.size() + 10);
    StartTimer(m_detectionTimer, kOneShot, DETECTION_DELAY_MS, m_detectionTimerId);
    StartTimer(m_pollTimer, kPeriodic, POLL_PERIOD_MS, m_pollTimerId);
}

void ImplementManager::Start()
{
    m_detectionEnabled = false;
    for (std::size_t i = 0; i < m_implements.size(); ++i)
        if (m_implements[i] != nullptr)
            m_implements[i]->RestartConfiguration();
    m_holdRunning = false;
    if (!m_detectionEnabled)
        StartTimer(m_detectionTimer, kOneShot, DETECTION_DELAY_MS, m_detectionTimerId);
    CheckForImplementStatusChange(true);
}

ImplementBase* ImplementManager::AddImplement(ImplementBase* implement)
{
    if (implement == nullptr)
        return nullptr;
    m_implements.push_back(implement);
    m_recordStatus.emplace(implement, false);
    implement->SetUnitSystem(m_unitSystemName, false);
    return implement;
}

void ImplementManager::RemoveImplement(ImplementBase* implement)
{
    const auto listed = std::find(m_implements.begin(), m_implements.end(), implement);
    const bool implementListRemove = listed != m_implements.end();
    if (implementListRemove)
        m_implements.erase(listed);
    const bool recordStatusRemove = m_recordStatus.erase(implement) != 0;
    if (!(implementListRemove && recordStatusRemove))
        AssertionFailed("implementListRemove && recordStatusRemove", kSource, __LINE__);
}

bool ImplementManager::IsImplementPresent(const ImplementBase* implement) const
{
    return m_recordStatus.find(implement) != m_recordStatus.end();
}

// A planter joined with a seeding controller is documented through it.
bool ImplementManager::IsDocumented(const ImplementBase* implement) const
{
    return m_krcMaster == nullptr || implement == nullptr || m_krcMaster->IsDocumented(*implement);
}

namespace {

// Walks the list by position: an implement may register another while it
// handles a message, and the list may grow under the walk.
template <typename Fn> void ForEach(const IImplementManager::ImplementList& list, Fn fn)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] != nullptr)
            fn(*list[i]);
}

} // namespace

void ImplementManager::HandleSetupDataChange(const std::uint8_t* message)
{
    ForEach(m_implements, [&](ImplementBase& i) { i.OnSetupDataChange(message); });
}

void ImplementManager::HandleSelectedCrop(const std::uint8_t* message)
{
    ForEach(m_implements, [&](ImplementBase& i) { i.OnSelectedCrop(message); });
}

void ImplementManager::HandleSectionControlStateChange()
{
    ForEach(m_implements, [](ImplementBase& i) { i.OnSectionControlStateChange(); });
}

void ImplementManager::HandleCANMessage(const std::uint8_t* message, std::size_t size)
{
    ImplementCANMessage record{};
    std::memcpy(&record, message, std::min(size, sizeof record));
    CAN_MessageBase frame(record);
    SelectHarvestMachine(frame.GetPayload().data(), frame.GetLength(), frame.GetSourceAddress());
    ForEach(m_implements, [&](ImplementBase& i) { i.HandleCANMessage(&frame); });
}

void ImplementManager::SelectHarvestMachine(const std::uint8_t* data, std::uint8_t length, std::uint8_t source)
{
    // The machine type is the third byte; a shorter announcement names none.
    if (length <= 2 || source != CAN_ADDRESS_HARVEST_MONITOR || data[CAN_COMMAND] != CAN_61_ID ||
        data[CAN_TYPE] != CAN_61_MACHINE_INFO)
        return;
    ImplementBase* selected = m_harvest.current;
    if (data[CAN_DATA_2] == kMachineTypeCombine)
        selected = m_harvest.combine.get();
    else if (data[CAN_DATA_2] == kMachineTypeCotton)
        selected = m_harvest.cotton.get();
    if (selected == m_harvest.current || selected == nullptr)
        return;
    if (m_harvest.current != nullptr && IsImplementPresent(m_harvest.current))
        RemoveImplement(m_harvest.current);
    m_harvest.current = selected;
    AddImplement(selected);
    selected->RestartConfiguration();
}

void ImplementManager::HandleRS232Message(const std::uint8_t* message, std::size_t size)
{
    RS232DataMessage data{};
    std::memcpy(&data, message, std::min(size, sizeof data));
    RS232_MessageBase bytes(data);
    ForEach(m_implements, [&](ImplementBase& i) { i.HandleRS232Message(&bytes); });
}

void ImplementManager::HandleRuntimeDataRequest(FDSRRunTimeDataObject* runTime)
{
    ForEach(m_implements, [&](ImplementBase& i) {
        if (i.GetConfigDataObject() != nullptr)
            i.SetRunTimeDataObject(runTime);
    });
    m_runTime = runTime;
}

void ImplementManager::HandleRateData(MBCRateDataObject* rates)
{
    ForEach(m_implements, [&](ImplementBase& i) {
        if (i.Configured)
            i.ApplyPrescriptionRates(rates);
    });
    m_rateData = rates;
    StartTimer(m_rateTimer, kOneShot, RATE_DELAY_MS, m_rateTimerId);
}

void ImplementManager::HandleSectionCommand(const std::uint8_t* record)
{
    if (record[kCommandApplyByte] != 1)
        return;
    // The implements index their state bytes by the count: a count beyond the
    // record would read past it.
    if (record[kCommandCountByte] > SECTION_COMMAND_STATES) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - HandleSectionCommand() - Section count %u above %u, command dropped",
                        record[kCommandCountByte], SECTION_COMMAND_STATES);
        return;
    }
    std::uint32_t implementId = 0;
    std::memcpy(&implementId, record, sizeof implementId);
    ForEach(m_implements, [&](ImplementBase& i) {
        if (i.GetImplementId() == implementId)
            i.HandleSectionCommand(record);
    });
    if (m_krcMaster != nullptr)
        m_krcMaster->MergeSectionCommand(record);
}

void ImplementManager::HandleLookAheadTimes(std::uint32_t implementId, double offTime, double onTime)
{
    ForEach(m_implements, [&](ImplementBase& i) {
        if (i.GetImplementId() != implementId)
            return;
        if (m_krcMaster != nullptr)
            m_krcMaster->ForwardLookAheadTimes(i, static_cast<float>(offTime), static_cast<float>(onTime));
        i.SetLookAheadTimes(static_cast<float>(offTime), static_cast<float>(onTime));
    });
}

void ImplementManager::HandleConfigurationData(FDSRConfigDataObject* configuration)
{
    if (configuration != nullptr) {
        std::int32_t revision = 0;
        {
            FDSRConfigDataObjectReader reader(configuration);
            revision = reader.GetImplementDataRevision();
        }
        // Field documentation has not taken over the latest equipment yet.
        if (revision != m_revision)
            configuration = nullptr;
    }
    ForEach(m_implements, [&](ImplementBase& i) {
        i.SetConfigDataObject(configuration);
        if (configuration == nullptr)
            i.SetRunTimeDataObject(nullptr);
    });
    ProcessRS232Controllers(configuration);
    CheckForGreenseekerRx(configuration);
}

void ImplementManager::ProcessRS232Controllers(FDSRConfigDataObject* configuration)
{
    if (configuration == nullptr)
        return;
    // Read under the configuration's lock, act without it: a new controller
    // may read the configuration while it restarts.
    std::vector<std::pair<std::int32_t, FDSRControllerParameters>> operations;
    {
        FDSRConfigDataObjectReader reader(configuration);
        std::vector<std::int32_t> ids;
        reader.GetOperationIds(ids);
        for (std::int32_t id : ids) {
            FDSRControllerParameters parameters;
            if (reader.GetControllerParameters(id, parameters))
                operations.emplace_back(id, parameters);
        }
    }
    const auto asked = [&](const FDSRControllerParameters& parameters) {
        return std::any_of(operations.begin(), operations.end(),
                           [&](const auto& op) { return SameController(op.second, parameters); });
    };

    // Removal. A status check may reorder the list, so the walk starts over
    // after each removal.
    for (bool removed = true; removed;) {
        removed = false;
        for (ImplementBase* implement : m_implements) {
            auto* serial = dynamic_cast<RS232_Implement*>(implement);
            if (serial == nullptr || !IsSerialController(implement) ||
                implement->ImplementType == IMPLEMENT_TYPE_CROP_SENSOR || asked(serial->GetControllerConfig()))
                continue;
            const FDSRControllerParameters parameters = serial->GetControllerConfig();
            serial->Reset();
            CheckForImplementStatusChange(false);
            RemoveImplement(serial);
            std::erase_if(m_serial, [&](const auto& owned) { return owned.get() == serial; });
            DebugHistoryLog(ImplementInterfacesLog(),
                            "STATUS - ProcessRS232Controllers() - RS232 REMOVE - Op %u - Cntr %u - COM %u - Imp "
                            "Count %u",
                            parameters.OperationType, parameters.ControllerType, parameters.ComPort,
                            static_cast<std::uint32_t>(m_implements.size()));
            removed = true;
            break;
        }
    }

    // Creation. The operator's setup may ask for what cannot be: each such
    // operation is logged and skipped, the others still get their controller.
    bool portUsed[3] = {false, false, false};
    for (const auto& [id, parameters] : operations) {
        if (parameters.ControllerType < static_cast<std::uint32_t>(IMPLEMENT_FIRST_SERIAL_TYPE))
            continue;
        const std::uint32_t port = parameters.ComPort;
        const bool knownPort =
            port == static_cast<std::uint32_t>(FDSR::FDSR_BUS_TYPE_COM_PORT_1) ||
            port == static_cast<std::uint32_t>(FDSR::FDSR_BUS_TYPE_COM_PORT_2);
        if (knownPort && portUsed[port]) {
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - ProcessRS232Controllers() - COM %u already used - Op %d - Cntr %u", port, id,
                            parameters.ControllerType);
            continue;
        }
        if (knownPort)
            portUsed[port] = true;
        // Captured by name: clang takes a structured binding into a lambda
        // only from version 16.
        const bool exists =
            std::any_of(m_implements.begin(), m_implements.end(), [&wanted = parameters](ImplementBase* i) {
                auto* serial = dynamic_cast<RS232_Implement*>(i);
                return serial != nullptr && IsSerialController(i) &&
                       SameController(serial->GetControllerConfig(), wanted);
            });
        if (exists)
            continue;
        if (!knownPort) {
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - ProcessRS232Controllers() - Unexpected COM port - %u - Op %d - Cntr %u", port,
                            id, parameters.ControllerType);
            continue;
        }
        const ImplementCreationTable::SerialFactory create =
            parameters.ControllerType < m_table.serial.size() ? m_table.serial[parameters.ControllerType] : nullptr;
        RS232_Implement* serial = create != nullptr ? create(parameters) : nullptr;
        if (serial == nullptr) {
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - ProcessRS232Controllers() - Unexpected RS232 controller type - %d",
                            static_cast<std::int32_t>(parameters.ControllerType));
            continue;
        }
        m_serial.emplace_back(serial);
        AddImplement(serial);
        serial->RestartConfiguration();
        DebugHistoryLog(ImplementInterfacesLog(),
                        "STATUS - ProcessRS232Controllers() - RS232 ADD - Op %u - Cntr %u - COM %u - Imp Count %u",
                        parameters.OperationType, parameters.ControllerType, parameters.ComPort,
                        static_cast<std::uint32_t>(m_implements.size()));
    }
}

void ImplementManager::CheckForGreenseekerRx(FDSRConfigDataObject* configuration)
{
    if (configuration == nullptr)
        return;
    bool wanted = false;
    {
        FDSRConfigDataObjectReader reader(configuration);
        std::vector<std::int32_t> ids;
        reader.GetOperationIds(ids);
        const BDC_ERID cropSensorRx(kCropSensorRxId);
        for (std::int32_t id : ids) {
            BDC_ERID rx;
            if (reader.GetRxID(id, rx) && !rx.IsUndefined() && rx == cropSensorRx) {
                wanted = true;
                break;
            }
        }
    }
    const auto found = std::find_if(m_implements.begin(), m_implements.end(), [](const ImplementBase* i) {
        return i != nullptr && i->ImplementType == IMPLEMENT_TYPE_CROP_SENSOR;
    });
    ImplementBase* existing = found != m_implements.end() ? *found : nullptr;
    if (!wanted && existing != nullptr) {
        RemoveImplement(existing);
        std::erase_if(m_serial, [&](const auto& owned) { return owned.get() == existing; });
        DebugHistoryLog(ImplementInterfacesLog(), "STATUS - CheckForGreenseekerRx() - GreenSeeker REMOVE");
    } else if (wanted && existing == nullptr && m_table.cropSensor != nullptr) {
        const VariableNumber none;
        const FDSRControllerParameters parameters(IMPLEMENT_TYPE_CROP_SENSOR, kCropSensorModel, kCropSensorPort,
                                                  FDSR_OP_TASK_TYPE_NO_OPERATION, none, 0, 0, none, 0);
        RS232_Implement* sensor = m_table.cropSensor(parameters);
        if (sensor == nullptr)
            return;
        m_serial.emplace_back(sensor);
        AddImplement(sensor);
        sensor->SetConfigDataObject(configuration);
        sensor->RestartConfiguration();
        DebugHistoryLog(ImplementInterfacesLog(), "STATUS - CheckForGreenseekerRx() - GreenSeeker ADD");
    }
}

void ImplementManager::HandleUnitSystemChange(const std::uint8_t* message, std::size_t size)
{
    constexpr std::string_view metric = "umsMetric";
    const bool isMetric = size >= IPC_HEADER_SIZE + metric.size() &&
                          std::memcmp(message + IPC_HEADER_SIZE, metric.data(), metric.size()) == 0;
    const char* name = isMetric ? IMPLEMENT_UNIT_SYSTEM_METRIC : IMPLEMENT_UNIT_SYSTEM_ENGLISH;
    if (std::strcmp(name, m_unitSystemName) == 0)
        return;
    m_unitSystemName = name;
    ForEach(m_implements, [&](ImplementBase& i) { i.SetUnitSystem(m_unitSystemName, true); });
    if (m_detectionEnabled)
        CheckForImplementStatusChange(true);
}

void ImplementManager::HandleTimer(std::uint32_t timerId)
{
    if (timerId == m_rateTimerId) {
        ForEach(m_implements, [](ImplementBase& i) {
            if (i.Configured)
                i.ProcessSections();
        });
        m_sectionChange = std::any_of(m_implements.begin(), m_implements.end(), [](const ImplementBase* i) {
            return i != nullptr && i->Configured && i->SectionStateChanged;
        });
        ProcessRxRates();
    } else if (timerId == m_detectionTimerId) {
        m_detectionEnabled = true;
        CheckForImplementStatusChange(true);
    } else if (timerId == m_holdTimerId) {
        m_holdRunning = false;
        CheckForImplementStatusChange(false);
    } else if (timerId == m_pollTimerId) {
        // Implements fall silent while the system goes to sleep: no status
        // change may be read into that.
        const std::uint32_t power = SysMgrGetPowerState();
        if (power == POWER_STATE_SLEEP_PEND || power == POWER_STATE_SLEEP_IMMINENT || power == POWER_STATE_SLEEP)
            m_detectionEnabled = false;
    } else {
        ForEach(m_implements, [&](ImplementBase& i) { i.OnTimer(timerId); });
        if (m_airCartMaster != nullptr)
            m_airCartMaster->RemoveModel(timerId);
    }
}

void ImplementManager::HandleLoadClosed(const std::uint8_t* message)
{
    if (auto* forage = dynamic_cast<CAN_HarvestMonitorMachine*>(m_harvest.forage.get()))
        forage->OnLoadClosed(message);
}

void ImplementManager::ForwardToCotton(const std::uint8_t* message, std::uint32_t type)
{
    if (m_harvest.cotton != nullptr)
        m_harvest.cotton->OnDocumentationNotice(message, type);
}
