/*
 * Carries the traffic and the step sequence that the serial implements share. Outgoing bytes and
 * port settings become messages for the serial-port control queue; incoming data passes the port
 * check in HandleRS232Message on its way to a family's OnPortData. Configuration runs on two
 * counters: a step raises RequestedStep when it needs something from the device, the answer raises
 * ConfigStep, and ProcessCurrentState acts only while they are equal. The helpers at the end fill
 * meter 0, which must exist before a width is applied; its section comes with the first width.
 */
#include "RS232_Implements/RS232_Implement.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\RS232_Implements\\RS232_Implement";

constexpr IPCId_T kSerialControlQueueId = 0x04010010;       // "AcRS232ControlQ"

constexpr std::uint32_t kEightDataBits = 3;

// The serial-port control task owns the ports; a full or missing queue is a
// refused send, never a wait on the implement interfaces task.
bool SendToSerialControl(const void* message, std::uint32_t length)
{
    // The queue is looked up by name on each send, so one that is created after the implement is
    // still found.
    const std::uint32_t queue = MsgQFindByName(IPCGetObjectName(kSerialControlQueueId));
    return queue != MSGQ_NULL_ID && MsgQSend(queue, message, length, 0) == 0;
}

} // namespace

RS232_Implement::RS232_Implement(const FDSRControllerParameters& configuration)
    : RS232ControllerConfig(configuration)
{
    const auto port = static_cast<std::int32_t>(RS232ControllerConfig.ComPort);
    if (port != FDSR::FDSR_BUS_TYPE_COM_PORT_1 && port != FDSR::FDSR_BUS_TYPE_COM_PORT_2)
        AssertionFailed("(RS232ControllerConfig.Comport == FDSR::FDSR_BUS_TYPE_COM_PORT_1) || "
                        "(RS232ControllerConfig.Comport == FDSR::FDSR_BUS_TYPE_COM_PORT_2)",
                        kSource, __LINE__);
    // AddSerialMeter passes BusType on to the meter, so it has to hold the port before a family
    // creates one. The settings derived below are not sent here; that happens in Reset.
    BusType = port;
    ImplementType = static_cast<std::int32_t>(RS232ControllerConfig.ControllerType);
    PortSettings = PortSettingsFor(RS232ControllerConfig.ControllerType, RS232ControllerConfig.ComPort);
}

// Builds the settings from the type alone. Amatron (24) gets 19200 baud and no delay; Raven (18)
// gets 9600 baud and a transmit delay of 48; Dickey John (20) gets 9600 baud and no delay.
RS232PortSettings RS232_Implement::PortSettingsFor(std::uint32_t controllerType, std::uint32_t port)
{
    RS232PortSettings settings{};
    settings.PortNumber = port;
    settings.BaudRate = controllerType == RS232_CONTROLLER_AMATRON ? 19200 : 9600;
    settings.DataBits = kEightDataBits;
    settings.Parity = 0;
    settings.StopBits = 0;
    settings.FlowControl = 0;
    // These devices miss characters sent back to back.
    const bool paced = controllerType == RS232_CONTROLLER_RAVEN ||
                       controllerType == RS232_CONTROLLER_QUENBY_ZUZ ||
                       controllerType == RS232_CONTROLLER_GREENSEEKER;
    settings.TransmitDelay = paced ? 48 : 0;
    return settings;
}

void RS232_Implement::Reset()
{
    ImplementBase::Reset();
    ReceiveBuffer.Clear();
    // A refused send is logged and does not stop the restart.
    if (!SendPortConfiguration())
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - Reset() - port settings of COM%u not sent",
                        RS232ControllerConfig.ComPort);
}

void RS232_Implement::RestartConfiguration()
{
    // Leaves both counters equal, so the next ProcessCurrentState runs step 0. That call is left
    // to the derived class, which must first clear its own receive state.
    Reset();
    ConfigStep = 0;
    RequestedStep = 0;
}

void RS232_Implement::ProcessCurrentState()
{
    // While an answer is outstanding RequestedStep is ahead of ConfigStep. Returning here also
    // leaves the watchdog untouched, so unrelated calls cannot prolong the wait for a silent
    // device.
    if (RequestedStep != ConfigStep)
        return;
    StopTimer();
    OnProcessCurrentState();
    StartTimer(WATCHDOG_MS);
}

void RS232_Implement::HandleRS232Message(RS232_MessageBase* message)
{
    if (message != nullptr && message->GetPort() == RS232ControllerConfig.ComPort)
        OnPortData(*message);
}

void RS232_Implement::OnPortData(const RS232_MessageBase&)
{
}

bool RS232_Implement::SendPortConfiguration()
{
    RS232PortSettingsMessage message = IPCMakeMessage<RS232PortSettingsMessage>(MT_RS232_PORT_SETTINGS);
    message.Header.TimeStamp = TimerServiceGetTimestamp();
    // The control task serves a port only to the queue it lent the port to:
    // the task's own queue, not its name's IPC id.
    message.Header.SenderQueueId = ImplementModelGetTaskQueue();
    // Field by field: the block's padding is part of the message and stays 0.
    message.PortSettings.PortNumber = PortSettings.PortNumber;
    message.PortSettings.BaudRate = PortSettings.BaudRate;
    message.PortSettings.DataBits = PortSettings.DataBits;
    message.PortSettings.Parity = PortSettings.Parity;
    message.PortSettings.StopBits = PortSettings.StopBits;
    message.PortSettings.FlowControl = PortSettings.FlowControl;
    message.PortSettings.TransmitDelay = PortSettings.TransmitDelay;
    return SendToSerialControl(&message, sizeof(message));
}

