#include "FDSR/LoadElement_T.hpp"

#include <cstring>

#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSR/FDSRHarvestClass.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCMessage.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::int32_t kHarvest = FDSR_OP_TASK_TYPE_HARVEST_1;
constexpr const char* kFolder = "KX3Applications";
constexpr const char* kFile = "Documentation.sdm";
constexpr const char* kSection = "Harvest";
constexpr const char* kActiveLoadKey = "ActiveLoad";

constexpr std::uint32_t kRep1015 = 1015;
constexpr std::uint32_t kRep1016 = 1016;
constexpr std::uint32_t kRep1032 = 1032;
constexpr std::uint32_t kMember5083 = 5083;
constexpr std::uint32_t kMember5084 = 5084;
constexpr std::uint32_t kContainer = 5085;

std::uint32_t MemberOf(const DefinedTypeValue& value)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    return member != nullptr ? member->GetDomainTag() : 0;
}

std::uint32_t RepresentationOf(const DefinedTypeValue& value)
{
    const DefinedRepresentation* representation = value.GetDefinedRepresentation();
    return representation != nullptr ? representation->GetDomainTag() : 0;
}

DefinedTypeValue TypeOf(std::uint32_t representation, std::uint32_t member)
{
    DefinedTypeValue value;
    value.SetValue(representation, member);
    return value;
}

void PublishConfiguration()
{
    if (FDSRTask* task = FDSRTask::GetInstance())
        task->PublishConfiguration();
}

struct NewLoadMessage {
    IPCMessageHeader header;
    std::uint32_t loadNumber;
};
static_assert(sizeof(NewLoadMessage) == 24 && offsetof(NewLoadMessage, loadNumber) == 20);

} // namespace

// --- the setting ---

std::uint32_t LoadElementReadActiveLoad()
{
    std::uint32_t number = 0;
    std::uint32_t read = 0;
    {
        ScopedSettingsFile settings(SDOpenSharedData(1, 1, kFolder, kFile, 0, 1));
        if (settings)
            read = SDGetValue(settings.Get(), kSection, kActiveLoadKey, SD_TYPE_UNSIGNED, &number, sizeof number);
    }
    if (read != 0 && number >= 1 && number <= LoadElement_T::MAX_LOAD_NUMBER)
        return number;
    // A hand-edited file may hold a number no load can have; counting goes
    // on from 1 as after a lost setting.
    if (read != 0)
        DebugHistoryLog(FDSRLog(), "LoadElement_T::LoadElement_T() - WARNING - ActiveLoad %u out of range, using 1",
                        number);
    LoadElementWriteActiveLoad(1);
    return 1;
}

void LoadElementWriteActiveLoad(std::uint32_t loadNumber)
{
    SettingsFile* handle = SDOpenSharedData(1, 1, kFolder, kFile, 1, 1);
    if (handle == nullptr)
        handle = SDCreateSharedData(1, 1, kFolder, kFile, 1);
    ScopedSettingsFile settings(handle);
    if (settings)
        SDSetValue(settings.Get(), kSection, kActiveLoadKey, SD_TYPE_UNSIGNED, &loadNumber, sizeof loadNumber);
}

// --- the load timer ---

void LoadTimer::LogRejected(const char* format) const
{
    DebugHistoryLog(FDSRLog(), format, m_state, RS, TC);
}

void LoadTimer::Start()
{
    if (m_running) {
        LogRejected("*** LoadTimer: Start timer rejected State = %d, RS = %d, TC = %d");
        return;
    }
    std::uint32_t duration = MINIMUM_LOAD_TIME_MS - m_accumulated;
    if (m_accumulated > MINIMUM_LOAD_TIME_MS) {
        m_accumulated = 0;
        LogRejected("*** LoadTimer: Bad timer setting State = %d, RS = %d, TC = %d");
        duration = MINIMUM_LOAD_TIME_MS;
    }
    m_startTime = TimerServiceGetTimestamp();
    m_timer.Start(ONE_SHOT, duration, TIMER_ID);
    m_running = true;
}

