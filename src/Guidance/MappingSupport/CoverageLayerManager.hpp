#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "IPC/ClientAssociation.hpp"
#include "MappingEngineProxy/MEPRequest.hpp"
#include "MappingSupport/WorkingCoverage.hpp"
#include "MappingUtilities/MapCoordinates.hpp"

class FDSRConfigDataObjectReader;
class FDSRRuntimeNavigationSet;
class IPCMessage;
class MappingEngineProxyAPI;
class SectionalPathLayer;

// Keeps the coverage layer ("CoverageLayer") of the current field: it follows
// the implement's sections from the documentation configuration, adds a
// coverage point for each logged map point while sections are on, stores the
// layer when the field or the sections change or the card becomes unsafe,
// loads the stored coverage of the new field, warns when the layer fills up
// and clears stored coverage on request.
class CoverageLayerManager {
public:
    static constexpr std::uint32_t kMaxSections = 16;
    static constexpr std::uint32_t kFillCheckPoints = 99;

    enum FillState : std::int32_t { FillNormal = 0, FillWarned = 1, FillFull = 2 };

    CoverageLayerManager();

    void Initialize(MappingEngineProxyAPI* api);
    // The clear messages, MT_MAPPING_SET_GAI_EFFECT and MT_POINT_DATA.
    void ProcessMessage(const IPCMessage& message);
    void SetReversing(bool reversing) { m_workingCoverage.SetReversing(reversing); }
    void AddCoveragePoint();
    void SaveCoverage();

    // Puts other senders in place of the manager's own (tests record what is
    // sent); null gives its own back.
    void SetClients(IClientAssociation* ui, IClientAssociation* sectionControl);

    SectionalPathLayer* GetLayer() const { return m_layer; }
    std::int32_t GetFillState() const { return m_fillState; }
    const BDC_ERID& GetCurrentField() const { return m_currentField; }
    std::uint32_t GetSectionCount() const { return m_sectionCount; }
    const MEPSectionOffset* GetSectionEdges() const { return m_sectionEdges.data(); }
    bool IsLayerLoaded() const { return m_layerLoaded; }
    bool IsLayerChanged() const { return m_layerChanged; }
    std::int32_t GetPendingAction() const { return m_pendingAction; }

private:
    void HandlePoint(const IPCMessage& message);
    void HandleClearSpecificData(const IPCMessage& message);
    void OnConfigurationChanged(const FDSRConfigDataObjectReader& config);
    bool UpdateSections(const FDSRConfigDataObjectReader& config);
    void UpdatePendingPoint(const FDSRConfigDataObjectReader& config, const FDSRRuntimeNavigationSet* navigation);
    void AddPoint();
    void EndPass();
    void CheckFill();
    void SaveLayer();
    void LoadLayer();
    void ClearLayer();
    void ClearStoredCoverage(const char* farmTag, const char* fieldTag);
    void SendMessageToUI(std::uint32_t type);
    void SendBSCMapLayerStatusMsg();
    std::string FieldText() const;

    MappingEngineProxyAPI* m_api = nullptr;
    std::int32_t m_maxCellSize = 50;
    std::int32_t m_maxCells = 1035;
    std::int32_t m_maxIntervals = 50000;
    std::int32_t m_maxPoints = 50000;
    std::uint32_t m_pointsSinceFillCheck = 0;
    std::int32_t m_fillState = FillNormal;
    SectionalPathLayer* m_layer = nullptr;
    bool m_layerChanged = false;
    bool m_fixNext = false;
    MapCoordinates m_converter;
    BDC_ERID m_currentField;
    bool m_layerLoaded = false;
    bool m_equipmentSeen = false;
    std::int32_t m_lastEquipment = 0;
    std::uint32_t m_sectionCount = 0;
    std::array<std::uint32_t, kMaxSections> m_sectionIds{};
    std::vector<float> m_sectionValues = std::vector<float>(kMaxSections, 0.0f);
    std::array<MEPSectionOffset, kMaxSections> m_sectionEdges{};
    double m_implementWidth = 0.0;
    bool m_sectionsWereOn = false;
    MEPPoint m_pendingPoint;
    MEPPoint m_pendingHeading;
    std::uint32_t m_pendingMark = 255;
    std::int32_t m_pendingAction = 0;
    bool m_pendingPointValid = false;
    bool m_firstLoad = true;
    WorkingCoverage m_workingCoverage;
    ClientAssociation m_ownUiClient;
    ClientAssociation m_ownSectionControlClient;
    IClientAssociation* m_uiClient = &m_ownUiClient;
    IClientAssociation* m_sectionControlClient = &m_ownSectionControlClient;
};
