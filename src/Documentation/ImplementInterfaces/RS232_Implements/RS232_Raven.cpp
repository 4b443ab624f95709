/*
 * Talks to rate consoles in text sentences that run from '$' to a carriage return, and to a crop
 * sensor that sends rate commands in the same form. Port bytes collect into one sentence, which is
 * split into SentenceFields and handed on by type, so the field accessors speak for the last
 * sentence split. AR sentences repeat the data request until C1 has built the sections and C3 has
 * settled the rate scale. Field positions and bit layouts are members, so a derived console reuses
 * the handlers. The sensor class passes received rates to map-based control and reports the
 * measured rate on a timer.
 */
#include "RS232_Implements/RS232_Raven.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRMeter.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "MapBasedControl/MBCExternalRate.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint8_t kCarriageReturn = 13;

constexpr std::uint32_t kTimeValueTag = FDSR_REP_TIME_VALUE;
constexpr std::uint32_t kLiquidControlTag = 50;
constexpr std::uint32_t kLiquidTargetTag = 51;
constexpr std::uint32_t kLiquidMeasuredTag = 49;
constexpr std::uint32_t kGranularControlTag = 46;
constexpr std::uint32_t kGranularTargetTag = 47;
constexpr std::uint32_t kGranularMeasuredTag = 45;
constexpr std::uint32_t kLiquidMaterial = 1;
constexpr std::uint32_t kGranularMaterial = 2;
constexpr std::uint32_t kSidekickModel = 18;
constexpr std::uint32_t kQuenbyModel = 37;

// The meter's map control while product 1 is on: only then does a
// prescription reach the console.
constexpr std::int32_t kProductOneControl = 2;
constexpr std::int32_t kOtherProductControl = 1;

constexpr std::uint32_t kLateralLeft = 5028;
constexpr std::uint32_t kLateralCentre = 5029;
constexpr std::uint32_t kLateralRight = 5030;

constexpr std::uint32_t kEquipmentImplementType = 3;

struct ConsoleModel {
    std::uint32_t model;
    std::uint8_t maxSections;
    const char* headers[3];
};

// Null entries fill unused header slots and are skipped in the comparison. A model that is not in
// the table gets a section maximum of 0 and no matching header.
constexpr ConsoleModel kConsoleModels[] = {
    {14, 3, {"$R123", "$R035", nullptr}},
    {15, 7, {"$R124", nullptr, nullptr}},
    {16, 7, {"$R124", "$R036", "$R158"}},
    {17, 7, {"$R126", "$R040", nullptr}},
    {18, 7, {"$R122", nullptr, nullptr}},
};

const ConsoleModel* FindConsoleModel(std::uint32_t model)
{
    for (const ConsoleModel& m : kConsoleModels)
        if (m.model == model)
            return &m;
    return nullptr;
}

// Five characters cover "$R" and three digits: a field that goes on after them still matches, a
// shorter one does not.
bool SameHeader(const char* header, const char* known)
{
    return std::strncmp(header, known, 5) == 0;
}

// What CreateMeters picks for a product: the rate unit in either unit system and the tags of the
// control, target and measured elements.
struct RateUnits {
    const char* english;
    const char* metric;
    std::uint32_t control;
    std::uint32_t target;
    std::uint32_t measured;
};

// The layout of the maker's controller: per mode, the width field of each
// section (from field 5), whether it takes half of it, and its state bit.
struct QuenbySection {
    std::uint8_t widthField;
    bool half;
    std::uint8_t stateMask;
};
// In the five-section layout, sections 1 and 3 (counted from 0) share width field 1: a value of
// 200 gives each of them 100, while their state bits 0x02 and 0x10 stay separate.
struct QuenbyLayout {
    std::uint8_t sections;
    QuenbySection section[5];
};
constexpr QuenbyLayout kQuenbyLayouts[] = {
    {5, {{0, false, 0x01}, {1, true, 0x02}, {2, false, 0x04}, {1, true, 0x10}, {3, false, 0x08}}},
    {4, {{0, false, 0x01}, {1, false, 0x02}, {2, false, 0x04}, {3, false, 0x08}, {}}},
    {3, {{0, false, 0x01}, {3, false, 0x08}, {2, false, 0x04}, {}, {}}},
};

} // namespace

