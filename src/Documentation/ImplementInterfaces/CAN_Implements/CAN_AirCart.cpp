#include "CAN_Implements/CAN_AirCart.hpp"

#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type5_MaterialId_T.hpp"
#include "CAN_Messages/CAN_61Type6_MeterConfigExt_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "TimerService/TimerService.hpp"


namespace {

constexpr std::int32_t kCartMeterKind = 0;
constexpr std::int32_t kGranularRepresentation = 56;
constexpr const char* kCartUnit = "g1ha-1";
constexpr std::uint8_t kCartRateCode = 2;
constexpr std::uint8_t kLiquidCode = 3;
constexpr std::uint32_t kTimeTag = 15;
constexpr std::uint32_t kInlineOffsetTag = 23;
constexpr std::uint32_t kLateralOffsetTag = 24;
constexpr std::uint32_t kLateralLeft = 5028;
constexpr std::uint32_t kLateralCentre = 5029;
constexpr std::uint32_t kLateralRight = 5030;
constexpr std::uint32_t kInlineNone = 5026;

// Kinds and representations a meter configuration gives a cart meter.
struct CartMeterKind {
    std::int32_t kind;
    std::int32_t meter;
    std::int32_t control;
    std::int32_t target;
    std::int32_t metered;
};
constexpr CartMeterKind kLiquidCart = {2, 46, 46, 47, 44};
constexpr CartMeterKind kSeedCart = {1, 56, 56, 57, 54};

} // namespace

CAN_AirCart::CAN_AirCart() : RateTimerId(FDSRGetNextUniqueID())
{
    ControllerAddress = CAN_ADDRESS_AIR_CART;
    ImplementType = 7;
    SwathCapable = false;
    OnLatencyPeriods = 0;
    OffLatencyPeriods = 0;
}

CAN_AirCart::~CAN_AirCart()
{
    RateTimer.Stop();
}

void CAN_AirCart::OnTimer(std::uint32_t timerId)
{
    if (timerId == RateTimerId)
        SendNoPrescriptionRates();
    else if (timerId == ImplementId)
        // The master reports the lost controller; a model only starts over.
        RestartConfiguration();
}

void CAN_AirCart::RestartConfiguration()
{
    Reset();
    MeterCount = 0;
    ExpectReplies(0);
    RateTimer.Stop();
    ConfigStep = 0;
    RequestedStep = 0;
    ProcessCurrentState();
}

bool CAN_AirCart::SendCANMessage_Wrapper(CAN_MessageBase& message)
{
    message.SetDestinationAddress(ControllerAddress);
    const bool sent = SendCANMessage(message);
    if (!sent)
        DebugHistoryLog(ImplementInterfacesLog(), "CAN_AirCart::SendCANMessage_Wrapper() - ERROR sending message in state %d",
                        ConfigStep);
    return sent;
}

void CAN_AirCart::ExpectReplies(std::uint8_t count)
{
    ExpectedReplies = count;
    ReceivedReplies = 0;
}

void CAN_AirCart::CountReply()
{
    ++ReceivedReplies;
    if (ReceivedReplies == ExpectedReplies)
        CatchUp();
}

void CAN_AirCart::CatchUp()
{
    ConfigStep = RequestedStep;
    ProcessCurrentState();
}

void CAN_AirCart::CompleteConfiguration()
{
    ConfigurationComplete();
    RateTimer.SetOwnerQueue(ImplementModelGetTaskQueue());
    RateTimer.Start(TIMER_PERIODIC, RATE_PERIOD_MS, RateTimerId);
}

void CAN_AirCart::SendNoPrescriptionRates()
{
    if (ConfigDataObject == nullptr)
        return;
    std::vector<ImplementMeter*> unprescribed;
    {
        FDSRConfigDataObjectReader config(ConfigDataObject);
        const bool hasGroups = config.HasOperations();
        for (const auto& meter : MeterList) {
            std::int32_t op = 0;
            if (meter != nullptr && !(hasGroups && config.GetPrescriptionOperation(meter->MeterId, op)))
                unprescribed.push_back(meter.get());
        }
    }
    for (ImplementMeter* meter : unprescribed)
        SendPrescriptionRate(meter, NO_PRESCRIPTION_RATE);
}

CAN_Meter* CAN_AirCart::MeterByNumber(std::uint8_t number, const char* handler) const
{
    auto* meter = number != 0 ? dynamic_cast<CAN_Meter*>(FindMeterByNumber(number)) : nullptr;
    if (meter == nullptr)
        DebugHistoryLog(ImplementInterfacesLog(), "CAN_AirCart::%s received message for invalid meter", handler);
    return meter;
}

CAN_Meter* CAN_AirCart::AddCartMeter(std::int32_t number)
{
    return AddMeter(number, kCartMeterKind, BusType, kGranularRepresentation, kCartUnit, kCartRateCode);
}

