/*
 * Converts prescribed rates into step indexes and the drive's state bytes into meter and section
 * state. The constructor fixes the rate range from the entered midpoint and step size, and both
 * directions rely on it: IndexOfRate when sending, RateOfIndex when receiving. Setup runs in
 * steps: parameters that pass lead to one meter with one section, and the first accepted state
 * byte then completes the configuration. RS232_NewLeader reuses all of this and replaces only the
 * parameter check and the choice of meter units.
 */
#include "RS232_Implements/RS232_Rawson.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RS232_Implements/RS232_DeviceMessages.hpp"

#include <cmath>

namespace {

constexpr std::uint32_t kAccuRate = 19;
constexpr std::uint32_t kAccuPlant = 20;
constexpr std::uint32_t kLiquid = 1;
constexpr std::uint32_t kGranular = 2;
constexpr std::uint32_t kBulkGranular = 3;

// The size of one step as a share of the midpoint rate. An unlisted code gives 0.0 and so a Step
// of 0, with which every index means the midpoint.
double StepFactor(std::uint32_t stepSize)
{
    switch (stepSize) {
    case 1:
        return 0.02;
    case 2:
        return 0.04;
    case 3:
        // Fifteen of these steps take off 0.999999 of the midpoint, so the lowest rate stays just
        // above zero: a midpoint of 150 gives steps of 9.99999 and a minimum of 0.00015.
        return 0.0666666;
    default:
        return 0.0;
    }
}

} // namespace

RS232_Rawson::RS232_Rawson(const FDSRControllerParameters& configuration) : RS232_Implement(configuration)
{
    BaseRate = configuration.Midpoint.IsValid() ? configuration.Midpoint.GetSourceValue() : 0.0;
    Step = BaseRate * StepFactor(configuration.StepSize);
    // With 32 indexes the range cannot be symmetrical. A midpoint of 100 with step size 2 gives
    // steps of 4 and a range from 40 to 164.
    MinimumRate = BaseRate - 15.0 * Step;
    if (MinimumRate < 0.0)
        MinimumRate = 0.0;
    MaximumRate = BaseRate + 16.0 * Step;
}

double RS232_Rawson::RateOfIndex(std::uint8_t index) const
{
    // The eight-bit difference is read back as signed, so indexes above 16 count downwards: index
    // 20 gives 252, read as -4, which is four steps below the midpoint.
    const auto stepsAbove = static_cast<std::int8_t>(static_cast<std::uint8_t>(MIDPOINT_INDEX - index));
    return BaseRate + stepsAbove * Step;
}

std::uint8_t RS232_Rawson::IndexOfRate(double rate)
{
    if (MinimumRate <= rate && rate <= MaximumRate) {
        ClearImplementStatus(RS232_STATUS_RATE_OUT_OF_RANGE, 0);
        // Truncation goes toward the midpoint, so the nearest step is this one or the next one
        // outward. With midpoint 100 and steps of 2, a rate of 105 gives 2.5, cut to 2, and so
        // index 14, which means 104.
        const double steps = Step > 0.0 ? std::trunc((rate - BaseRate) / Step) : 0.0;
        auto index = static_cast<std::uint8_t>(MIDPOINT_INDEX - static_cast<int>(steps));
        const double nearest = RateOfIndex(index);
        if (std::fabs(nearest - rate) > 0.1) {
            // Indexes run against the rates, so a step that lies too high is corrected by a larger
            // index.
            const auto neighbour = static_cast<std::uint8_t>(nearest > rate ? index + 1 : index - 1);
            // A tie goes outward: for 105, index 13 means 106 and is as close as 104, so 13 is
            // returned.
            if (std::fabs(RateOfIndex(neighbour) - rate) <= std::fabs(nearest - rate))
                index = neighbour;
        }
        return index;
    }
    SetImplementStatus(RS232_STATUS_RATE_OUT_OF_RANGE);
    // From here only the limit that was passed counts, not by how much. With steps of 2 the upper
    // limit lies 32 above the midpoint, which is 16 steps and index 0; the lower lies 30 below,
    // which is index 31.
    const double beyond = rate > MaximumRate ? MaximumRate - BaseRate : MinimumRate - BaseRate;
    if (!(Step > 0.0))
        return MIDPOINT_INDEX;
    const double steps = beyond < 0.0 ? std::floor(beyond / Step) : std::ceil(beyond / Step);
    return static_cast<std::uint8_t>(MIDPOINT_INDEX - static_cast<int>(steps));
}