void LoadTimer::Stop(bool reset)
{
    if (m_running) {
        m_timer.Stop();
        m_running = false;
        m_accumulated += TimerServiceGetTimestamp() - m_startTime;
    } else {
        LogRejected("*** LoadTimer: Stop timer rejected State = %d, RS = %d, TC = %d");
    }
    if (reset)
        m_accumulated = 0;
}

void LoadTimer::Update()
{
    const std::uint32_t before = m_state;
    auto invalid = [&] {
        DebugHistoryLog(FDSRLog(), "*** LoadTimer: Invalid Transition State = %d, RS = %d, TC = %d", before, RS, TC);
    };
    switch (m_state) {
    case IDLE:
        if (RS != 0) {
            Start();
            m_state = TIMING;
        } else if (TC != 0) {
            m_accumulated = 0;
            m_state = COMPLETE;
        } else {
            invalid();
        }
        break;
    case TIMING:
        if (RS != 0 && TC != 0) {
            Stop(true);
            m_state = COMPLETE_RECORDING;
        } else if (RS != 0) {
            invalid();
        } else {
            Stop(false);
            m_state = IDLE;
        }
        break;
    case COMPLETE:
        if (RS != 0)
            m_state = COMPLETE_RECORDING;
        else if (TC != 0)
            invalid();
        else
            m_state = IDLE;
        break;
    default:
        if (RS != 0 && TC != 0) {
            invalid();
        } else if (RS != 0) {
            Start();
            m_state = TIMING;
        } else {
            m_state = COMPLETE;
        }
        break;
    }
    RS = static_cast<std::uint8_t>(m_state & 1u);
    TC = static_cast<std::uint8_t>((m_state >> 1) & 1u);
}

// --- the load element ---

LoadElement_T::LoadElement_T(std::uint32_t ownerQueueId)
    : m_default1015(TypeOf(kRep1015, LOAD_BULK)),
      m_configured1015(m_default1015),
      m_default1016(TypeOf(kRep1016, LOAD_VOLUME)),
      m_configured1016(m_default1016),
      m_default1032(TypeOf(kRep1032, 5150)),
      m_configured1032(m_default1032),
      m_defaultOverride(TypeOf(kRep1016, kContainer)),
      m_configuredOverride(m_defaultOverride),
      m_activeRepresentation(m_default1015),
      m_selectedLoadType(m_activeRepresentation),
      m_loadTimer(ownerQueueId)
{
    m_loadNumber = LoadElementReadActiveLoad();
    DebugHistoryLog(FDSRLog(), "LoadElement_T::LoadElement_T() - SDM value %d", m_loadNumber);
}

std::uint32_t LoadElement_T::SelectedMember() const { return MemberOf(m_selectedLoadType); }

const DefinedTypeValue& LoadElement_T::DefaultTypeOf(std::uint32_t domainTag) const
{
    if (domainTag == kRep1016)
        return m_default1016;
    if (domainTag == kRep1032)
        return m_default1032;
    return m_default1015;
}

const DefinedTypeValue& LoadElement_T::ConfiguredTypeOfActiveRepresentation() const
{
    switch (RepresentationOf(m_activeRepresentation)) {
    case kRep1016: return m_configured1016;
    case kRep1032: return m_configured1032;
    case kRep1015: return m_configured1015;
    default: return m_selectedLoadType;
    }
}

void LoadElement_T::SelectLoadTypeRepresentation(std::uint32_t domainTag) { m_activeRepresentation = DefaultTypeOf(domainTag); }

const LoadElement_T::Handler LoadElement_T::kHandlers[] = {
    {MT_COMMON_SETUP_DATA_OBJECT, &LoadElement_T::HandleSetupDataUpdate},
    {MT_RECORD_STATE, &LoadElement_T::HandleRecordState},
    {MT_COMBINE_STATUS_ENDED, &LoadElement_T::HandleCombineStatusEnded},
    {MT_NEW_LOAD, &LoadElement_T::HandleNewLoad},
    {MT_FDSR_MACHINE_MODEL, &LoadElement_T::HandleMachineModelMessage},
    {MT_TIMER_EXPIRED, &LoadElement_T::HandleTimerExpired},
};