// A missing field and text that is no number both give 0.0; anything after a leading number is
// ignored.
double RS232_FieldNumber(const char* field)
{
    return field != nullptr ? std::strtod(field, nullptr) : 0.0;
}

// Reads whole numbers only, so "12.7" gives 12. A missing field gives 0, which the width scan in
// HandleSentenceC1 takes as the end of the sections.
long RS232_FieldInteger(const char* field)
{
    return field != nullptr ? std::strtol(field, nullptr, 10) : 0;
}

RS232_Raven::RS232_Raven(const FDSRControllerParameters& configuration) : RS232_Implement(configuration)
{
    // Derived classes run this constructor too, with models outside the table such as 37, so the
    // check is limited to the plain Raven controller type.
    if (configuration.ControllerType == RS232_CONTROLLER_RAVEN && FindConsoleModel(configuration.ControllerModelType) == nullptr)
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - RS232_Raven() - unknown console model %u: no sentence header is accepted",
                        configuration.ControllerModelType);
}

const char* RS232_Raven::LengthUnit() const
{
    return IsEnglish() ? "in" : "cm";
}

void RS232_Raven::RestartConfiguration()
{
    // A half-collected sentence is dropped, so reception waits for the next '$'. The calibration
    // reset is virtual, which lets a derived console choose the state it restarts in.
    RS232_Implement::RestartConfiguration();
    ReceiveState = 0;
    ResetRateCalibration();
    ProcessCurrentState();
}

void RS232_Raven::ResetRateCalibration()
{
    // The first calibration step relies on a scale of 1 here, because it has to put an unscaled 1
    // on the wire.
    RateScale = 1;
    RateScaleCalibrated = false;
    StoredRate = 0.0;
    CalibrationStage = 0;
}

void RS232_Raven::OnProcessCurrentState()
{
    // A failed check leaves the step at 0, so the next pass checks again. Step 1 has nothing to
    // do: the configuration is completed by the first C1 sentence, not by this state machine.
    switch (ConfigStep) {
    case 0:
        if (CheckConfiguration()) {
            CreateMeters();
            ConfigStep = 1;
            RequestedStep = 1;
        }
        break;
    case 1:
        break;
    default:
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ProcessCurrentState() - RS232_Raven in step %u",
                        static_cast<std::uint32_t>(ConfigStep));
        break;
    }
}

bool RS232_Raven::CheckConfiguration()
{
    // All three results are taken before they are combined, so one failed requirement does not
    // keep the others from being checked and reported.
    const bool application = Require(
        FDSRGetOperationCategory(RS232ControllerConfig.OperationType) == FDSR_OP_CATEGORY_PRODUCT_APPLICATION,
        RS232_STATUS_OPERATION_NOT_SUPPORTED);
    const bool units =
        Require(UnitSystemName == "umsEnglish" || UnitSystemName == "umsMetric", RS232_STATUS_UNIT_SYSTEM_UNKNOWN);
    const bool parameters = Require(SuitsParameters(), RS232_STATUS_PARAMETERS_NOT_MATCHING);
    return application && units && parameters;
}

bool RS232_Raven::SuitsParameters() const
{
    // Liquid and granular products are what the consoles' units cover.
    const std::uint32_t material = RS232ControllerConfig.MaterialType;
    return material == kLiquidMaterial || material == kGranularMaterial;
}

