#include "CormiraKX3UIApp/Pages/Diagnostics/KXGPSDiagnosticsControls.hpp"

#include <cstdio>

#include "CormiraKX3UIApp/Coordinators/KXGPSDataModel.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFrame.hpp"
#include "UISupport/UIManager.hpp"

namespace {

using kxdiag::kConditionMet;
using kxdiag::kConditionNotMet;

std::size_t Column(std::size_t receiver) { return receiver == 1 ? 1 : 0; }

// The object of the field for receiver 0 and 1.
using Ids = std::uint16_t[2];

constexpr Ids kBar = {3803, 4970};
constexpr Ids kSourceKind = {4868, 4870};
constexpr Ids kReceiverFlag = {4874, 4876};
constexpr Ids kIdentity = {4880, 4882};
constexpr Ids kUnused = {4929, 4930};
constexpr Ids kLevel = {4950, 4971};
constexpr Ids kPositionMode = {4976, 4978};
constexpr Ids kDifferential = {5125, 5131};
constexpr Ids kDifferentialAgain = {5037, 5038};
constexpr Ids kQuality = {5023, 5027};
constexpr Ids kSatelliteCount = {5031, 5033};
constexpr Ids kPdop = {5041, 5043};
constexpr Ids kHdop = {5047, 5049};
constexpr Ids kVdop = {5053, 5055};

constexpr std::uint32_t kCANSource = 1;
constexpr std::uint32_t kSerialSource = 2;
constexpr std::uint16_t kCANSourceText = 4871;
constexpr std::uint16_t kSerialSourceText = 4869;
constexpr std::uint16_t kReceiverFlagSet = 4877;
constexpr std::uint16_t kReceiverFlagClear = 4875;
// The bar graph's attributes: its colour and its target value.
constexpr std::uint8_t kBarColourAttribute = 3;
constexpr std::uint8_t kBarTargetAttribute = 11;

constexpr Ids kLatitude = {5155, 5160};
constexpr Ids kLongitude = {5233, 5244};
constexpr Ids kAltitude = {5472, 5481};
constexpr std::uint16_t kAltitudeUnit = 5248;
constexpr Ids kSpeed = {5528, 5548};
constexpr std::uint16_t kSpeedUnit = 5253;
constexpr Ids kHeading = {5259, 5261};
constexpr Ids kYaw = {5269, 5272};
constexpr Ids kRoll = {5278, 5281};
constexpr Ids kSatelliteList = {5284, 5286};
constexpr Ids kFixDate = {5290, 5291};
constexpr Ids kFixTime = {5294, 5295};
constexpr std::uint32_t kAltitudeRepresentation = 74;
constexpr std::uint32_t kSpeedRepresentation = 81;

constexpr Ids kStatusNumber = {5340, 5342};
constexpr Ids kIcons[4] = {{5345, 5346}, {5349, 5350}, {5353, 5354}, {5357, 5359}};

std::string Unsigned(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return text;
}

void ShowVariable(UIStringField& field, std::uint16_t variable) { field.SetVariableReference(variable); }

}  // namespace

KXGPSDiagnosticsControl1::KXGPSDiagnosticsControl1(std::size_t receiver)
    : m_receiver(Column(receiver)),
      m_bar(kBar[m_receiver]),
      m_sourceKind(kSourceKind[m_receiver]),
      m_receiverFlag(kReceiverFlag[m_receiver]),
      m_identity(kIdentity[m_receiver]),
      m_unused(kUnused[m_receiver]),
      m_level(kLevel[m_receiver], 0),
      m_positionMode(kPositionMode[m_receiver]),
      m_differential(kDifferential[m_receiver]),
      m_differentialAgain(kDifferentialAgain[m_receiver]),
      m_quality(kQuality[m_receiver]),
      m_satellites(kSatelliteCount[m_receiver]),
      m_pdop(kPdop[m_receiver]),
      m_hdop(kHdop[m_receiver]),
      m_vdop(kVdop[m_receiver])
{
    Clear();
}

void KXGPSDiagnosticsControl1::Clear()
{
    for (UIStringField* field :
         {&m_sourceKind, &m_receiverFlag, &m_positionMode, &m_differential, &m_differentialAgain, &m_quality})
        KXDiagnosticsFrame::ClearVariable(*field);
    for (UIStringField* field : {&m_identity, &m_unused, &m_satellites, &m_pdop, &m_hdop, &m_vdop})
        KXDiagnosticsFrame::ClearText(*field);
    ClearSignal();
}

