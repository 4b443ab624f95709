#include <algorithm>
#include <cmath>
#include <cstring>

#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "BoomSectionControl/BSCTask.hpp"
#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

constexpr const char* kImplementQueue = "FdImplementInterfacesQ";
constexpr const char* kMapBasedControlQueue = "FdMapBasedControlQ";
constexpr const char* kUIQueue = "UIKX3Task";
// Items to the user interface wait this long for room in its queue, as the
// map's fill messages do, so that a busy user interface never holds up the
// section cycle for long.
constexpr std::int32_t kUIItemTimeoutMs = 300;
constexpr std::uint32_t kLookAheadTag = 82;
constexpr std::uint32_t kDistanceTag = 78;
constexpr std::uint32_t kNoAppsData = 3;

template <typename T> void Put(std::uint8_t* message, std::size_t at, const T& value)
{
    std::memcpy(message + at, &value, sizeof value);
}

template <typename T> T Get(const IPCMessage& message, std::size_t at)
{
    T value{};
    std::memcpy(&value, message.Bytes() + at, sizeof value);
    return value;
}

void PutHeader(std::uint8_t* message, std::uint32_t type, std::size_t length)
{
    Put(message, 0, type);
    Put(message, 4, std::uint32_t(length));
}

double Seconds(const VariableNumber& number)
{
    double value = 0.0;
    return number.GetValueInUnit(&value, "sec") == SC_SUCCESS ? value : 0.0;
}

}  // namespace

bool BSCTask::SendToQueue(const char* queueName, void* message, std::size_t size, bool stamped)
{
    const std::uint32_t queue = MsgQFindByName(queueName);
    if (queue == 0)
        return false;
    auto* bytes = static_cast<std::uint8_t*>(message);
    if (stamped) {
        Put(bytes, 8, Now());
        Put(bytes, 12, GetQueueId());
    }
    return MsgQSend(queue, message, std::uint32_t(size), 0, 0) == 0;
}

void BSCTask::SendSectionCommand(std::uint32_t meterId, const std::vector<std::uint32_t>& sectionIds)
{
    if (m_model == nullptr || sectionIds.empty())
        return;
    // The command has room for 64 states; the implement interfaces drop a
    // command that announces more.
    if (sectionIds.size() > BSC_MAX_SECTIONS) {
        if (!m_tooManySectionsLogged)
            DebugHistoryLog(BSC_DebugHistory(), "BSC: Meter %d has %d sections, more than a command carries.\n",
                            std::int32_t(meterId), std::int32_t(sectionIds.size()));
        m_tooManySectionsLogged = true;
        return;
    }
    std::uint8_t* message = m_sectionCommand.data();
    PutHeader(message, MT_BSC_SECTION_COMMAND, BSC_SECTION_COMMAND_SIZE);
    Put(message, BSC_COMMAND_EQUIPMENT_AT, m_model->equipmentId);
    Put(message, BSC_COMMAND_METER_AT, meterId);
    message[BSC_COMMAND_COUNT_AT] = std::uint8_t(sectionIds.size());
    message[BSC_COMMAND_MODE_AT] = m_settings.controlMode;
    for (std::size_t i = 0; i < sectionIds.size(); ++i) {
        const BscSection* section = m_model->FindSection(sectionIds[i]);
        message[BSC_COMMAND_STATES_AT + i] = section != nullptr && section->commanded ? 1 : 0;
    }
    if (!SendToQueue(kImplementQueue, message, BSC_SECTION_COMMAND_SIZE, true))
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Send section control command message failed, meter id = %d.\n",
                        std::int32_t(meterId));
}

