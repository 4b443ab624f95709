#include "CormiraKX3UIApp/Coordinators/KXGPSDataModel.hpp"

#include <algorithm>

#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXPageStateController.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "TimerService/TimerClock.hpp"
#include "UISupport/MaskManager.hpp"

namespace {

constexpr std::size_t kTrackDataValidAt = 20;
constexpr std::uint32_t kSerialSource = 2;
constexpr std::uint32_t kCANSource = 1;
constexpr std::uint32_t kIdentityMask = 0x1FFFFF;

// Validity bits of the values the model only keeps for the pages.
constexpr std::uint32_t kPacketsValid = 0x80;
constexpr std::uint32_t kSignalFigureValid = 0x40;

struct AlarmRow {
    const char* name;
    std::uint32_t delayMs;
};
constexpr AlarmRow kAlarmRows[KXGPSDataModel::kAlarms] = {
    {"GPSProblem2DGPSInUseAlarm", 8000}, {"GPSProblemNoDifferentialAlarm", 8000},
    {"GPSProblemNoPositionAlarm", 8000}, {"GPSCommunicationProblemAlarm", 30000},
    {"GPSPoorGpsAccuracyAlarm", 8000},
};

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

std::uint32_t NowMs() { return TimerServiceGetClock().NowMs(); }

bool FixMode(std::int32_t mode) { return mode == 2 || mode == 3; }

// The distance per degree in metres, whatever unit the position keeps.
double Metres(const GPSPosition& position, double value)
{
    return position.GetUnits() == GPSPosition::UNITS_MILLIMETRES ? value / 1000.0 : value / 100.0;
}

bool AccuracyRuleApplies(bool suppressed)
{
    KXMainCoordinator* main = Main();
    if (main == nullptr || suppressed)
        return false;
    const KXMappingCoordinator& mapping = main->GetMappingCoordinator();
    return mapping.IsCoverageRecording() && mapping.GetGaiEffect() != 0;
}

}  // namespace

std::int32_t KXGPSDataModel::s_currentRank = -1;

KXGPSDataModel::KXGPSDataModel(UIHandlerRouter* router) : m_router(router)
{
    for (std::size_t i = 0; i < kAlarms; ++i) {
        m_alarms[i].index = static_cast<std::uint32_t>(i);
        m_alarms[i].pageName = kAlarmRows[i].name;
        m_alarms[i].delayMs = kAlarmRows[i].delayMs;
    }
}

KXGPSDataModel::~KXGPSDataModel()
{
    // Its shown alarm goes with it: the model of the task started again must
    // be free to show any alarm.
    for (const Alarm& alarm : m_alarms)
        if (alarm.shown)
            s_currentRank = -1;
}

void KXGPSDataModel::Reset()
{
    if (KXMainCoordinator* main = Main()) {
        const ReceiverRecord& machine = m_records[0];
        main->GetGuidanceCoordinator().UpdateGPSStatusIcons(machine.longitude, machine.positionMode,
                                                            machine.differentialType);
    }
    SetDirectionOfTravel(kDirectionUnknown);
    SetSteeringUnitGear(kDirectionUnknown);
    SetInternalDirection(kDirectionUnknown);
}

int KXGPSDataModel::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_SYSTEM_GPS_DATA:
        UpdateFromSystemGPS(message);
        return 1;
    case MT_GPS_TRACK_DATA_VALID:
        if (message.Bytes() != nullptr && message.Size() > kTrackDataValidAt)
            m_trackDataValid = message.Bytes()[kTrackDataValidAt] != 0;
        return 1;
    default:
        DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "KXGPSDataModel::ProcessMessage ERROR!\n");
        return 0;
    }
}

void KXGPSDataModel::UpdateShortcuts()
{
    if (KXMainCoordinator* main = Main()) {
        main->GetRunPageController().UpdateShortcutsAndMap();
        main->GetMappingCoordinator().UpdateLeftMapIndicators();
        // Reverse assumed from the course alone (or restored from the
        // context) is said on the run page, so that the operator sees what
        // holds the boundary and the sections and can correct it.
        const bool known = m_directionOfTravel == 0 || m_directionOfTravel == 1 || m_steeringUnitGear == 0 ||
                           m_steeringUnitGear == 1 || m_steeringUnitGear == 2;
        main->GetPageStateController().SetStateMessage(
            0, !known && m_internalDirection == 1 ? kReverseAssumedText : KXPageStateController::kOwnMessage);
    }
}