bool RS232_Implement::SendMessage(const RS232_MessageBase& message)
{
    return SendBytes(message.GetData(), message.GetLength());
}

bool RS232_Implement::SendBytes(const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return false;
    std::size_t offset = 0;
    while (offset < length) {
        // A block of 600 bytes goes out as pieces of 256, 256 and 88. If a later piece is refused,
        // the earlier ones have already been queued.
        const std::size_t piece = std::min<std::size_t>(MAX_SIZE_OF_RS232PORT_BUFFER, length - offset);
        RS232DataMessage message = IPCMakeMessage<RS232DataMessage>(MT_RS232_DATA);
        message.Header.TimeStamp = TimerServiceGetTimestamp();
        // The control task serves a port only to the queue it lent the port to:
    // the task's own queue, not its name's IPC id.
    message.Header.SenderQueueId = ImplementModelGetTaskQueue();
        message.PortNumber = RS232ControllerConfig.ComPort;
        message.ByteCount = static_cast<std::uint16_t>(piece);
        std::memcpy(message.Data, bytes + offset, piece);
        if (!SendToSerialControl(&message, sizeof(message)))
            return false;
        offset += piece;
    }
    return true;
}

bool RS232_Implement::AppendToReceiveBuffer(std::uint8_t byte)
{
    // On overflow both the collected bytes and the new one are lost, so the caller has to look for
    // the start of the next message.
    if (ReceiveBuffer.Append(byte))
        return true;
    ReceiveBuffer.Clear();
    return false;
}

ImplementMeter* RS232_Implement::AddSerialMeter(std::int32_t representation, const std::string& unitDomainId)
{
    std::int32_t kind;
    // The meter kind follows from the operation category; for other categories no meter is added
    // and callers get null.
    switch (FDSRGetOperationCategory(RS232ControllerConfig.OperationType)) {
    case FDSR_OP_CATEGORY_SEEDING:
        kind = RS232_METER_KIND_SEEDING;
        break;
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
        kind = RS232_METER_KIND_PRODUCT_APPLICATION;
        break;
    default:
        return nullptr;
    }
    return AddMeter(0, kind, BusType, representation, unitDomainId);
}

void RS232_Implement::ApplyReportedWidth(double width, const std::string& unitId)
{
    ImplementMeter* meter = FindMeterByNumber(0);
    // Written as a negated comparison so that a NaN width is rejected along with zero and negative
    // ones.
    if (!(width > 0.0) || meter == nullptr)
        return;
    if (meter->Sections.empty()) {
        ImplementSection* section = meter->AddSection();
        if (section == nullptr)
            return;
        ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, unitId, width);
        section->Width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, unitId, width);
        section->Offsets.LateralOffset.SetValueWithUnitId(FDSR_REP_LATERAL_OFFSET, unitId, 0.0);
        section->Offsets.LateralOffsetType.SetValue(FDSR_DT_LATERAL_DIRECTION, FDSR_MEMBER_LATERAL_DEFAULT);
        section->Offsets.InlineOffset.SetValueWithUnitId(FDSR_REP_INLINE_OFFSET, unitId, 0.0);
        section->Offsets.InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, FDSR_MEMBER_INLINE_DEFAULT);
        // Comes last, after the section has its width and offsets, so the configuration is not
        // declared complete with a half-filled section.
        ConfigurationComplete();
        return;
    }
    double current = 0.0;
    // Compares in the reported unit. After 360 in, a report of 180 in is ignored and 400 in
    // replaces it. If the current width cannot be read in that unit, the new one is taken.
    if (ImplementWidth.GetValueInUnit(&current, unitId) == SC_SUCCESS && !(width > current))
        return;
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, unitId, width);
    meter->Sections.front()->Width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, unitId, width);
    SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH);
}

void RS232_Implement::SetSectionState(ImplementSection& section, bool on)
{
    section.State.SetValue(FDSR_DT_WORK_STATE, on ? FDSR_MEMBER_WORKING : FDSR_MEMBER_NOT_WORKING);
}

bool RS232_Implement::Require(bool condition, std::uint32_t flag)
{
    if (condition)
        ClearImplementStatus(flag, 0);
    else
        SetImplementStatus(flag);
    return condition;
}

ImplementElement* RS232_Implement::PrepareElement(ImplementElement* element, std::uint32_t representation,
                                                  const std::string& unitId)
{
    // Gives the element a representation and unit, which SetElementValue later relies on. Null
    // passes through, so a create call can be wrapped directly.
    if (element != nullptr)
        element->Value.SetValueWithUnitId(representation, unitId, 0.0);
    return element;
}

void RS232_Implement::SetElementValue(ImplementElement* element, double value)
{
    if (element == nullptr || !element->Value.IsValid())
        return;
    // The element's number is both the pattern for the unit and the target of the write, so the
    // pattern is copied first.
    const VariableNumber unitOf = element->Value;
    element->Value.SetValueLike(value, unitOf);
}

bool RS232_Implement::IsEnglish() const
{
    return UnitSystemName == "umsEnglish";
}