void LoadElement_T::HandleMessage(const IPCMessage& message)
{
    for (const Handler& handler : kHandlers)
        if (handler.type == message.Type()) {
            (this->*handler.handle)(message);
            return;
        }
}

void LoadElement_T::HandleSetupDataUpdate(const IPCMessage&) { HandleFieldChange(); }

void LoadElement_T::HandleMachineModelMessage(const IPCMessage& message)
{
    BDC_ERID model;
    if (message.Bytes() != nullptr && message.Size() >= 36)
        model.SetID(message.Bytes() + 20);
    HandleMachineModelChange(model);
}

void LoadElement_T::HandleRecordState(const IPCMessage& message)
{
    m_loadTimer.RS = message.Size() > 20 ? message.Bytes()[20] : 0;
    m_loadTimer.Update();
}

void LoadElement_T::HandleTimerExpired(const IPCMessage& message)
{
    if (message.Word(20) == LoadTimer::TIMER_ID) {
        m_loadTimer.TC = 1;
        m_loadTimer.Update();
    }
    if ((m_loadTimer.GetState() & LoadTimer::COMPLETE) != 0 && !m_timeComplete) {
        DebugHistoryLog(FDSRLog(), "LoadElement_T::HandleTimeCompleteUpdate - Time complete");
        m_timeComplete = true;
    }
}

void LoadElement_T::HandleCombineStatusEnded(const IPCMessage&)
{
    if (SelectedMember() == LOAD_TANK && m_timeComplete)
        CloseActiveLoad(false);
}

void LoadElement_T::HandleNewLoad(const IPCMessage&) { CloseActiveLoad(false); }

void LoadElement_T::CloseActiveLoad(bool suppressPublish)
{
    FDSRConfigDataObject* config = FDSRTask::GetCurrentConfiguration();
    if (config == nullptr)
        return;
    DebugHistoryLog(FDSRLog(), "LoadElement_T::CloseActiveLoad - Closing load %d", m_loadNumber);
    m_loadNumber = (m_loadNumber + 1) % (MAX_LOAD_NUMBER + 1);
    if (m_loadNumber == 0)
        m_loadNumber = 1;
    SendLoadNumberMessage();
    LoadElementWriteActiveLoad(m_loadNumber);
    {
        FDSRConfigDataObjectWriter writer(config);
        writer.SetLoadNumber(kHarvest, static_cast<std::int32_t>(m_loadNumber));
    }
    if (!suppressPublish)
        PublishConfiguration();
    m_timeComplete = false;
    m_loadTimer.TC = 0;
    m_loadTimer.Update();
}

void LoadElement_T::SendLoadNumberMessage()
{
    auto m = IPCMakeMessage<NewLoadMessage>(MT_NEW_LOAD);
    m.loadNumber = m_loadNumber;
    FDSRPublishSimpleData(&m, 0);
}

void LoadElement_T::NotifyCropChange(std::uint32_t cropId)
{
    if (cropId != m_lastCrop && m_loadTimer.HasRecordedTime())
        CloseActiveLoad(true);
    m_lastCrop = cropId;
}

void LoadElement_T::HandleFieldChange()
{
    BDC_ERID field;
    {
        FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
        if (!reader.GetFieldERID(field))
            field = BDC_ERID();
    }
    if (field == m_field)
        return;
    const std::uint32_t member = SelectedMember();
    if ((member == LOAD_BULK || member == LOAD_VOLUME) && m_timeComplete && !m_field.IsUndefined())
        CloseActiveLoad(false);
    m_field = field;
    FDSRLogERID("LoadElement_T::HandleFieldChange - New field %08x-%08x-%08x-%08x", m_field);
}