void BSCTask::SendLookAheadTimes()
{
    if (m_model == nullptr)
        return;
    const double on = Seconds(m_settings.lookAheadOnTime);
    const double off = Seconds(m_settings.lookAheadOffTime);
    // The acceleration is averaged over about the longer look-ahead time.
    m_accelerationFilter.Clear();
    m_accelerationFilter.SetWindowSize(std::max(3u, std::uint32_t(std::max(on, off) * 2.5)));
    std::uint8_t message[BSC_LOOK_AHEAD_TIMES_SIZE] = {};
    PutHeader(message, MT_BSC_LOOK_AHEAD_TIMES, sizeof message);
    Put(message, BSC_LOOK_AHEAD_EQUIPMENT_AT, m_model->equipmentId);
    Put(message, BSC_LOOK_AHEAD_ON_AT, float(on));
    Put(message, BSC_LOOK_AHEAD_OFF_AT, float(off));
    if (!SendToQueue(kImplementQueue, message, sizeof message, true))
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Send look ahead time message failed.\n");
}

void BSCTask::SendSectionControlState()
{
    std::uint8_t message[BSC_SECTION_CONTROL_STATE_SIZE] = {};
    PutHeader(message, MT_BSC_SECTION_CONTROL_STATE, sizeof message);
    message[BSC_SECTION_CONTROL_STATE_AT] = 1;
    if (!SendToQueue(kImplementQueue, message, sizeof message, true))
        DebugHistoryLog(BSC_DebugHistory(),
                        "BSC: Send section control state for quenby implements to II message failed.\n");
}

void BSCTask::SendStatusToMBC(std::uint8_t state)
{
    std::uint8_t message[BSC_STATUS_SIZE] = {};
    PutHeader(message, MT_BSC_STATUS, sizeof message);
    message[BSC_STATUS_STATE_AT] = state;
    if (!SendToQueue(kMapBasedControlQueue, message, sizeof message, true))
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Send BSC status to MBC message failed.\n");
}

bool BSCTask::SendUIItem(std::uint32_t item, const std::uint8_t (&value)[8])
{
    std::uint8_t message[BSC_UI_VALUE_SIZE] = {};
    PutHeader(message, MT_BSC_UI_UPDATE, sizeof message);
    Put(message, BSC_UI_KIND_AT, item);
    std::memcpy(message + BSC_UI_VALUE_AT, value, sizeof value);
    if (m_uiClient.SendMessage(message, kUIItemTimeoutMs, 0) == SC_SUCCESS)
        return true;
    DebugHistoryLog(BSC_DebugHistory(), "BSC: Send UI item %d failed.\n", std::int32_t(item));
    return false;
}

bool BSCTask::SendUIItem(std::uint32_t item, std::uint8_t value)
{
    const std::uint8_t bytes[8] = {value};
    return SendUIItem(item, bytes);
}

void BSCTask::SendImplementInfo(std::uint32_t type, std::uint32_t subType, std::uint32_t meterCount,
                                std::uint32_t sectionCount, const double* widths, double referenceLengthInches)
{
    // The user interface takes the layout of the first 64 sections.
    const std::size_t n = widths != nullptr ? std::min<std::size_t>(sectionCount, BSC_MAX_SECTIONS) : 0;
    const std::size_t length = BSCImplementInfoSize(n);
    std::uint8_t message[BSC_UI_INFO_MAX_SIZE] = {};
    PutHeader(message, MT_BSC_UI_UPDATE, length);
    Put(message, BSC_UI_KIND_AT, std::uint32_t(BSC_ITEM_IMPLEMENT_INFO));
    Put(message, BSC_UI_INFO_TYPE_AT, type);
    Put(message, BSC_UI_INFO_SUB_TYPE_AT, subType);
    Put(message, BSC_UI_INFO_COUNT_AT, std::uint32_t(n));
    Put(message, BSC_UI_INFO_METERS_AT, meterCount);
    if (referenceLengthInches > 0.0 && n > 0) {
        std::int32_t edge = 0;
        for (std::size_t k = 0; k < n; ++k) {
            edge += std::int32_t(std::trunc(widths[k] / referenceLengthInches));
            Put(message, BSC_UI_INFO_EDGES_AT + 2 * k, std::int16_t(edge));
        }
        Put(message, BSC_UI_INFO_LAST_EDGE_AT, edge);
    }
    if (m_uiClient.SendMessage(message, kUIItemTimeoutMs, 0) != SC_SUCCESS)
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Send UI item %d failed.\n", std::int32_t(BSC_ITEM_IMPLEMENT_INFO));
}

