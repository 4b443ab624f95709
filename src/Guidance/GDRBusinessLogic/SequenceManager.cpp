#include "GDRBusinessLogic/SequenceManager.hpp"

#include <cstring>
#include <mutex>

#include "BDC/BDC_SetupRoot.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/SequenceManagerLog.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "NetworkAccess/NetworkAccessMessages.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TrackingTones/GuidanceSound.hpp"

namespace {

constexpr IPCId_T kClientIds[SequenceManager::CLIENT_COUNT] = {
    0x04030001,  // "GdBusinessLogicQ"
    0x04030002,  // "GdUILogicQ"
    0x04030004,  // "GdNetAccessQ"
    0x04030005,  // "GdTrackErrorQ"
    0x04030006,  // "GdTrackTonesQ"
    0x04020007,  // "FdDiagnosticsQ"
};

constexpr std::uint32_t kFunctionDiagnosticItem = 29;

}  // namespace

DebugHistory& SequenceManagerLog()
{
    static DebugHistory history("SequenceManager", 1024, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

bool SequenceExitCodeIsFault(std::uint32_t exitCode)
{
    return exitCode != 192 && exitCode != 253 && exitCode != 254 && exitCode != 255;
}

SequenceManager::SequenceManager()
    : m_ownClients{ClientAssociation(kClientIds[0]), ClientAssociation(kClientIds[1]), ClientAssociation(kClientIds[2]),
                   ClientAssociation(kClientIds[3]), ClientAssociation(kClientIds[4]), ClientAssociation(kClientIds[5])},
      m_log(&SequenceManagerLog()),
      m_sound(&GuidanceSoundManager())
{
    for (std::uint32_t i = 0; i < CLIENT_COUNT; ++i)
        m_clients[i] = &m_ownClients[i];
    ClearEditBuffer(BDC_ERID());
    ResetSlots();
    for (std::uint32_t i = 0; i < m_associations.size(); ++i)
        m_associations[i].transition = i;
    for (std::uint32_t i = 0; i < FUNCTION_STATE_ROWS; ++i)
        m_functionStates[i].bit = 1u << i;
}

SequenceManager::~SequenceManager()
{
    m_doneTimer.Stop();
    m_diffLockTimer.Stop();
}

void SequenceManager::Initialize()
{
    m_log = &SequenceManagerLog();
    const std::uint32_t queue = MsgQFindByName("GdBusinessLogicQ");
    m_doneTimer.SetOwnerQueue(queue);
    m_diffLockTimer.SetOwnerQueue(queue);
}

void SequenceManager::SetClient(Client client, IClientAssociation* destination)
{
    if (client < CLIENT_COUNT)
        m_clients[client] = destination != nullptr ? destination : &m_ownClients[client];
}

void SequenceManager::SetSound(IGuidanceSound* sound)
{
    m_sound = sound != nullptr ? sound : &GuidanceSoundManager();
}

void SequenceManager::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_BDC_SETUP_DATA: HandleSetupRoot(message); break;
    case MT_GDR_UI_UPDATE:
        if (message.Size() < sizeof(SequenceEventHeader))
            break;
        switch (message.Word(20)) {
        case UI_MA_CURRENT_SEQUENCE_TAGID: SelectSequence(message); break;
        case UI_MA_UPDATE_SEQUENCE: StoreSequence(message); break;
        case UI_MA_SEQUENCE_ASSOCIATED: SetAssociation(message); break;
        case UI_MA_CANCEL_NEW_SEQUENCE: CancelNewSequence(message); break;
        case UI_MA_LEARNING_MODE_STATUS: SetLearningState(message); break;
        default: break;
        }
        break;
    case MT_GUIDANCE_TRACK_DATA: HandleTrackData(message); break;
    case MT_MA_VEHICLE_FACILITIES: HandleVehicleFacilities(message); break;
    case MT_MA_FUNCTION_STATEANDEXITCODE: HandleFunctionState(message); break;
    case MT_MA_STATE_CHANGE: HandleAutomationState(message); break;
    default: break;
    }
}

bool SequenceManager::HandleTimer(const IPCMessage& expiry)
{
    return expiry.Size() >= 24 && HandleTimer(expiry.Word(20));
}

void SequenceManager::AppsDataIsNotSafeToUse() { ResetSlots(); }

void SequenceManager::ResetSlots() { m_slots.fill(Slot()); }

void SequenceManager::ClearEditBuffer(const BDC_ERID& tagId)
{
    m_editBuffer = SequenceRecord::Empty();
    m_editBuffer.SetTagId(tagId);
}

void SequenceManager::SetImplementModel(const BDC_ERID& id)
{
    ChangeSelection(m_implementModelId, id, "Implement model changed but BDCSetupRoot is NULL");
}

void SequenceManager::SetImplement(const BDC_ERID& id)
{
    ChangeSelection(m_implementId, id, "Implement name changed but BDCSetupRoot is NULL");
}

void SequenceManager::ChangeSelection(BDC_ERID& kept, const BDC_ERID& id, const char* withoutRoot)
{
    if (id == kept)
        return;
    kept = id;
    if (m_setupRoot == nullptr) {
        DebugHistoryLog(m_log, withoutRoot);
        return;
    }
    LoadAssociations();
    ValidateAssociations();
}

// ---- Messages ----