void RS232_Rawson::SendPrescriptionRate(ImplementMeter* meter, double rate)
{
    // MapControl follows the drive's own reports in OnPortData, so a drive that last reported its
    // rate as not valid is sent nothing.
    if (meter == nullptr || meter->MapControl != IMPLEMENT_MAP_CONTROL_ABLE)
        return;
    RS232_RawsonMessage_T message;
    message.ComposeRateIndex(static_cast<std::uint8_t>(RS232ControllerConfig.Channel), IndexOfRate(rate));
    SendMessage(message);
}

void RS232_Rawson::OnPortData(const RS232_MessageBase& message)
{
    for (std::uint16_t i = 0; i < message.GetLength(); ++i) {
        RS232_RawsonMessage_T state(message.GetData()[i]);
        // Bytes that do not parse or that belong to another channel are skipped here, before they
        // can clear the lost-communication status or advance the setup.
        if (!state.Parse() || state.GetChannel() != RS232ControllerConfig.Channel)
            continue;
        ClearImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST, 0);
        ImplementMeter* meter = FindMeterByNumber(0);
        if (meter == nullptr)
            continue;
        meter->MapControl = state.IsRateValid() ? IMPLEMENT_MAP_CONTROL_ABLE : IMPLEMENT_MAP_CONTROL_NOT_ABLE;
        SetElementValue(meter->TargetElement.get(), RateOfIndex(state.GetRateIndex()));
        // The drive reports a single on/off state, which fits only the one section CreateMeters
        // adds. Map control and target are already updated at this point, but the configuration is
        // not completed.
        if (meter->Sections.size() != 1) {
            DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HandleRS232Message() - step drive meter with %u sections",
                            static_cast<std::uint32_t>(meter->Sections.size()));
            continue;
        }
        SetSectionState(*meter->Sections.front(), !state.IsDriveOff());
        // This comes before ProcessCurrentState, which leaves step 1 only once Configured is set.
        if (!Configured)
            ConfigurationComplete();
        ProcessCurrentState();
    }
}

bool RS232_Rawson::CheckUnitsAndStep(bool passes)
{
    // The units are checked before passes is looked at, so their status is reported even when an
    // earlier check failed. The step size is not tested here; the callers do that.
    const bool english = Require(IsEnglish(), RS232_STATUS_ENGLISH_REQUIRED);
    return passes && english;
}

bool RS232_Rawson::CheckConfiguration()
{
    const FDSRControllerParameters& p = RS232ControllerConfig;
    const std::int32_t category = FDSRGetOperationCategory(p.OperationType);
    const bool knownModel = p.ControllerModelType == kAccuRate || p.ControllerModelType == kAccuPlant;
    bool category_ok = true;
    bool parameters = knownModel && p.StepSize <= 3;
    // The operation is judged only for the two known models; an unknown one is reported as
    // parameters that do not match.
    if (knownModel) {
        category_ok = category == FDSR_OP_CATEGORY_SEEDING || category == FDSR_OP_CATEGORY_PRODUCT_APPLICATION;
        if (category == FDSR_OP_CATEGORY_PRODUCT_APPLICATION) {
            // The meter's units cover liquid and granular products only.
            const bool material = p.ControllerModelType == kAccuPlant ? p.MaterialType == kGranular
                                                                      : p.MaterialType == kLiquid || p.MaterialType == kGranular;
            parameters = parameters && p.Channel == 2 && material;
        }
    }
    // Each result is stored before they are combined, since joining the calls with && could skip
    // the second one and its status.
    const bool operation = Require(category_ok, RS232_STATUS_OPERATION_NOT_SUPPORTED);
    const bool matching = Require(parameters, RS232_STATUS_PARAMETERS_NOT_MATCHING);
    return CheckUnitsAndStep(operation && matching);
}

bool RS232_Rawson::ChooseMeter(MeterUnits& units) const
{
    switch (FDSRGetOperationCategory(RS232ControllerConfig.OperationType)) {
    case FDSR_OP_CATEGORY_SEEDING:
        units = {RS232_METER_KIND_SEEDING, "seeds1ac-1", 60, 61, 32000.0, 1.0};
        return true;
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
        if (RS232ControllerConfig.MaterialType == kLiquid)
            units = {RS232_METER_KIND_PRODUCT_APPLICATION, "gal1ac-1", 50, 51, 320.0, 0.01};
        else if (RS232ControllerConfig.MaterialType == kGranular)
            units = {RS232_METER_KIND_PRODUCT_APPLICATION, "lb1ac-1", 46, 47, 320.0, 0.01};
        else
            return false;
        return true;
    default:
        return false;
    }
}