void BSCTask::SendLookAheadTimesToUI()
{
    std::uint8_t message[BSC_UI_LOOK_AHEAD_SIZE] = {};
    PutHeader(message, MT_BSC_UI_UPDATE, sizeof message);
    Put(message, BSC_UI_KIND_AT, std::uint32_t(BSC_ITEM_LOOK_AHEAD_TIMES));
    Put(message, BSC_UI_LOOK_AHEAD_ON_AT, Seconds(m_settings.lookAheadOnTime));
    Put(message, BSC_UI_LOOK_AHEAD_OFF_AT, Seconds(m_settings.lookAheadOffTime));
    if (m_uiClient.SendMessage(message, kUIItemTimeoutMs, 0) != SC_SUCCESS)
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Send UI item %d failed.\n", std::int32_t(BSC_ITEM_LOOK_AHEAD_TIMES));
}

void BSCTask::SendSettingsToUI()
{
    SendLookAheadTimesToUI();
    SendUIItem(BSC_ITEM_EXTERIOR_OVERLAP, m_exteriorPercent);
    SendUIItem(BSC_ITEM_INTERIOR_OVERLAP, m_interiorPercent);
    SendUIItem(BSC_ITEM_COVERAGE_OVERLAP, m_coveragePercent);
    SendAvailability(m_model != nullptr ? m_model->valid : 0, m_settings.controlMode);
}

void BSCTask::SendAvailability(std::uint8_t available, std::uint8_t state)
{
    if (available != m_lastAvailableSent) {
        m_lastAvailableSent = available;
        SendUIItem(BSC_ITEM_AVAILABLE, available);
    }
    const std::uint8_t shown = available ? state : 0;
    if (shown != m_lastStateSent) {
        m_lastStateSent = shown;
        SendUIItem(BSC_ITEM_SECTION_CONTROL_STATE, shown);
        SendStatusToMBC(shown);
    }
}

void BSCTask::SetSectionControlOn(std::uint8_t value)
{
    if (value != m_settings.controlMode) {
        if (value != 0 && !m_available) {
            value = 0;
        } else if (value != 0 && !m_settings.equipmentCapable) {
            const bool sprayer = m_model != nullptr && m_model->equipmentType == 3;
            SendUIItem(sprayer ? BSC_ITEM_CANNOT_SWITCH_ON_SPRAYER : BSC_ITEM_CANNOT_SWITCH_ON, std::uint8_t{1});
            value = 0;
        }
        m_settings.controlMode = value;
    }
    SendSectionControlState();
    SendAvailability(m_available, value);
}