bool RS232_Raven::CreateMeters()
{
    const bool liquid = RS232ControllerConfig.MaterialType == kLiquidMaterial;
    const bool sidekick = RS232ControllerConfig.ControllerModelType == kSidekickModel;
    // The Sidekick model doses liquid in fluid ounces or decilitres instead of gallons or litres;
    // the tags stay the same. Any material other than liquid takes the granular units, which is
    // sound only because SuitsParameters has admitted just these two.
    const RateUnits units = liquid ? (sidekick ? RateUnits{"floz1ac-1", "dl1ha-1", kLiquidControlTag, kLiquidTargetTag,
                                                           kLiquidMeasuredTag}
                                               : RateUnits{"gal1ac-1", "l1ha-1", kLiquidControlTag, kLiquidTargetTag,
                                                           kLiquidMeasuredTag})
                                   : RateUnits{"lb1ac-1", "kg1ha-1", kGranularControlTag, kGranularTargetTag,
                                               kGranularMeasuredTag};
    return CreateConsoleMeter(IsEnglish() ? units.english : units.metric, units.control, units.target, units.measured);
}

bool RS232_Raven::CreateConsoleMeter(const std::string& unit, std::uint32_t control, std::uint32_t target,
                                     std::uint32_t measured)
{
    ImplementMeter* meter = AddSerialMeter(static_cast<std::int32_t>(target), unit);
    if (meter == nullptr)
        return false;
    PrepareElement(meter->CreateControlElement(320.0, 0.01), control, unit);
    PrepareElement(meter->CreateTargetElement(320.0, 0.01), target, unit);
    ImplementElement* element = PrepareElement(meter->CreateMeasuredElement(320.0, 0.01), measured, unit);
    if (element != nullptr)
        element->TimeValue.SetValueWithUnitId(kTimeValueTag, "sec", 0.0);
    return true;
}

void RS232_Raven::SetLookAheadTimes(float offTime, float onTime)
{
    LookAheadOffTime = offTime;
    LookAheadOnTime = onTime;
}

// Bounds how many width fields HandleSentenceC1 reads. For an unknown model the 0 means that no
// section is built.
std::uint8_t RS232_Raven::GetMaxSectionCount() const
{
    const ConsoleModel* model = FindConsoleModel(RS232ControllerConfig.ControllerModelType);
    return model != nullptr ? model->maxSections : 0;
}

bool RS232_Raven::IsKnownSentenceHeader(const char* header) const
{
    const ConsoleModel* model = FindConsoleModel(RS232ControllerConfig.ControllerModelType);
    if (model == nullptr || header == nullptr)
        return false;
    for (const char* known : model->headers)
        if (known != nullptr && SameHeader(header, known))
            return true;
    return false;
}