void KXGPSDataModel::SetDirectionOfTravel(std::int32_t direction)
{
    if (direction == m_directionOfTravel)
        return;
    m_directionOfTravel = direction;
    UpdateShortcuts();
}

void KXGPSDataModel::SetInternalDirection(std::int32_t direction)
{
    if (direction != 0 && direction != 1)
        direction = kDirectionUnknown;
    if (direction == m_internalDirection)
        return;
    m_internalDirection = direction;
    UpdateShortcuts();
}

void KXGPSDataModel::SetSteeringUnitGear(std::int32_t gear)
{
    if (gear == m_steeringUnitGear)
        return;
    m_steeringUnitGear = gear;
    UpdateShortcuts();
}

void KXGPSDataModel::UpdateFromSystemGPS(const IPCMessage& message)
{
    ReceiverRecord machine;
    ReceiverRecord implement;
    bool machineFilled = false;
    bool implementFilled = false;
    std::int32_t direction = kNoGear;
    std::int32_t gear = kNoGear;
    std::int32_t internal = kNoGear;
    if (message.Bytes() != nullptr && message.Size() >= sizeof(IPCMessageHeader)) {
        const SystemGPSDataObjectReader system(message.Bytes());
        // An update read after the next one was published names a copy that
        // is being filled again: it is passed over, the next update follows.
        // Taken as no receiver, it left the directions unknown for a moment,
        // in which the direction key ignored a press.
        if (!system.IsValid())
            return;
        const GPSDataObject* object = system.GetMachineGPSDataObject();
        if (system.IsMachineGPSDataValid() && object != nullptr) {
            const GPSDataObjectReader reader(object);
            FillRecord(reader, machine);
            machineFilled = true;
            direction = static_cast<std::int32_t>(reader.GetNavDirection());
            gear = static_cast<std::int32_t>(reader.GetRVXGear());
            internal = static_cast<std::int32_t>(reader.GetIntGear());
        }
        if (system.IsImplementGPSDataValid(0)) {
            if (const GPSDataObject* object = system.GetImplementGPSDataObject(0); object != nullptr) {
                const GPSDataObjectReader reader(object);
                FillRecord(reader, implement);
                implementFilled = true;
                if (direction == kNoGear)
                    direction = static_cast<std::int32_t>(reader.GetNavDirection());
                if (gear == kNoGear)
                    gear = static_cast<std::int32_t>(reader.GetRVXGear());
            }
        }
    }
    SetDirectionOfTravel(direction);
    SetSteeringUnitGear(gear);
    SetInternalDirection(internal);
    KXMainCoordinator* main = Main();
    if (machineFilled && machine.implementReceiver == 0) {
        m_records[0] = machine;
        if (machine.positionValid && main != nullptr) {
            KXGeneralCoordinator& general = main->GetGeneralCoordinator();
            if (general.GetPendingAccuracyChecks() != 0)
                general.ShowAccuracyLossAlarms(general.GetPendingAccuracyChecks());
        }
    }
    if (implementFilled && implement.implementReceiver == 1)
        m_records[1] = implement;
    for (std::size_t receiver = 0; receiver < kReceivers; ++receiver) {
        if (!m_changed[receiver])
            continue;
        m_changed[receiver] = false;
        if (main == nullptr)
            continue;
        main->GetDiagnosticsCoordinator().GetGPSDiagnostics1().RefreshReceiver(receiver);
        if (receiver == 0) {
            const ReceiverRecord& r = m_records[0];
            main->GetGuidanceCoordinator().UpdateGPSStatusIcons(r.longitude, r.positionMode, r.differentialType);
        }
    }
}

void KXGPSDataModel::FillRecord(const GPSDataObjectReader& reader, ReceiverRecord& record)
{
    record.implementReceiver = reader.IsImplRcvr() ? 1 : 0;
    const std::size_t index = record.implementReceiver == 1 ? 1 : 0;
    const ReceiverRecord& stored = m_records[index];
    GPSSource source;
    if (reader.GetSource(source)) {
        record.sourceType = source.GetKind();
        if (record.sourceType == kCANSource)
            record.sourceIdentity = static_cast<std::uint32_t>(source.GetName() & kIdentityMask);
    }
    record.flagA = reader.IsExtendedStatusReceiver() ? 1 : 0;
    record.read = 1;
    if (!reader.IsCleared())
        FillFix(reader, record, stored, index);
    if (record.positionValid != stored.positionValid) {
        m_changed[index] = true;
        if (stored.positionValid)
            StartCondition(kCommunication);
        else
            EndCondition(kCommunication);
    }

    // The accuracy class is never filled (see the header), so this ends the
    // condition whenever the rule applies.
    if (AccuracyRuleApplies(m_accuracyAlarmSuppressed) && record.accuracyClass <= 1)
        StartCondition(kPoorAccuracy);
    else
        EndCondition(kPoorAccuracy);
}

