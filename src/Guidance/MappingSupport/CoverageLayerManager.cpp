#include "MappingSupport/CoverageLayerManager.hpp"

#include <cstring>

#include "BDC/BDC_UUID.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportLog.hpp"
#include "MappingSupport/MappingSupportMessages.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr IPCId_T kSectionControlQueueId = 0x04020008;  // "FdBSCQ"
constexpr IPCId_T kMapplicationQueueId = 0x04010026;    // "AcMapplicationQ"
// The user interface may be stuck; the coverage path must go on.
constexpr std::int32_t kFillMessageTimeoutMs = 300;
constexpr std::uint32_t kClearTextOffset = 24;
constexpr std::uint32_t kClearTextLength = 40;
constexpr std::uint32_t kNavigationImplement = 2;

DebugHistory* Periodic() { return &GuidanceMappingPeriodicLog(); }

struct ByteMessage {
    IPCMessageHeader Header;
    std::uint8_t Value;
    std::uint8_t Unset[3];
};
static_assert(sizeof(ByteMessage) == 24);

double Metres(const VariableNumber& number, bool& ok)
{
    double value = 0.0;
    ok = number.IsValid() && number.GetValueInUnit(&value, "m") == SC_SUCCESS;
    return ok ? value : 0.0;
}

std::string UuidText(const BDC_ERID& id) { return BDC_UUID(id).ToString(false); }

}  // namespace

CoverageLayerManager::CoverageLayerManager()
    : m_ownUiClient(kUIKX3TaskQueueId), m_ownSectionControlClient(kSectionControlQueueId)
{
}

void CoverageLayerManager::SetClients(IClientAssociation* ui, IClientAssociation* sectionControl)
{
    m_uiClient = ui != nullptr ? ui : &m_ownUiClient;
    m_sectionControlClient = sectionControl != nullptr ? sectionControl : &m_ownSectionControlClient;
}

void CoverageLayerManager::Initialize(MappingEngineProxyAPI* api)
{
    m_api = api;
    if (api == nullptr)
        return;
    MapCoordinates::ReadHardwareLimits("MaxCellSizeCL", &m_maxCellSize, sizeof m_maxCellSize, "MaxNumberOfCellsCL",
                                       &m_maxCells, sizeof m_maxCells);
    MapCoordinates::ReadHardwareLimits("MaxNumberOfIntervalsCL", &m_maxIntervals, sizeof m_maxIntervals,
                                       "MaxNumberOfPointsCL", &m_maxPoints, sizeof m_maxPoints);
    // The engine makes no coverage grid without a section (and scales the
    // edges by the swath): until the first configuration names the
    // implement's sections, the layer has one across a metre.
    static constexpr MEPSectionOffset kPlaceholder{0.0f, 1.0f};
    MEPPathParameters path;
    path.swathWidth = 1.0f;
    path.colour = 9;
    path.cellSize = static_cast<float>(m_maxCellSize);
    path.cells = m_maxCells;
    path.intervals = m_maxIntervals;
    path.pointsPerSection = m_maxPoints;
    path.further1 = 0;
    path.further2 = 2048;
    m_layer = api->CreateSectionalPathLayer("CoverageLayer", path, 1, &kPlaceholder);
    if (m_layer == nullptr)
        return;
    m_layer->SetSingleColourMode(true);
    m_layer->SetLegend({MEPLegendEntry{0.0f, 2.0f, 1}});
}

void CoverageLayerManager::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_MAPPING_CLEAR_SPECIFIC_DATA:
        HandleClearSpecificData(message);
        break;
    case MT_MAPPING_CLEAR_DATA:
        switch (At<std::uint32_t>(message, 20)) {
        case 0:
            ClearStoredCoverage(UuidText(BDC_ERID()).c_str(), FieldText().c_str());
            break;
        case 1:
            ClearStoredCoverage("*", "*");
            break;
        default:
            break;
        }
        break;
    case MT_MAPPING_SET_GAI_EFFECT:
        if (m_layer != nullptr)
            m_layer->SetShowMarks(At<std::uint8_t>(message, 20) != 0);
        break;
    case MT_POINT_DATA:
        if (At<void*>(message, offsetof(IPCDataObjectUpdateMessage, DataObject)) != nullptr)
            HandlePoint(message);
        break;
    default:
        break;
    }
}