bool RS232_Raven::SendText(const std::string& text)
{
    return SendBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool RS232_Raven::RequestConsoleData()
{
    return SendText("$R,CR\r\n");
}

bool RS232_Raven::SendRateCommand(double rate, bool request)
{
    // A rate the command cannot carry is sent as its nearest end.
    const double scaled = rate * RateScale;
    // The negated comparison also sends NaN to 0, and the upper limit keeps the conversion to
    // unsigned defined. Decimals beyond the scale are cut off, not rounded: 12.57 at a scale of 10
    // goes out as 125.
    const unsigned value = !(scaled > 0.0) ? 0U
                           : scaled >= static_cast<double>(std::numeric_limits<unsigned>::max())
                               ? std::numeric_limits<unsigned>::max()
                               : static_cast<unsigned>(scaled);
    char text[32];
    std::snprintf(text, sizeof(text), "$R,RC,%u\r\n", value);
    const bool sent = SendText(text);
    // The request stands first in the expression so that it goes out even when the rate command
    // failed; the result still reports that failure.
    if (request)
        return RequestConsoleData() && sent;
    return sent;
}

void RS232_Raven::SendPrescriptionRate(ImplementMeter* meter, double rate)
{
    // MapControl is refreshed by each C3 sentence, so a prescription is dropped without a message
    // while product 1 is off.
    if (meter != nullptr && meter->MapControl == kProductOneControl)
        SendRateCommand(rate, false);
}

void RS232_Raven::OnPortData(const RS232_MessageBase& message)
{
    for (std::uint16_t i = 0; i < message.GetLength(); ++i) {
        const std::uint8_t byte = message.GetData()[i];
        // State 0 skips everything up to a '$', including the line feed left over from the
        // previous sentence. State 1 lasts across calls, so a sentence may arrive in several
        // pieces.
        if (ReceiveState == 0) {
            if (byte == '$') {
                ReceiveBuffer.Clear();
                ReceiveBuffer.Append(byte);
                ReceiveState = 1;
            }
        } else if (byte == kCarriageReturn) {
            // The carriage return is not stored. The state goes back to 0 before the sentence is
            // handled, and the buffer keeps its content until the next '$'.
            ReceiveState = 0;
            HandleSentence();
        } else {
            ReceiveBuffer.Append(byte);
        }
    }
}

std::uint8_t RS232_Raven::FieldBits(std::size_t index) const
{
    // Takes the raw character code of the field's first character as a bit set, not the digit it
    // shows: '1' is 0x31, so bits 0, 4 and 5 are set.
    return static_cast<std::uint8_t>(SentenceFields[index][0]);
}

void RS232_Raven::HandleSentence()
{
    // A sentence that cannot be split is dropped here, before it can change a status or advance
    // the state.
    if (!SentenceFields.Split(ReceiveBuffer.GetData(), ReceiveBuffer.GetLength(), Fields::Overflow::Discard) ||
        SentenceFields.Count() == 0)
        return;
    // The header only raises or clears the status; the sentence is dispatched by its type either
    // way.
    if (IsKnownSentenceHeader(SentenceFields[HeaderPosition]))
        ClearImplementStatus(RS232_STATUS_PARAMETERS_NOT_MATCHING, 0);
    else
        SetImplementStatus(RS232_STATUS_PARAMETERS_NOT_MATCHING);
    const char* type = SentenceFields[TypePosition];
    if (std::strcmp(type, "C1") == 0)
        HandleSentenceC1();
    else if (std::strcmp(type, "C3") == 0)
        HandleSentenceC3();
    else if (std::strcmp(type, "AR") == 0)
        HandleSentenceAR();
    ProcessCurrentState();
}

double RS232_Raven::GetSectionWidth(std::uint8_t index) const
{
    return static_cast<double>(RS232_FieldInteger(SentenceFields[FirstSectionWidthPosition + index]));
}

bool RS232_Raven::GetSectionState(std::uint8_t index) const
{
    // The bits come from a single character, so an index of 8 or more has no bit and reads as off.
    return index < 8 && (FieldBits(SectionBitsPosition) & (1U << index)) != 0;
}

void RS232_Raven::HandleSentenceC1()
{
    ImplementMeter* meter = FindMeterByNumber(0);
    // Sections are added only while the implement is not configured, since C1 sentences keep
    // arriving afterwards and would add them again. Without a meter the whole step waits for a
    // later C1.
    if (!Configured && meter != nullptr) {
        const std::uint8_t maximum = GetMaxSectionCount();
        std::uint8_t count = 0;
        double total = 0.0;
        // The first width of 0 ends the list, so a section behind a gap is not counted.
        while (count < maximum && GetSectionWidth(count) > 0.0)
            total += GetSectionWidth(count++);
        const std::string unit = LengthUnit();
        ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, unit, total);
        double left = 0.0;
        for (std::uint8_t i = 0; i < count; ++i) {
            ImplementSection* section = meter->AddSection();
            if (section == nullptr)
                break;
            const double width = GetSectionWidth(i);
            // Gives the section's centre relative to the middle of the implement, negative to the
            // left. Widths 100, 200 and 100 total 400 and give -150, 0 and 150. Widths are whole
            // numbers or halves of them, so the comparison with 0.0 below is exact.
            const double lateral = left + width / 2.0 - total / 2.0;
            left += width;
            section->Width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, unit, width);
            section->Offsets.LateralOffset.SetValueWithUnitId(FDSR_REP_LATERAL_OFFSET, unit, lateral);
            section->Offsets.LateralOffsetType.SetValue(
                FDSR_DT_LATERAL_DIRECTION, lateral < 0.0 ? kLateralLeft : lateral == 0.0 ? kLateralCentre : kLateralRight);
            section->Offsets.InlineOffset.SetValueWithUnitId(FDSR_REP_INLINE_OFFSET, unit, 0.0);
            section->Offsets.InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, FDSR_MEMBER_INLINE_DEFAULT);
        }
        ConfigurationComplete();
    }
    // From here on every C1 counts, configured or not. Each product tests the mask one bit further
    // up: with a shift of 5 and a mask of 3, product 0 is on when bit 5 or bit 6 is set.
    const std::uint8_t bits = FieldBits(ProductBitsPosition);
    for (std::size_t product = 0; product < GetProductCount() && product < MAX_PRODUCTS; ++product)
        ProductOn[product] = ((bits >> (ProductBitShift + product)) & ProductBitMask) != 0;
    if (meter != nullptr)
        for (std::size_t i = 0; i < meter->Sections.size(); ++i)
            SetSectionState(*meter->Sections[i], GetSectionState(static_cast<std::uint8_t>(i)));
}