void BSCTask::HandleUICommand(const IPCMessage& message)
{
    const std::uint32_t command = message.Word(BSC_UI_KIND_AT);
    struct Layout {
        std::uint32_t command;
        std::size_t size;
    };
    static constexpr Layout kLayouts[] = {
        {BSC_COMMAND_LOOK_AHEAD_TIMES, BSC_UI_COMMAND_LOOK_AHEAD_SIZE},
        {BSC_COMMAND_CLEAR_COVERAGE, BSC_UI_CLEAR_FIELD_AT + 16},
        {BSC_COMMAND_SECTION_CONTROL, BSC_UI_VALUE_AT + 1},
        {BSC_COMMAND_EXTERIOR_OVERLAP, BSC_UI_VALUE_AT + 1},
        {BSC_COMMAND_INTERIOR_OVERLAP, BSC_UI_VALUE_AT + 1},
        {BSC_COMMAND_COVERAGE_OVERLAP, BSC_UI_VALUE_AT + 1},
    };
    const auto layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                     [command](const Layout& l) { return l.command == command; });
    if (layout == std::end(kLayouts))
        return;
    if (message.Size() < layout->size) {
        DebugHistoryLog(BSC_DebugHistory(), "BSC: UI command %d too short - %u bytes, ignored.\n",
                        std::int32_t(command), std::uint32_t(message.Size()));
        return;
    }
    const std::uint8_t value = message.Bytes()[BSC_UI_VALUE_AT];
    switch (command) {
    case BSC_COMMAND_LOOK_AHEAD_TIMES:
        m_settings.lookAheadOnTime.SetValueWithUnitId(kLookAheadTag, "sec", Get<double>(message, BSC_UI_LOOK_AHEAD_ON_AT));
        m_settings.lookAheadOffTime.SetValueWithUnitId(kLookAheadTag, "sec",
                                                       Get<double>(message, BSC_UI_LOOK_AHEAD_OFF_AT));
        SendLookAheadTimes();
        SendLookAheadTimesToUI();
        break;
    case BSC_COMMAND_CLEAR_COVERAGE: {
        const std::uint32_t mode = message.Word(BSC_UI_CLEAR_MODE_AT);
        if (std::uint32_t(GetAppsDataState()) != kNoAppsData && m_bitMap != nullptr) {
            BDC_ERID given(message.Bytes() + BSC_UI_CLEAR_FIELD_AT);
            m_bitMap->DeleteBitMapFiles(mode, mode == BSC_CLEAR_GIVEN_FIELD ? given : m_currentFieldId);
        }
        m_state = BSC_STATE_START_FROM_BOUNDARIES;
        break;
    }
    case BSC_COMMAND_SECTION_CONTROL: SetSectionControlOn(value); break;
    case BSC_COMMAND_EXTERIOR_OVERLAP:
        m_exteriorPercent = value;
        SendUIItem(BSC_ITEM_EXTERIOR_OVERLAP, value);
        break;
    case BSC_COMMAND_INTERIOR_OVERLAP:
        m_interiorPercent = value;
        SendUIItem(BSC_ITEM_INTERIOR_OVERLAP, value);
        break;
    case BSC_COMMAND_COVERAGE_OVERLAP:
        m_coveragePercent = value;
        SendUIItem(BSC_ITEM_COVERAGE_OVERLAP, value);
        break;
    default: break;
    }
}

void BSCTask::SendDiagnostics()
{
    if (m_bitMap != nullptr) {
        m_diagnostics.coveredPercent = std::uint8_t(m_bitMap->GetCoveredPercent());
    } else {
        m_diagnostics.coveredPercent = 100;
        DebugHistoryLog(BSC_DebugHistory(), "BSC: BitMap pointer not initialized.\n");
    }
    if (m_boundaryInterface != nullptr) {
        m_diagnostics.boundaryCount = std::uint8_t(m_boundaryInterface->GetBoundaries().size());
    } else {
        m_diagnostics.boundaryCount = 0;
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Boundary Spatial Interface pointer not initialized.\n");
    }
    m_diagnostics.taskState = m_state;
    std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> message;
    if (BSCBuildDiagnosticsMessage(m_diagnostics, message) != SC_SUCCESS ||
        !SendToQueue(kUIQueue, message.data(), message.size(), false))
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Send diagnostics message failed.\n");
}

void BSCTask::RecordDecisionStatus(std::uint32_t slot, std::uint32_t position, std::uint8_t status)
{
    if (slot < BSC_IMPLEMENT_SLOTS && position < BSC_MAX_SECTIONS)
        m_diagnostics.status[slot][position] = status;
}

void BSCTask::ClearDiagnosticsRecord()
{
    m_diagnostics = BSCDiagnosticsRecord{};
    m_diagnostics.distance.SetValueWithUnitId(kDistanceTag, "ft", 0.0);
}