void LoadElement_T::HandleMachineModelChange(const BDC_ERID& machineModel)
{
    std::uint16_t modelId = 0;
    BDC_SetupRoot* root = FDSRTask::GetSetupRoot();
    if (!machineModel.IsUndefined() && root != nullptr) {
        BDC_SetupRootLock lock(root);
        BDC_MachineModel* model = nullptr;
        if (root->GetMachineModel(machineModel, model) == 0 && model != nullptr)
            modelId = model->GetMachineModelId();
    }
    if (modelId == OVERRIDE_MODEL_ID && m_modelOverride == 0) {
        m_activeRepresentation = m_defaultOverride;
        m_selectedLoadType = m_configuredOverride;
        m_modelOverride = OVERRIDE_MODEL_ID;
        if (SaveToConfigRecord(kHarvest, false))
            PublishConfiguration();
    } else if (modelId != OVERRIDE_MODEL_ID && m_modelOverride != 0) {
        m_modelOverride = 0;
        // The selected type stays until the next load.
        m_activeRepresentation = DefaultTypeOf(RepresentationOf(m_activeRepresentation));
    }
}

void LoadElement_T::LoadFromConfigRecord(std::uint32_t)
{
    FDSRConfigDataObject* config = FDSRTask::GetCurrentConfiguration();
    if (config == nullptr)
        return;
    DefinedTypeValue stored;
    {
        FDSRConfigDataObjectReader reader(config);
        reader.GetLoadType(kHarvest, stored);
    }
    if (stored.IsValid() && stored.GetEnumerationMember() != nullptr) {
        const std::uint32_t member = MemberOf(stored);
        switch (RepresentationOf(stored)) {
        case kRep1015: m_configured1015 = stored; break;
        case kRep1016:
            if (member == LOAD_VOLUME) {
                if (m_modelOverride == OVERRIDE_MODEL_ID)
                    m_configuredOverride = stored;
                else
                    m_configured1016 = stored;
            } else if (member == kMember5083 || member == kMember5084) {
                m_configured1016 = stored;
            } else if (member == kContainer) {
                m_configuredOverride = stored;
            }
            break;
        case kRep1032: m_configured1032 = stored; break;
        default: break;
        }
    }
    m_selectedLoadType =
        m_modelOverride == OVERRIDE_MODEL_ID ? m_configuredOverride : ConfiguredTypeOfActiveRepresentation();
    DebugHistoryLog(FDSRLog(), "LoadElement_T::LoadFromConfigRecord - Load Type=%d", SelectedMember());
    if (!m_loadNumberTakenOver) {
        FDSRConfigDataObjectWriter writer(config);
        writer.SetLoadNumber(kHarvest, static_cast<std::int32_t>(m_loadNumber));
        m_loadNumberTakenOver = true;
    }
    if (SaveToConfigRecord(kHarvest, false))
        PublishConfiguration();
}

bool LoadElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    FDSRConfigDataObject* config = FDSRTask::GetCurrentConfiguration();
    if (config == nullptr)
        return false;
    FDSRConfigDataObjectWriter writer(config);
    bool wrote = false;
    DefinedTypeValue stored;
    if (!writer.GetLoadType(kHarvest, stored) || stored.GetEnumerationMember() == nullptr ||
        MemberOf(stored) != SelectedMember()) {
        DebugHistoryLog(FDSRLog(), "LoadElement_T::SaveToConfigRecord - Writing type %d", SelectedMember());
        writer.SetLoadType(kHarvest, m_selectedLoadType);
        wrote = true;
    }
    std::int32_t storedNumber = 0;
    if (!writer.GetLoadNumber(kHarvest, storedNumber) || static_cast<std::uint32_t>(storedNumber) != m_loadNumber) {
        DebugHistoryLog(FDSRLog(), "LoadElement_T::SaveToConfigRecord - Writing load number %d", m_loadNumber);
        writer.SetLoadNumber(kHarvest, static_cast<std::int32_t>(m_loadNumber));
        wrote = true;
    }
    return wrote;
}