void RS232_Raven::HandleSentenceC3()
{
    if (ImplementMeter* meter = FindMeterByNumber(0)) {
        // Product 1 has precedence when both are on. Product 2 alone still shows its rate as the
        // target but leaves the meter closed to prescriptions.
        double value = 0.0;
        std::int32_t control = kOtherProductControl;
        if (IsProductOn(0)) {
            value = RS232_FieldNumber(SentenceFields[Product1RatePosition]);
            control = kProductOneControl;
        } else if (IsProductOn(1)) {
            value = RS232_FieldNumber(SentenceFields[Product2RatePosition]);
        }
        // With both products off the target is left alone here, because HandleSentenceAR then
        // fills it with the actual rate.
        if (IsProductOn(0) || IsProductOn(1))
            SetElementValue(meter->TargetElement.get(), value);
        meter->MapControl = control;
    }
    if (RateScaleCalibrated)
        return;
    const double readBack = RS232_FieldNumber(SentenceFields[Product1RatePosition]);
    switch (CalibrationStage) {
    case 0:
        // The operator's rate is kept because the next command overwrites it on the console with a
        // raw 1; stage 1 puts it back.
        StoredRate = readBack;
        SendRateCommand(1.0, false);
        CalibrationStage = 1;
        break;
    case 1:
        // The console shows the raw 1 according to its decimals, and the inverse is the scale: 0.1
        // read back gives 10, after which 12.5 is sent as 125. A value that yields none of the
        // three scales, such as an old rate of 25, leaves the stage unchanged and the next C3
        // tries again.
        if (readBack > 0.0) {
            const double inverse = 1.0 / readBack;
            const unsigned scale = inverse < 1000.0 ? static_cast<unsigned>(inverse) : 0U;
            if (scale == 1 || scale == 10 || scale == 100) {
                RateScale = static_cast<std::uint8_t>(scale);
                // The scale must be set before this call, as SendRateCommand multiplies the stored
                // rate by it.
                SendRateCommand(StoredRate, false);
                RateScaleCalibrated = true;
            }
        }
        break;
    default:
        break;
    }
}

void RS232_Raven::HandleSentenceAR()
{
    if (ImplementMeter* meter = FindMeterByNumber(0)) {
        const double actual = RS232_FieldNumber(SentenceFields[ActualRatePosition]);
        // With no product on there is no target to show, so the target follows the actual rate.
        if (!IsProductOn(0) && !IsProductOn(1))
            SetElementValue(meter->TargetElement.get(), actual);
        SetElementValue(meter->MeasuredElement.get(), actual);
    }
    // Each AR sentence triggers another request until both are done, so a lost reply is made up
    // for at the next AR.
    if (!Configured || !RateScaleCalibrated)
        RequestConsoleData();
}