void KXGPSDiagnosticsControl1::ClearSignal()
{
    m_level.SetValue(0);
    const kxdiag::SignalBarLook none = kxdiag::SignalBar(0, 8, 0);
    SetBar(0, none.colour, none.target);
}

void KXGPSDiagnosticsControl1::SetBar(std::uint16_t level, std::uint8_t colour, std::uint16_t target)
{
    if (!m_barDrawn || level != m_barLevel)
        UIManager::ChangeNumericValue(m_bar, level);
    if (!m_barDrawn || colour != m_barColour)
        UIManager::ChangeAttribute(m_bar, kBarColourAttribute, colour);
    if (!m_barDrawn || target != m_barTarget)
        UIManager::ChangeAttribute(m_bar, kBarTargetAttribute, target);
    m_barDrawn = true;
    m_barLevel = level;
    m_barColour = colour;
    m_barTarget = target;
}

void KXGPSDiagnosticsControl1::UpdateSignal(KXGPSDataModel& model)
{
    if (!model.IsPositionValid(m_receiver)) {
        ClearSignal();
        return;
    }
    model.UpdateSignalLevel(m_receiver);
    const std::uint8_t level = model.GetSignalFigure(m_receiver);
    const kxdiag::SignalBarLook look =
        kxdiag::SignalBar(level, model.GetDifferentialType(m_receiver), model.GetSignalLevel(m_receiver));
    m_level.SetValue(level);
    SetBar(level, look.colour, look.target);
}

void KXGPSDiagnosticsControl1::Fill(KXGPSDataModel& model)
{
    if (!model.IsPositionValid(m_receiver)) {
        Clear();
        return;
    }
    const KXGPSDataModel::ReceiverRecord& record = model.Record(m_receiver);
    UpdateSignal(model);
    switch (record.sourceType) {
    case kCANSource:
        ShowVariable(m_sourceKind, kCANSourceText);
        break;
    case kSerialSource:
        ShowVariable(m_sourceKind, kSerialSourceText);
        break;
    default:
        KXDiagnosticsFrame::ClearVariable(m_sourceKind);
        break;
    }
    ShowVariable(m_receiverFlag, record.implementReceiver != 0 ? kReceiverFlagSet : kReceiverFlagClear);
    // Only a CAN receiver has an identity; any other shows it cleared.
    if (record.sourceType == kCANSource)
        KXDiagnosticsFrame::ShowText(m_identity, Unsigned(record.sourceIdentity));
    else
        KXDiagnosticsFrame::ClearText(m_identity);
    KXDiagnosticsFrame::ClearText(m_unused);
    ShowVariable(m_positionMode, kxdiag::PositionModeText(model.GetPositionMode(m_receiver)));
    const std::uint16_t differential = kxdiag::DifferentialText(record.differentialType, record.longitude);
    ShowVariable(m_differential, differential);
    ShowVariable(m_differentialAgain, differential);
    ShowVariable(m_quality, kxdiag::GPSQualityText(record.gpsQuality));
    KXDiagnosticsFrame::ShowText(m_satellites, Unsigned(record.satellitesInUse));
    KXDiagnosticsFrame::ShowText(m_pdop, kxdiag::FormatDop(record.pdop));
    KXDiagnosticsFrame::ShowText(m_hdop, kxdiag::FormatDop(record.hdop));
    KXDiagnosticsFrame::ShowText(m_vdop, kxdiag::FormatDop(record.vdop));
}

KXGPSDiagnosticsControl2::KXGPSDiagnosticsControl2(std::size_t receiver)
    : m_receiver(Column(receiver)),
      m_latitude(kLatitude[m_receiver]),
      m_longitude(kLongitude[m_receiver]),
      m_altitude(kAltitude[m_receiver], kAltitudeUnit),
      m_speed(kSpeed[m_receiver], kSpeedUnit),
      m_heading(kHeading[m_receiver]),
      m_yaw(kYaw[m_receiver], 0),
      m_roll(kRoll[m_receiver], 1),
      m_satelliteList(kSatelliteList[m_receiver]),
      m_date(kFixDate[m_receiver]),
      m_time(kFixTime[m_receiver])
{
    Clear();
}