void KXGPSDataModel::FillFix(const GPSDataObjectReader& reader, ReceiverRecord& record, const ReceiverRecord& stored,
                             std::size_t index)
{
    GPSPosition position(GPSPosition::UNITS_MILLIMETRES);
    if (reader.GetPosition(position, false)) {
        position.GetLatitude(record.latitude);
        position.GetLongitude(record.longitude);
        double perDegree = 0.0;
        if (position.GetDistancePerDegreeLatitude(perDegree))
            record.distancePerDegreeLatitude = Metres(position, perDegree);
        if (position.GetDistancePerDegreeLongitude(perDegree))
            record.distancePerDegreeLongitude = Metres(position, perDegree);
        position.GetHeading(record.heading);
    }
    record.positionValid = record.latitude != 0.0 && record.longitude != 0.0;
    reader.GetSpeed(record.speed, false);
    reader.GetAltitude(record.altitude);
    reader.GetRoll(record.roll);
    reader.GetYaw(record.yaw);
    reader.GetPDOP(record.pdop);
    reader.GetHDOP(record.hdop);
    reader.GetVDOP(record.vdop);
    reader.GetDateTime(record.fixTime);
    std::uint32_t value = 0;
    if (reader.GetGPSQuality(value))
        record.gpsQuality = static_cast<std::int32_t>(value);
    if (reader.GetPositionMode(value))
        record.positionMode = static_cast<std::int32_t>(value);
    if (reader.GetGPSDifferentialType(value))
        record.differentialType = static_cast<std::int32_t>(value);
    std::uint16_t packets = 0;
    if (reader.IsAnyValid(kPacketsValid) && reader.GetNumPackets(packets))
        record.packets = static_cast<std::int16_t>(packets);
    record.statusFlags = {reader.GetSV1Active(), reader.GetSV2Active(), reader.GetRTKActive(),
                          reader.GetDualFrequency(), static_cast<std::uint8_t>(reader.IsAlternativeStatusReceiver())};
    record.receiverByte = reader.GetUpdateRate();
    std::uint8_t figure = 0;
    if (reader.IsAnyValid(kSignalFigureValid) && reader.GetGAI(figure))
        record.signalFigure = figure;
    // The count as the receiver reports it; the numbers as far as known.
    std::uint8_t count = 0;
    if (reader.GetSatellites(count, kMaxSatellites, nullptr)) {
        record.satellitesInUse = count;
        std::uint8_t listed = 0;
        reader.GetSatellites(listed, kMaxSatellites, record.satellites.data());
        record.satellitesListed = std::min<std::uint8_t>(listed, count);
    }

    // What the operator sees changed.
    // A serial receiver reports no figure: both sides read as 100.
    const std::uint8_t storedFigure = stored.sourceType == kSerialSource ? 100 : stored.signalFigure;
    const std::uint8_t newFigure = record.sourceType == kSerialSource ? 100 : record.signalFigure;
    const std::int32_t storedQuality = stored.gpsQuality >= 0 && stored.gpsQuality <= 2 ? stored.gpsQuality : 0;
    const std::int32_t storedMode = stored.positionMode >= 0 && stored.positionMode <= 3 ? stored.positionMode : 0;
    const std::int32_t storedDifferential = ClampDifferential(stored.differentialType);
    if (newFigure != storedFigure || record.differentialType != storedDifferential ||
        record.satellitesInUse != stored.satellitesInUse || record.gpsQuality != storedQuality ||
        record.positionMode != storedMode)
        m_changed[index] = true;
    if (record.gpsQuality != storedQuality) {
        if (record.gpsQuality == 2)
            EndCondition(kNoDifferential);
        else if (record.positionValid)
            StartCondition(kNoDifferential);
    }
    if (FixMode(storedMode) && !FixMode(record.positionMode) && !record.positionValid)
        StartCondition(kNoPosition);
    else if (!FixMode(storedMode) && FixMode(record.positionMode) && record.positionValid)
        EndCondition(kNoPosition);
    if (record.positionMode != storedMode) {
        if (record.positionMode == 2)
            StartCondition(k2DInUse);
        else if (record.positionMode == 3)
            EndCondition(k2DInUse);
    }
}