RS232_QuenbyZUZ::RS232_QuenbyZUZ(const FDSRControllerParameters& configuration) : RS232_Raven(configuration)
{
    // These positions and masks redirect the inherited handlers to this console's sentences; the
    // handlers themselves are not overridden.
    ProductBitShift = 5;
    ProductBitMask = 3;
    FirstSectionWidthPosition = 5;
    Product1RatePosition = 8;
    Product2RatePosition = 4;
    ActualRatePosition = 3;
    RateScaleCalibrated = true;
}

bool RS232_QuenbyZUZ::SuitsParameters() const
{
    return RS232ControllerConfig.ControllerModelType == kQuenbyModel &&
           RS232ControllerConfig.MaterialType == kLiquidMaterial;
}

bool RS232_QuenbyZUZ::CreateMeters()
{
    return CreateConsoleMeter(IsEnglish() ? "floz1ac-1" : "dl1ha-1", kLiquidControlTag, kLiquidTargetTag,
                              kLiquidMeasuredTag);
}

void RS232_QuenbyZUZ::ResetRateCalibration()
{
    // The base reset clears the flag, so it has to be set again afterwards; otherwise the next C3
    // would start calibrating and overwrite the console's rate with 1. The scale stays at 1.
    RS232_Raven::ResetRateCalibration();
    RateScaleCalibrated = true;
}

int RS232_QuenbyZUZ::SectionLayoutMode() const
{
    // Exactly one of the three low bits must be set; its place is the index into kQuenbyLayouts.
    // None or several give -1, which callers must test before indexing.
    switch (FieldBits(SectionLayoutModePosition) & 7) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

std::uint8_t RS232_QuenbyZUZ::GetMaxSectionCount() const
{
    // The count depends on the sentence just split, so it is meaningful only while a C1 sentence
    // is being handled.
    const int mode = SectionLayoutMode();
    return RS232ControllerConfig.ControllerModelType == kQuenbyModel && mode >= 0 ? kQuenbyLayouts[mode].sections : 0;
}

bool RS232_QuenbyZUZ::IsKnownSentenceHeader(const char* header) const
{
    return header != nullptr && SameHeader(header, "$R207");
}

double RS232_QuenbyZUZ::GetSectionWidth(std::uint8_t index) const
{
    const int mode = SectionLayoutMode();
    if (mode < 0 || index >= kQuenbyLayouts[mode].sections)
        return 0.0;
    // The layout maps the section to its width field, since the two do not run in parallel: in the
    // three-section layout section 1 reads field 5 + 3 = 8.
    const QuenbySection& section = kQuenbyLayouts[mode].section[index];
    const double width = static_cast<double>(RS232_FieldInteger(SentenceFields[FirstSectionWidthPosition + section.widthField]));
    return section.half ? width / 2.0 : width;
}

bool RS232_QuenbyZUZ::GetSectionState(std::uint8_t index) const
{
    const int mode = SectionLayoutMode();
    if (mode < 0 || index >= kQuenbyLayouts[mode].sections)
        return false;
    return (FieldBits(SectionBitsPosition) & kQuenbyLayouts[mode].section[index].stateMask) != 0;
}

RS232_Greenseeker::RS232_Greenseeker(const FDSRControllerParameters& configuration)
    : RS232_Raven(configuration), RateTimerId(FDSRGetNextUniqueID())
{
}

RS232_Greenseeker::~RS232_Greenseeker()
{
    RateTimer.Stop();
}

void RS232_Greenseeker::RestartConfiguration()
{
    // Map-based control drops the sensor's rate until it commands again.
    SendExternalRate(0.0);
    // Calls the base restart directly, passing over the Raven one: the sensor has no rate scale to
    // calibrate.
    RS232_Implement::RestartConfiguration();
    ReceiveState = 0;
    // The queue is set before the timer starts and only while it has none, so a later restart
    // keeps it.
    if (RateTimer.GetOwnerQueue() == 0)
        RateTimer.SetOwnerQueue(ImplementModelGetTaskQueue());
    if (RateTimer.Start(TIMER_PERIODIC, ACTUAL_RATE_PERIOD_MS, RateTimerId) != SC_SUCCESS)
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - RestartConfiguration() - crop sensor rate timer not started");
    ProcessCurrentState();
}

void RS232_Greenseeker::ProcessCurrentState()
{
    // Replaces the configuration steps: there are no meters to create here, so each call just
    // restarts the watchdog. HandleSentence calls it for RC sentences only, so other traffic does
    // not extend the wait.
    StopTimer();
    StartTimer(WATCHDOG_MS);
}

void RS232_Greenseeker::OnTimer(std::uint32_t timerId)
{
    if (timerId == RateTimerId)
        SendCurrentRate();
    else
        RS232_Raven::OnTimer(timerId);
}

void RS232_Greenseeker::HandleSentence()
{
    if (!SentenceFields.Split(ReceiveBuffer.GetData(), ReceiveBuffer.GetLength(), Fields::Overflow::Discard) ||
        SentenceFields.Count() == 0)
        return;
    if (std::strcmp(SentenceFields[TypePosition], "RC") != 0)
        return;
    HandleRateCommand();
    ClearImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST, 0);
    ProcessCurrentState();
}