void KXGPSDiagnosticsControl2::SetSatelliteList(const std::string& text)
{
    if (m_satellitesSent && text == m_satelliteText)
        return;
    m_satellitesSent = true;
    m_satelliteText = text;
    UIManager::ChangeStringValue(m_satelliteList, m_satelliteText);
}

void KXGPSDiagnosticsControl2::Clear()
{
    for (UIStringField* field : {&m_latitude, &m_longitude, &m_heading, &m_date, &m_time})
        KXDiagnosticsFrame::ClearText(*field);
    if (m_unitsDrawable && KXDiagnosticsFrame::UnitsKnown()) {
        m_altitude.SetValue(kAltitudeRepresentation, "m", 0.0);
        m_speed.SetValue(kSpeedRepresentation, "km1hr-1", 0.0);
    }
    m_unitsDrawable = true;
    m_yaw.SetValue(0);
    m_roll.SetValue(0);
    SetSatelliteList(kxdiag::FormatSatelliteList(nullptr, 0));
}

void KXGPSDiagnosticsControl2::Fill(const KXGPSDataModel& model)
{
    if (!model.IsPositionValid(m_receiver)) {
        Clear();
        return;
    }
    const KXGPSDataModel::ReceiverRecord& record = model.Record(m_receiver);
    KXDiagnosticsFrame::ShowText(m_latitude, kxdiag::FormatLatitude(record.latitude));
    KXDiagnosticsFrame::ShowText(m_longitude, kxdiag::FormatLongitude(record.longitude));
    if (KXDiagnosticsFrame::UnitsKnown()) {
        m_altitude.SetValue(kAltitudeRepresentation, "m", record.altitude);
        m_speed.SetValue(kSpeedRepresentation, "km1hr-1", record.speed);
    }
    KXDiagnosticsFrame::ShowText(m_heading, kxdiag::FormatHeading(record.heading));
    m_yaw.SetValue(record.yaw);
    m_roll.SetValue(record.roll);
    std::uint8_t numbers[kxdiag::kMaxSatellites];
    const std::size_t count = model.GetSatellites(m_receiver, numbers, kxdiag::kMaxSatellites);
    SetSatelliteList(kxdiag::FormatSatelliteList(numbers, count));
    KXDiagnosticsFrame::ShowText(m_date, kxdiag::FormatFixDate(record.fixTime));
    KXDiagnosticsFrame::ShowText(m_time, kxdiag::FormatFixTime(record.fixTime));
}

void KXGPSDiagnosticsControl2::Reinitialize()
{
    if (KXDiagnosticsFrame::UnitsKnown()) {
        m_altitude.Refresh();
        m_speed.Refresh();
    }
    for (UISimpleNumberField* field : {&m_yaw, &m_roll}) {
        // Drawn afresh: the decimals, offset and scale go out again.
        field->SetDrawn(false);
        field->SetValue(field->GetValueAsDouble());
    }
}

KXGPSDiagnosticsControl3::KXGPSDiagnosticsControl3(std::size_t receiver)
    : m_receiver(Column(receiver)),
      m_status(kStatusNumber[m_receiver], 0),
      m_icons{UIStringField(kIcons[0][m_receiver]), UIStringField(kIcons[1][m_receiver]),
              UIStringField(kIcons[2][m_receiver]), UIStringField(kIcons[3][m_receiver])}
{
    Clear();
}

void KXGPSDiagnosticsControl3::Clear()
{
    m_status.SetValue(0);
    for (UIStringField& icon : m_icons)
        KXDiagnosticsFrame::ClearVariable(icon);
}

void KXGPSDiagnosticsControl3::Fill(const KXGPSDataModel& model)
{
    if (!model.IsPositionValid(m_receiver)) {
        Clear();
        return;
    }
    const KXGPSDataModel::ReceiverRecord& record = model.Record(m_receiver);
    // Flag A is the model's own, B to F its five status flags.
    const bool flags[6] = {record.flagA != 0,          record.statusFlags[0] != 0, record.statusFlags[1] != 0,
                           record.statusFlags[2] != 0, record.statusFlags[3] != 0, record.statusFlags[4] != 0};
    m_status.SetValue(static_cast<std::uint16_t>(record.packets));
    const bool icons[4] = {flags[0] || flags[1] || flags[2], flags[3], flags[4], flags[5]};
    for (std::size_t i = 0; i < 4; ++i)
        ShowVariable(m_icons[i], icons[i] ? kConditionMet : kConditionNotMet);
}