void KXGPSDataModel::StartCondition(std::size_t alarm)
{
    if (m_alarms[alarm].conditionActive)
        return;
    m_alarms[alarm].conditionActive = true;
    m_alarms[alarm].startMs = NowMs();
}

void KXGPSDataModel::EndCondition(std::size_t alarm) { m_alarms[alarm].conditionActive = false; }

void KXGPSDataModel::CheckAlarms()
{
    KXMainCoordinator* main = Main();
    const bool recording = main != nullptr && main->GetDataManagerCoordinator().IsRecordingInProgress();
    const std::uint32_t now = NowMs();
    for (Alarm& alarm : m_alarms) {
        if (!alarm.conditionActive && alarm.shown) {
            MaskManagerClosePage(alarm.pageName);
            s_currentRank = -1;
            alarm.shown = false;
        } else if (alarm.conditionActive && !alarm.shown && static_cast<std::int32_t>(alarm.index) > s_currentRank &&
                   recording && now - alarm.startMs > alarm.delayMs) {
            alarm.shown = true;
            MaskManagerShowPage(alarm.pageName);
            s_currentRank = static_cast<std::int32_t>(alarm.index);
        }
    }
}

std::int32_t KXGPSDataModel::UpdateSignalLevel(std::size_t receiver)
{
    ReceiverRecord& record = m_records[receiver < kReceivers ? receiver : 0];
    if (!record.positionValid)
        record.signalLevel = 0;
    else if ((record.differentialType == 6 || record.differentialType == 7) && record.satellitesInUse <= 5)
        record.signalLevel = record.satellitesInUse == 5 ? 1 : 0;
    else
        record.signalLevel = 2;
    return record.differentialType;
}

std::uint8_t KXGPSDataModel::GetSignalFigure(std::size_t receiver) const
{
    const ReceiverRecord& record = Record(receiver);
    return record.sourceType == kSerialSource ? 100 : record.signalFigure;
}

std::size_t KXGPSDataModel::GetSatellites(std::size_t receiver, std::uint8_t* numbers, std::size_t maximum) const
{
    const ReceiverRecord& record = Record(receiver);
    const std::size_t n = std::min<std::size_t>({maximum, record.satellitesListed, kMaxSatellites});
    std::copy_n(record.satellites.begin(), n, numbers);
    return n;
}

void KXGPSDataModel::SetAccuracyAlarmSuppressed(bool suppressed)
{
    m_accuracyAlarmSuppressed = suppressed;
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceWarningCoordinator().SetAccuracyAlarmCheck(suppressed);
}

double KXGPSDataModel::GetSkyvaneHeight() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return 0.0;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (guidance.GetQJUDataModel().IsKitPresent())
        return guidance.GetQJUDataModel().GetSkyvaneHeight();
    if (guidance.GetCompQJDataModel().IsKitPresent())
        return guidance.GetCompQJDataModel().GetSkyvaneHeight();
    return 0.0;
}

double KXGPSDataModel::GetSkyvaneForeAft() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return 0.0;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (guidance.GetQJUDataModel().IsKitPresent())
        return guidance.GetQJUDataModel().GetSkyvaneForeAft();
    if (guidance.GetCompQJDataModel().IsKitPresent())
        return guidance.GetCompQJDataModel().GetSkyvaneForeAft();
    return 0.0;
}

KXGPSDataModel::Position KXGPSDataModel::GetFirstReceiverPosition() const
{
    const ReceiverRecord& r = m_records[0];
    return {r.positionValid, r.latitude, r.longitude, r.distancePerDegreeLatitude, r.distancePerDegreeLongitude};
}

void KXGPSDataModel::SetFirstReceiverPosition(const Position& position)
{
    ReceiverRecord& r = m_records[0];
    r.positionValid = position.valid;
    r.latitude = position.latitude;
    r.longitude = position.longitude;
    r.distancePerDegreeLatitude = position.metresPerDegreeLatitude;
    r.distancePerDegreeLongitude = position.metresPerDegreeLongitude;
    KXMainCoordinator* main = Main();
    if (!position.valid || main == nullptr)
        return;
    KXGeneralCoordinator& general = main->GetGeneralCoordinator();
    if (general.GetPendingAccuracyChecks() != 0)
        general.ShowAccuracyLossAlarms(general.GetPendingAccuracyChecks());
}