void RS232_Greenseeker::HandleRateCommand()
{
    // The command carries tenths: a field of 125 becomes 12.5 gallons per acre.
    SendExternalRate(RS232_FieldNumber(SentenceFields[2]) * 0.1);
}

bool RS232_Greenseeker::SendExternalRate(double rate)
{
    // Without producers there is nobody to publish to, which is reported by the result alone and
    // not logged.
    if (ImplementModelGetProducers() == nullptr)
        return false;
    VariableNumber number;
    std::uint8_t message[MBC_EXTERNAL_RATE_MESSAGE_SIZE];
    if (number.SetValueWithUnitId(kLiquidControlTag, "gal1ac-1", rate) != SC_SUCCESS ||
        !MBCWriteExternalRateMessage(message, number) ||
        !PublishSimpleData(message, MBC_EXTERNAL_RATE_MESSAGE_SIZE, 0)) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - SendExternalRate() - Error during send of MT_GREENSEEKER_RX_RATE to MBC");
        return false;
    }
    return true;
}

bool RS232_Greenseeker::SendActualRate(double rate)
{
    char text[48];
    std::snprintf(text, sizeof(text), "$R,AR,%.1f\r\n", rate);
    return SendText(text);
}

void RS232_Greenseeker::SendCurrentRate()
{
    FDSRConfigDataObject* configuration = GetConfigDataObject();
    if (configuration == nullptr)
        return;
    VariableNumber measured;
    {
        // The reader exists only within this block and is gone before anything is sent; the
        // measured value is declared outside so that it outlasts it.
        FDSRConfigDataObjectReader reader(configuration);
        FDSRConfigDataObject::EquipmentList equipment;
        if (!reader.GetEquipmentList(equipment))
            return;
        const FDSREquipmentConfiguration* first = nullptr;
        // Only the first equipment of the implement type counts, and of it only the first meter;
        // if that one has no value, no other is tried and nothing is sent.
        for (const FDSREquipmentConfiguration* e : equipment)
            if (e != nullptr && e->ImplementType == static_cast<std::int32_t>(kEquipmentImplementType)) {
                first = e;
                break;
            }
        if (first == nullptr || first->GetMeterList().empty() || first->GetMeterList().front() == nullptr ||
            !reader.GetMeterMeasuredValue(first->GetMeterList().front()->MeterId, measured))
            return;
    }
    double rate = 0.0;
    // The sensor is given gallons per acre whatever unit the meter uses; a value that cannot be
    // converted is not sent.
    if (measured.GetValueInUnit(&rate, "gal1ac-1") == SC_SUCCESS)
        SendActualRate(rate);
}