void CoverageLayerManager::HandleClearSpecificData(const IPCMessage& message)
{
    // The text becomes a folder name in the engine: take it bounded, and only
    // when it is a field id.
    char text[kClearTextLength + 1] = {};
    if (message.Size() >= kClearTextOffset + kClearTextLength)
        std::memcpy(text, message.Bytes() + kClearTextOffset, kClearTextLength);
    BDC_UUID field;
    if (!field.Parse(text)) {
        DebugHistoryLog(&GuidanceMappingLog(), "CoverageLayerManager: MT_MAPPING_CLEAR_SPECIFIC_DATA without a field id, ignored");
        return;
    }
    ClearStoredCoverage(UuidText(BDC_ERID()).c_str(), field.ToString(false).c_str());
}

std::string CoverageLayerManager::FieldText() const { return UuidText(m_currentField); }

void CoverageLayerManager::ClearStoredCoverage(const char* farmTag, const char* fieldTag)
{
    if (m_api == nullptr)
        return;
    m_api->DeleteAllStoredLayers(farmTag, fieldTag);
    ClearLayer();
    MapCoordinates::InvalidateContext();
    m_fixNext = true;
}

// ---- Points ----

void CoverageLayerManager::HandlePoint(const IPCMessage& message)
{
    MapLoggingPointDataObjectReader point(message.Bytes());
    if (!point.IsValid())
        return;
    FDSRConfigDataObjectReader config(point.GetConfigurationData());
    const std::int32_t equipment = config.GetImplementDataRevision();
    // Another field with the same equipment is a change too: its passes
    // would otherwise be drawn into, and stored with, the last field's
    // coverage, and the last field's coverage never stored.
    BDC_ERID field;
    const bool otherField = m_equipmentSeen && config.GetFieldERID(field) && field != m_currentField;
    if (!m_equipmentSeen || equipment != m_lastEquipment || otherField) {
        m_equipmentSeen = true;
        m_lastEquipment = equipment;
        OnConfigurationChanged(config);
    }
    FDSRRunTimeDataObjectReader runTime(point.GetRunTimeData());
    FDSRRuntimeNavigationSet navigation;
    const bool haveNavigation = runTime.GetNavigationSet(navigation);
    UpdatePendingPoint(config, haveNavigation ? &navigation : nullptr);
}

bool CoverageLayerManager::UpdateSections(const FDSRConfigDataObjectReader& config)
{
    FDSREquipmentConfiguration* equipment = nullptr;
    FDSRConfigDataObjectReader::SectionList sections;
    if (!config.GetPrimaryEquipment(equipment, sections) || equipment == nullptr) {
        m_implementWidth = 0.0;
        return false;
    }
    const std::uint32_t previous = m_sectionCount;
    m_sectionIds.fill(0);
    m_sectionEdges.fill(MEPSectionOffset{});
    std::fill(m_sectionValues.begin(), m_sectionValues.end(), 0.0f);
    m_sectionCount = static_cast<std::uint32_t>(sections.size());
    if (m_sectionCount >= 1 && m_sectionCount <= kMaxSections) {
        double sum = 0.0;
        for (std::uint32_t i = 0; i < m_sectionCount; ++i) {
            m_sectionIds[i] = sections[i]->SectionId;
            bool ok = false;
            const double width = Metres(sections[i]->Width, ok);
            if (!ok)
                continue;
            m_sectionEdges[i] = MEPSectionOffset{static_cast<float>(sum), static_cast<float>(sum + width)};
            sum += width;
        }
    }
    bool ok = false;
    m_implementWidth = Metres(equipment->Settings.WorkingWidth, ok);
    return m_sectionCount != previous;
}

