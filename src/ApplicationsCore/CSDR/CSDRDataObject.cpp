#include "CSDR/CSDRDataObject.hpp"

#include <cstring>

#include "CSDR/CSDRValues.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

constexpr std::uint32_t kUpdateMessageLength = IPC_UPDATE_MESSAGE_BUFFER_SIZE;

} // namespace

CSDRDataObject::CSDRDataObject() : IPCCommonDataObject(nullptr) { CSDRDataObject::PrepareUpdateMessage(); }

CSDRDataObject::CSDRDataObject(IPCDataObjectManager* owner) : IPCCommonDataObject(owner)
{
    CSDRDataObject::PrepareUpdateMessage();
}

CSDRDataObject::CSDRDataObject(const std::uint8_t* updateMessage) : IPCCommonDataObject(nullptr)
{
    CSDRDataObject::PrepareUpdateMessage();
    if (updateMessage == nullptr)
        return;
    IPCDataObject* object = nullptr;
    std::memcpy(&object, updateMessage + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof(object));
    CopyFrom(dynamic_cast<const CSDRDataObject*>(object));
}

CSDRDataObject::CSDRDataObject(const CSDRDataObject& other) : IPCCommonDataObject(nullptr)
{
    CSDRDataObject::PrepareUpdateMessage();
    CopyFrom(&other);
}

CSDRDataObject::~CSDRDataObject() = default;

void CSDRDataObject::PrepareUpdateMessage()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    WriteUpdateWord(offsetof(IPCMessageHeader, MessageLength), kUpdateMessageLength);
    WriteUpdateAddress(this);
    m_reasonForPublish = 0;
    m_resources = Resources();
    m_conditions.SetDefaults();
    ResetEquipment();
    m_changeInResources = 0;
    m_changeInConditions = 0;
    m_changeInEquipment = 0;
}

void CSDRDataObject::ResetEquipment()
{
    Equipment& e = m_equipment;
    e.SetMachineTypeERID(BDC_ERID());
    e.SetMachineModelERID(BDC_ERID());
    e.SetMachineNameERID(BDC_ERID());
    e.SetConnectionType(CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE));
    e.SetNonSteeringAxleLocation(CSDRMakeDefined(CSDR_DT_NON_STEERING_AXLE));
    e.SetIsHarvestingMachine(0);

    // The receiver's vertical offset is never published and stays as it is.
    MachineOffsetSettings machine = e.GetMachineOffsetSettings();
    machine.receiverLateralOffset = CSDRMakeNumber(142, "in", 0.0);
    machine.receiverLateralOffsetSide = CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO);
    machine.receiverInlineOffset = CSDRMakeNumber(166, "in", 0.0);
    machine.receiverInlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO);
    machine.connectionInlineOffset = CSDRMakeNumber(167, "in", 0.0);
    machine.connectionInlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO);
    e.SetMachineOffsetSettings(machine);

    // Only the first implement is filled by the task; the others are cleared
    // down to their identity.
    Implement& first = *e.GetImplement(1);
    first.SetImplementTypeERID(BDC_ERID());
    first.SetImplementModelERID(BDC_ERID());
    first.SetImplementNameERID(BDC_ERID());
    ImplementOffsetSettings offsets = first.GetImplementOffsetSettings();
    offsets.controlPointLateralOffset = CSDRMakeNumber(168, "in", 0.0);
    offsets.controlPointLateralOffsetSide = CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO);
    offsets.controlPointInlineOffset = CSDRMakeNumber(169, "ft", 0.0);
    offsets.controlPointInlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO);
    offsets.frontOffset = CSDRMakeNumber(165, "ft", 0.0);
    offsets.frontOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO);
    offsets.implementLength = CSDRMakeNumber(164, "ft", 0.0);
    first.SetImplementOffsetSettings(offsets);
    ImplementReceiverPointSettings receiver = first.GetImplementReceiverPointSettings();
    receiver.lateralOffset = CSDRMakeNumber(168, "in", 0.0);
    receiver.lateralOffsetSide = CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO);
    receiver.inlineOffset = CSDRMakeNumber(173, "ft", 0.0);
    receiver.inlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO);
    first.SetImplementReceiverPointSettings(receiver);
    first.SetTotalInlineOffset(CSDRMakeNumber(23, "in", 0.0));
    first.SetTotalInlineOffsetType(CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO));
    first.SetTotalLateralOffset(CSDRMakeNumber(24, "in", 0.0));
    first.SetTotalLateralOffsetType(CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO));
    ImplementWidthSettings widths = first.GetImplementWidthSettings();
    widths.implementWidth = CSDRMakeNumber(20, "ft", 30.0);
    widths.trackSpacing = CSDRMakeNumber(21, "ft", 30.0);
    widths.physicalImplementWidth = CSDRMakeNumber(163, "ft", 30.0);
    first.SetImplementWidthSettings(widths);

    for (std::uint32_t n = 2; n <= CSDR_IMPLEMENT_COUNT; ++n) {
        Implement& other = *e.GetImplement(n);
        other.SetImplementTypeERID(BDC_ERID());
        other.SetImplementModelERID(BDC_ERID());
        other.SetImplementNameERID(BDC_ERID());
    }
}

void CSDRDataObject::CopyFrom(const CSDRDataObject* other)
{
    if (other == nullptr || other == this)
        return;
    m_resources = other->m_resources;
    m_conditions = other->m_conditions;

    const Equipment& from = other->m_equipment;
    Equipment& to = m_equipment;
    to.SetMachineTypeERID(from.GetMachineTypeERID());
    to.SetMachineTypeRefID(from.GetMachineTypeRefID());
    to.SetMachineModelERID(from.GetMachineModelERID());
    to.SetMachineNameERID(from.GetMachineNameERID());
    to.SetConnectionType(from.GetConnectionType());
    to.SetNonSteeringAxleLocation(from.GetNonSteeringAxleLocation());
    to.SetIsHarvestingMachine(from.GetIsHarvestingMachine());
    to.SetMachineOffsetSettings(from.GetMachineOffsetSettings());

    const Implement& source = *from.GetImplement(1);
    Implement& first = *to.GetImplement(1);
    first.SetImplementTypeERID(source.GetImplementTypeERID());
    first.SetImplementTypeRefID(source.GetImplementTypeRefID());
    first.SetImplementModelERID(source.GetImplementModelERID());
    first.SetImplementNameERID(source.GetImplementNameERID());
    first.SetImplementWidthSettings(source.GetImplementWidthSettings());
    first.SetImplementOffsetSettings(source.GetImplementOffsetSettings());
    first.SetImplementReceiverPointSettings(source.GetImplementReceiverPointSettings());
    first.SetTotalInlineOffset(source.GetTotalInlineOffset());
    first.SetTotalInlineOffsetType(source.GetTotalInlineOffsetType());
    first.SetTotalLateralOffset(source.GetTotalLateralOffset());
    first.SetTotalLateralOffsetType(source.GetTotalLateralOffsetType());

    for (std::uint32_t n = 2; n <= CSDR_IMPLEMENT_COUNT; ++n) {
        Implement& target = *to.GetImplement(n);
        const Implement& implement = *from.GetImplement(n);
        target.SetImplementTypeERID(implement.GetImplementTypeERID());
        target.SetImplementModelERID(implement.GetImplementModelERID());
        target.SetImplementNameERID(implement.GetImplementNameERID());
    }
}

void CSDRDataObject::ResetAndCopyFrom(const CSDRDataObject* other)
{
    PrepareUpdateMessage();
    CopyFrom(other);
}