template <typename M>
void SequenceManager::Send(Client client, const M& message, std::int32_t timeout)
{
    m_clients[client]->SendMessage(&message, timeout, 0);
}

void SequenceManager::SendSequenceList()
{
    auto m = IPCMakeMessage<SequenceListMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_SEQUENCE_LIST;
    m.List = &m_sequenceNames;
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendFlag(std::uint32_t event, std::uint8_t flag)
{
    auto m = IPCMakeMessage<SequenceFlagMessage>(MT_GDR_UI_UPDATE);
    m.Event = event;
    m.Flag = flag;
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendLearnedFunction(const SequenceFunction& entry)
{
    auto m = IPCMakeMessage<LearnedFunctionMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_LEARNED_NEW_FUNCTION;
    m.Function = entry;
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendUpdateSequence(const SequenceRecord& sequence)
{
    auto m = IPCMakeMessage<SequenceUpdateMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_UPDATE_SEQUENCE;
    m.Sequence = sequence;
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendAddSequence(const BDC_ERID& tagId)
{
    auto m = IPCMakeMessage<SequenceTagMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_ADD_SEQUENCE;
    m.TagId = SequenceERIDToTag(tagId);
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendSequenceError(const BDC_ERID& tagId, std::uint32_t type, std::uint32_t code,
                                        std::uint32_t exitCode)
{
    auto m = IPCMakeMessage<SequenceErrorMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_SEQUENCE_ERROR;
    m.TagId = SequenceERIDToTag(tagId);
    m.ErrorType = type;
    m.ErrorCode = code;
    m.ExitCode = exitCode;
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendAssociation(const SequenceAssociation& association)
{
    auto m = IPCMakeMessage<SequenceAssociationMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_SEQUENCE_ASSOCIATED;
    m.Association = association;
    std::memset(m.Association.unused, 0, sizeof m.Association.unused);
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendStateChange(std::uint32_t state)
{
    auto m = IPCMakeMessage<AutomationStateMessage>(MT_MA_STATE_CHANGE);
    m.State = state;
    // To the task's own queue, which only this thread empties: waiting for
    // room there would wait for ever.
    Send(CLIENT_BUSINESS_LOGIC, m, 0);
}

void SequenceManager::SendLearningModeStatus(std::uint32_t state)
{
    auto m = IPCMakeMessage<LearningModeStatusMessage>(MT_MA_LEARNING_MODE_STATUS);
    m.Value = state;
    Send(CLIENT_NETWORK_ACCESS, m);
}

void SequenceManager::SendFunctionDiagnostic(std::uint32_t bit, std::uint32_t state, std::uint32_t exitCode)
{
    auto m = IPCMakeMessage<FunctionDiagnosticMessage>(MT_GUIDANCE_STATUS);
    m.Item = kFunctionDiagnosticItem;
    m.FunctionBit = bit;
    m.State = state;
    m.ExitCode = exitCode;
    m.Fault = SequenceExitCodeIsFault(exitCode) ? 1 : 0;
    // The diagnostics must never hold up the business logic.
    Send(CLIENT_DIAGNOSTICS, m, 0);
}

void SequenceManager::SendExecuteSequence(const BDC_ERID& tagId, std::uint8_t started)
{
    auto m = IPCMakeMessage<SequenceExecuteMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_EXECUTE_SEQUENCE;
    m.TagId = SequenceERIDToTag(tagId);
    m.Started = started;
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendVehicleExecuteSequence(std::uint8_t counter)
{
    auto m = IPCMakeMessage<ExecuteSequenceMessage>(MT_MA_EXECUTE_SEQUENCE);
    m.Value = counter;
    Send(CLIENT_NETWORK_ACCESS, m);
}

void SequenceManager::SendRunFunction(std::uint32_t bit, std::uint32_t value, double speed, std::int32_t gear)
{
    auto m = IPCMakeMessage<RunFunctionMessage>(MT_MA_RUN_FUNCTION);
    m.CommandCounter = m_commandCounter;
    m.FunctionBit = bit;
    m.ValueCode = value;
    m.Speed = speed;
    m.Zero = 0;
    m.Gear = gear;
    Send(CLIENT_NETWORK_ACCESS, m);
}

void SequenceManager::SendFunctionError(std::uint32_t bit, std::uint32_t state, std::uint32_t exitCode)
{
    auto m = IPCMakeMessage<SequenceFunctionErrorMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_FUNCTION_ERROR;
    m.TagId = SequenceERIDToTag(m_slots[SLOT_CURRENT].tagId);
    m.FunctionBit = bit;
    m.State = state;
    m.ExitCode = exitCode;
    m.Fault = SequenceExitCodeIsFault(exitCode) ? 1 : 0;
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendBoundaryDistance(std::int32_t code, double distance)
{
    auto m = IPCMakeMessage<BoundaryDistanceMessage>(MT_GDR_UI_UPDATE);
    m.Event = UI_MA_BOUNDARY_DISTANCE_UPDATE;
    m.TransitionCode = code;
    m.Distance = distance;
    m.Approach = m_boundaryApproach;
    Send(CLIENT_PAGES, m);
}

void SequenceManager::SendToneEvent(std::uint32_t event)
{
    auto m = IPCMakeMessage<IPCUInt32Message>(MT_GUIDANCE_TONE_EVENT_NOTIFY);
    m.Value = event;
    Send(CLIENT_TRACKING_TONES, m);
}