void CoverageLayerManager::OnConfigurationChanged(const FDSRConfigDataObjectReader& config)
{
    BDC_ERID field;
    const bool fieldChanged = config.GetFieldERID(field) && field != m_currentField;
    const bool sectionsChanged = UpdateSections(config);
    if (fieldChanged || sectionsChanged) {
        DebugHistoryLog(Periodic(), "SaveLayer: isFld=%d isNSect=%d", fieldChanged ? 1 : 0, sectionsChanged ? 1 : 0);
        SaveLayer();
    }
    DebugHistoryLog(Periodic(), "SetWidth: impW=%d.%07u NumSec=%d", DoubleIntegerPart(m_implementWidth),
                    DoubleFractionE7(m_implementWidth), m_sectionCount);
    if (m_layer != nullptr) {
        m_layer->SetPathWidth(static_cast<float>(m_implementWidth));
        m_layer->ChangeSections(static_cast<float>(m_implementWidth), m_sectionCount, m_sectionEdges.data());
    }
    if (m_firstLoad || fieldChanged || sectionsChanged) {
        if (fieldChanged)
            m_currentField = field;
        DebugHistoryLog(Periodic(), "LoadLayer: isFL=%d isFC=%d IsNSect=%d", m_firstLoad ? 1 : 0,
                        fieldChanged ? 1 : 0, sectionsChanged ? 1 : 0);
        LoadLayer();
        m_firstLoad = false;
    }
}

void CoverageLayerManager::UpdatePendingPoint(const FDSRConfigDataObjectReader& config,
                                              const FDSRRuntimeNavigationSet* navigation)
{
    bool anyOn = false;
    for (std::uint32_t i = 0; i < kMaxSections; ++i) {
        const bool on = i < m_sectionCount && config.IsSectionRecording(m_sectionIds[i]);
        m_sectionValues[i] = on ? 1.0f : 0.0f;
        anyOn = anyOn || on;
    }
    m_pendingAction = 0;
    m_pendingPointValid = false;
    if (navigation != nullptr) {
        const FDSRRuntimeNavigationInformation& implement = (*navigation)[kNavigationImplement];
        if (implement.HasGPSData && implement.Position.IsLatLonSet()) {
            MapCoordinates::Point point;
            MapCoordinates::Point heading;
            m_converter.ConvertPosition(m_currentField, implement.Position, point, heading, anyOn || m_fixNext);
            m_fixNext = false;
            m_pendingPoint = MEPPoint{point.x, point.y};
            m_pendingHeading = MEPPoint{heading.x, heading.y};
            m_pendingMark = implement.AccuracyClass;
            m_pendingPointValid = true;
        }
    }
    if (anyOn) {
        if (!m_pendingPointValid || m_fillState == FillFull)
            anyOn = false;
        else
            m_pendingAction = 1;
    }
    if (m_sectionsWereOn && !anyOn)
        m_pendingAction = 2;
    m_sectionsWereOn = anyOn;
}

void CoverageLayerManager::AddCoveragePoint()
{
    if (m_pendingAction == 1 && m_pendingPointValid) {
        AddPoint();
    } else if (m_pendingAction == 2) {
        if (m_pendingPointValid)
            AddPoint();
        EndPass();
    }
}

void CoverageLayerManager::AddPoint()
{
    if (m_layer == nullptr)
        return;
    const std::vector<float> values(m_sectionValues.begin(), m_sectionValues.begin() + m_sectionCount);
    switch (m_workingCoverage.Decide(m_pendingPoint.x, m_pendingPoint.y, values)) {
    case WorkingCoverage::Extend:
        m_layer->MovePointWithDirection(m_pendingPoint.x, m_pendingPoint.y, m_pendingHeading.x, m_pendingHeading.y);
        return;
    case WorkingCoverage::Skip:
        return;
    case WorkingCoverage::Add:
        break;
    }
    if (!m_layer->AddSectionPoint(m_pendingPoint.x, m_pendingPoint.y, m_pendingHeading.x, m_pendingHeading.y, values,
                                  m_pendingMark, 0.0f))
        return;
    if (m_pointsSinceFillCheck++ >= kFillCheckPoints)
        CheckFill();
    m_layerChanged = true;
}

void CoverageLayerManager::EndPass()
{
    if (m_layer != nullptr)
        m_layer->EndLine();
    m_workingCoverage.Reset();
    m_layerChanged = true;
}