bool RS232_Rawson::CreateMeters()
{
    MeterUnits units{};
    if (!ChooseMeter(units))
        return false;
    // The target tag serves twice, for the meter itself and for its target element.
    ImplementMeter* meter = AddSerialMeter(static_cast<std::int32_t>(units.targetTag), units.unit);
    if (meter == nullptr)
        return false;
    PrepareElement(meter->CreateControlElement(units.maximum, units.resolution), units.controlTag, units.unit);
    ImplementElement* target =
        PrepareElement(meter->CreateTargetElement(units.maximum, units.resolution), units.targetTag, units.unit);
    if (target != nullptr)
        target->TimeValue.SetValueWithUnitId(FDSR_REP_TIME_VALUE, "sec", 0.0);
    // The drive does not know its width: the operator's is the width.
    double width = 0.0;
    if (RS232ControllerConfig.ImplementWidth.GetValueInUnit(&width, "in") != SC_SUCCESS)
        width = 0.0;
    ImplementSection* section = meter->AddSection();
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "in", width);
    if (section != nullptr) {
        section->Width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "in", width);
        section->Offsets.LateralOffset.SetValueWithUnitId(FDSR_REP_LATERAL_OFFSET, "in", 0.0);
        section->Offsets.LateralOffsetType.SetValue(FDSR_DT_LATERAL_DIRECTION, FDSR_MEMBER_LATERAL_DEFAULT);
        section->Offsets.InlineOffset.SetValueWithUnitId(FDSR_REP_INLINE_OFFSET, "in", 0.0);
        section->Offsets.InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, FDSR_MEMBER_INLINE_DEFAULT);
    }
    return true;
}

void RS232_Rawson::RestartConfiguration()
{
    // The base class puts the steps back to 0, so the call that follows checks the parameters and
    // builds the meter without waiting for the drive.
    RS232_Implement::RestartConfiguration();
    ProcessCurrentState();
}

void RS232_Rawson::OnProcessCurrentState()
{
    switch (ConfigStep) {
    case 0:
        if (CheckConfiguration()) {
            CreateMeters();
            // Both steps move together, because a differing RequestedStep holds the state machine
            // up.
            ConfigStep = RequestedStep = 1;
            break;
        }
        // With parameters that fail, the step stays 0 while Configured is false, and the check is
        // repeated at the next call.
        [[fallthrough]];
    case 1:
        if (Configured)
            ConfigStep = RequestedStep = 2;
        break;
    case 2:
        break;
    default:
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ProcessCurrentState() - step drive in step %u",
                        static_cast<std::uint32_t>(ConfigStep));
        break;
    }
}

bool RS232_NewLeader::CheckConfiguration()
{
    // The model code plays no part here, unlike in the base check.
    const FDSRControllerParameters& p = RS232ControllerConfig;
    const bool matching = Require(p.StepSize == 3 && p.Channel == 1 &&
                                      (p.MaterialType == kGranular || p.MaterialType == kBulkGranular),
                                  RS232_STATUS_PARAMETERS_NOT_MATCHING);
    const bool operation = Require(FDSRGetOperationCategory(p.OperationType) == FDSR_OP_CATEGORY_PRODUCT_APPLICATION,
                                   RS232_STATUS_OPERATION_NOT_SUPPORTED);
    return CheckUnitsAndStep(matching && operation);
}

bool RS232_NewLeader::ChooseMeter(MeterUnits& units) const
{
    if (FDSRGetOperationCategory(RS232ControllerConfig.OperationType) != FDSR_OP_CATEGORY_PRODUCT_APPLICATION)
        return false;
    // Both materials share tags, maximum and resolution; only the unit differs, pounds for
    // granular and tons for bulk granular.
    if (RS232ControllerConfig.MaterialType == kGranular)
        units = {RS232_METER_KIND_PRODUCT_APPLICATION, "lb1ac-1", 46, 47, 320.0, 0.01};
    else if (RS232ControllerConfig.MaterialType == kBulkGranular)
        units = {RS232_METER_KIND_PRODUCT_APPLICATION, "ton1ac-1", 46, 47, 320.0, 0.01};
    else
        return false;
    return true;
}