void CAN_AirCart::HANDLER_CAN60Type1(const CAN_MessageBase& message)
{
    CAN_60_61_Implement::HANDLER_CAN60Type1(message);
    CAN_Meter* meter = MeterByPosition(message.GetByte(CAN_DATA_2), "HANDLER_CAN60Type1");
    if (meter != nullptr)
        // The cart follows a target it took from the display: it takes maps.
        meter->MapControl = message.GetByte(CAN_DATA_7) == CAN_ADDRESS_DISPLAY ? IMPLEMENT_MAP_CONTROL_ABLE
                                                                              : IMPLEMENT_MAP_CONTROL_NOT_ABLE;
}

void CAN_AirCart::HANDLER_CAN61Type1(const CAN_MessageBase& message)
{
    if (!Configured) {
        const bool switchable = (CAN_61Type1_MachineInfo_T(message).GetCapabilities() & 3) == 1;
        ImplementControlFrequency = switchable ? 5 : 1;
        SwathCapable = switchable;
    }
    CAN_60_61_Implement::HANDLER_CAN61Type1(message);
}

void CAN_AirCart::HANDLER_CAN61Type4(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type4_MeterConfig_T config(message);
    const std::uint8_t codes = message.GetByte(CAN_DATA_3);
    if ((codes >> 4) == 0 || (codes & 0x0F) == 0) {
        DebugHistoryLog(ImplementInterfacesLog(), "CAN_AirCart::HANDLER_CAN61Type4 received an invalid message");
        return;
    }
    CAN_Meter* meter = MeterByNumber(config.GetMeterNumber(), "HANDLER_CAN61Type4");
    if (meter == nullptr)
        return;
    meter->SetConfigurationCodes(config);
    const CartMeterKind& kind = meter->GetFirstCode() == kLiquidCode ? kLiquidCart : kSeedCart;
    meter->Kind = kind.kind;
    meter->Representation = kind.meter;
    meter->UnitDomainId = kCartUnit;
    meter->RateCode = kCartRateCode;
    const std::string display = GetUnitDomainId(kind.meter);
    const auto prepare = [&](ImplementElement* element, std::int32_t tag) {
        element->Value.SetValueWithUnitId(static_cast<std::uint32_t>(tag), kCartUnit, 0.0);
        element->Value.SetTargetUnitOfMeasureById(display);
    };
    prepare(meter->ControlElement ? meter->ControlElement.get() : meter->CreateControlElement(32000.0, 1.0),
            kind.control);
    prepare(meter->TargetElement ? meter->TargetElement.get() : meter->CreateTargetElement(32000.0, 1.0), kind.target);
    ImplementElement* metered =
        meter->MeteredElement ? meter->MeteredElement.get() : meter->CreateMeteredElement(32000.0, 1.0);
    prepare(metered, kind.metered);
    metered->TimeValue.SetValueWithUnitId(kTimeTag, "sec", 0.0);
    LaySectionsSideBySide(*meter);
    CountReply();
}

void CAN_AirCart::LaySectionsSideBySide(ImplementMeter& meter)
{
    const double width = Millimetres(ImplementWidth);
    double before = 0.0;
    for (const auto& section : meter.Sections) {
        const double own = Millimetres(section->Width);
        const double lateral = before + own / 2.0 - width / 2.0;
        before += own;
        section->Offsets.LateralOffset.SetValueWithUnitId(kLateralOffsetTag, "mm", lateral);
        section->Offsets.LateralOffsetType.SetValue(FDSR_DT_LATERAL_DIRECTION,
                                                    lateral < 0 ? kLateralLeft : lateral == 0 ? kLateralCentre : kLateralRight);
        section->Offsets.InlineOffset.SetValueWithUnitId(kInlineOffsetTag, "mm", 0.0);
        section->Offsets.InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, kInlineNone);
    }
}

void CAN_AirCart::HANDLER_CAN61Type5(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type5_MaterialId_T material(message);
    CAN_Meter* meter = MeterByNumber(material.GetMeterNumber(), "HANDLER_CAN61Type5");
    if (meter == nullptr)
        return;
    meter->LastValue = material.GetFirstMaterial();
    CountReply();
}

void CAN_AirCart::HANDLER_CAN61Type6(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type6_MeterConfigExt_T extension(message);
    const std::uint8_t control = extension.GetMapControlCapable();
    if (control != 1 && control != 2)
        return;
    CAN_Meter* meter = extension.GetMeterNumber() != 0
                           ? dynamic_cast<CAN_Meter*>(FindMeterByNumber(extension.GetMeterNumber()))
                           : nullptr;
    if (meter == nullptr || meter->Kind == kCartMeterKind) {
        DebugHistoryLog(ImplementInterfacesLog(), "CAN_AirCart::HANDLER_CAN61Type6 received message for invalid meter");
        return;
    }
    CountReply();
}

std::string CAN_AirCart::GetUnitDomainId(std::int32_t) const
{
    return UnitSystemName == "umsMetric" ? "kg1ha-1" : "lb1ac-1";
}