void CoverageLayerManager::CheckFill()
{
    const std::int32_t percent = m_layer != nullptr ? m_layer->GetFillPercentage() : 0;
    if (percent < 90) {
        m_fillState = FillNormal;
    } else if (percent < 99) {
        if (m_fillState != FillWarned) {
            SendMessageToUI(MT_COVERAGE_LAYER_NEARLY_FULL);
            m_fillState = FillWarned;
        }
    } else if (m_fillState != FillFull) {
        SendMessageToUI(MT_COVERAGE_LAYER_FULL);
        m_fillState = FillFull;
    }
    m_pointsSinceFillCheck = 0;
}

// ---- Store, load, clear ----

void CoverageLayerManager::SaveLayer()
{
    DebugHistoryLog(Periodic(), "SaveLayer: Cptr=%d isLD=%d isFD=%d", m_layer != nullptr ? 1 : 0,
                    m_layerChanged ? 1 : 0, m_layerLoaded ? 1 : 0);
    if (m_layer == nullptr || !m_layerChanged || !m_layerLoaded)
        return;
    m_layer->StoreLayer(UuidText(BDC_ERID()).c_str(), FieldText().c_str());
    DebugHistoryLog(Periodic(), "StoreLayer done");
    DebugPrintf("CLM: StoreLayer\n");
    m_layerChanged = false;
}

void CoverageLayerManager::LoadLayer()
{
    if (m_layer == nullptr)
        return;
    const std::string field = FieldText();
    const bool loaded = m_layer->LoadLayer(UuidText(BDC_ERID()).c_str(), field.c_str());
    DebugPrintf("LoadLayer(field=%s;IsS=%d)\n", field.c_str(), loaded ? 1 : 0);
    // No coverage of the old field may stay on the new one.
    if (!loaded)
        ClearLayer();
    DebugPrintf("CLM: LoadLayer\n");
    m_workingCoverage.Reset();
    m_layerLoaded = true;
    SendBSCMapLayerStatusMsg();
    m_layerChanged = false;
    m_fillState = FillNormal;
    CheckFill();
}

void CoverageLayerManager::ClearLayer()
{
    if (m_layer == nullptr)
        return;
    DebugPrintf("CLM: ClearLayer\n");
    m_layer->Clear();
    m_workingCoverage.Reset();
    m_layerChanged = false;
    // An empty layer is not full: recording goes on at once.
    m_fillState = FillNormal;
    m_pointsSinceFillCheck = 0;
    DebugHistoryLog(Periodic(), "ClearLayer done");
}

void CoverageLayerManager::SaveCoverage()
{
    DebugHistoryLog(Periodic(), "Start saving layer...");
    SaveLayer();
    m_layerLoaded = false;
    m_firstLoad = true;
    DebugHistoryLog(Periodic(), "Done saving layer!");
}

// ---- Senders ----

void CoverageLayerManager::SendMessageToUI(std::uint32_t type)
{
    ByteMessage message;
    std::memset(&message, 0, sizeof message);
    message.Header.MessageType = type;
    message.Header.MessageLength = sizeof message;
    message.Header.TimeStamp = TimerServiceGetTimestamp();
    message.Value = 1;
    if (m_uiClient->SendMessage(&message, kFillMessageTimeoutMs, 0) != SC_SUCCESS)
        DebugHistoryLog(&GuidanceMappingLog(), "CoverageLayerManager::SendMessageToUI of type %d failed", type);
}

void CoverageLayerManager::SendBSCMapLayerStatusMsg()
{
    ByteMessage message;
    std::memset(&message, 0, sizeof message);
    message.Header.MessageType = MT_OSM_LAYER_STATUS;
    message.Header.MessageLength = sizeof message;
    message.Header.TimeStamp = TimerServiceGetTimestamp();
    message.Header.SenderQueueId = kMapplicationQueueId;
    // Section control loads its own coverage only once the map's is in.
    message.Value = m_layerLoaded ? 1 : 0;
    if (m_sectionControlClient->SendMessage(&message, 0, 0) != SC_SUCCESS)
        DebugHistoryLog(&GuidanceMappingLog(), "CoverageLayerManager::SendBSCMapLayerStatusMsg failed");
    if (m_uiClient->SendMessage(&message, 0, 0) != SC_SUCCESS)
        DebugHistoryLog(&GuidanceMappingLog(), "CoverageLayerManager::SendBSCMapLayerStatusMsg to UI failed");
}
