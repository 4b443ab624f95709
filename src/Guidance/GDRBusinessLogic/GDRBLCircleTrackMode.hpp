#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/GuidanceLineCatalog.hpp"
#include "GuidanceData/CircleMaster.hpp"

class DebugHistory;
class GDRBusinessLogicTask;
class GuidanceContextData;
class IPCMessage;

// Circle guidance on the business logic's side (a centre pivot, say): the
// circle in use in its own master, which track and error reads; a circle
// defined by a typed centre or by driving it, in which case track and error
// fits the circle and sends it back; and the circles of the current field in
// the spatial catalog. Results go to the user interface as circle statuses.
class GDRBLCircleTrackMode : public IGuidanceLineOwner {
public:
    explicit GDRBLCircleTrackMode(GDRBusinessLogicTask* task);
    ~GDRBLCircleTrackMode() override;
    GDRBLCircleTrackMode(const GDRBLCircleTrackMode&) = delete;
    GDRBLCircleTrackMode& operator=(const GDRBLCircleTrackMode&) = delete;

    void Enter();
    void HandleNoGPS();
    void ProcessMessage(const IPCMessage& message);
    void HandleUIEvent(const IPCMessage& message);
    void SetDefaults();
    void LoadContext(const GuidanceContextData& context);
    void SaveContext(GuidanceContextData& context) const;
    void AppsDataIsNotSafeToUse();

    CircleMaster& GetMaster() { return m_circleMaster; }
    bool IsCircleModified();
    bool IsDefiningByDriving() const { return m_definingByDriving != 0; }
    GuidanceLineCatalog& GetCatalog() { return m_circles; }

    // 2 when the tagged circle (or none, for the zero tag) is now in use, 7
    // when it could not be loaded (the master is then empty).
    std::uint32_t LoadCircle(const BDC_ERID& tag);
    void NotifyCircleChanged(std::uint32_t event, std::uint32_t status);
    BDC_ERID GetOnlyCircleTag() const { return m_circles.GetOnlyTag(); }

    // The catalog access's side.
    BDC_ERID& CurrentTag() override { return m_currentTag; }
    std::uint32_t LoadLine(const BDC_ERID& tag) override { return LoadCircle(tag); }
    void NotifyLineChanged(std::uint32_t event, std::uint32_t status) override
    {
        NotifyCircleChanged(event, status);
    }
    void ClearLine() override { m_circleMaster.Clear(); }

    static DebugHistory& DebugLog();
    static DebugHistory& PeriodicLog();

private:
    void StartDriving();
    void StopDriving();
    void SaveCircle();
    void HandleSaveStatus(const IPCMessage& message);
    void HandleCircleData(const IPCMessage& message);
    void Report(std::uint32_t status, std::uint32_t event, double value = 0.0);
    void ReportRecordState(std::uint32_t event, std::uint32_t status);
    // From the centre to the machine (mm); 0 without a circle or a position.
    double DistanceFromCenter();

    GDRBusinessLogicTask* m_task;
    BDC_ERID m_currentTag;
    CircleMaster m_circleMaster;
    std::uint8_t m_definingByDriving = 0;
    GuidanceLineCatalog m_circles;
};
