#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/GuidanceLineCatalog.hpp"
#include "GuidanceData/ABLineMaster.hpp"

class DebugHistory;
class GDRBusinessLogicTask;
class GPSPosition;
class GuidanceContextData;
class IPCMessage;

// Straight (AB line) guidance on the business logic's side: the AB line in
// use in its own master, which track and error and the turn predictor read;
// defining a line by A and B points taken where the machine is, by A and a
// heading, by typed coordinates or by an automatic B point (the mean of five
// positions beyond 15 m from A); and the lines of the current field in the
// spatial catalog. Every result goes to the user interface as a save status.
class GDRBLStraightTrackMode : public IGuidanceLineOwner {
public:
    // A position counts for the automatic B point only farther than this from A (mm).
    static constexpr double AUTO_B_DISTANCE = 15000.0;
    // Searching cycles after which the automatic B point is given up.
    static constexpr std::uint32_t AUTO_B_SEARCH_LIMIT = 225;

    explicit GDRBLStraightTrackMode(GDRBusinessLogicTask* task);
    ~GDRBLStraightTrackMode() override;
    GDRBLStraightTrackMode(const GDRBLStraightTrackMode&) = delete;
    GDRBLStraightTrackMode& operator=(const GDRBLStraightTrackMode&) = delete;

    void Enter();
    // Each valid track data while straight tracking is selected.
    void HandleTrackData(double latitude, double longitude);
    void HandleNoGPS();
    void ProcessMessage(const IPCMessage& message);
    void HandleUIEvent(const IPCMessage& message);
    void SetDefaults();
    void LoadContext(const GuidanceContextData& context);
    void SaveContext(GuidanceContextData& context) const;
    void AppsDataIsNotSafeToUse();

    ABLineMaster& GetMaster() { return m_abLineMaster; }
    bool IsLineModified();
    // A line is being defined: the master holds changes not yet saved.
    bool IsDefiningLine() { return IsLineModified(); }
    std::uint32_t GetAutoBState() const { return m_autoBState; }
    GuidanceLineCatalog& GetCatalog() { return m_lines; }

    // The catalog access's side.
    BDC_ERID& CurrentTag() override { return m_currentTag; }
    std::uint32_t LoadLine(const BDC_ERID& tag) override;
    void NotifyLineChanged(std::uint32_t event, std::uint32_t status) override;
    void ClearLine() override;
    void ResetAutoB() override;

    static DebugHistory& DebugLog();
    static DebugHistory& PeriodicLog();

private:
    void SaveLine();
    void Report(std::uint32_t status, std::uint32_t event, double value = 0.0);
    // 1 farther than AUTO_B_DISTANCE from A, 3 not, 11 without both points.
    std::uint32_t CheckAutoBDistance(double& distance);
    double DistanceFromA();
    void HandleSaveStatus(const IPCMessage& message);
    // A change of the line by the operator: on success the method, and no automatic B.
    void Changed(std::uint32_t status, std::uint32_t method, std::uint32_t event);

    GDRBusinessLogicTask* m_task;
    BDC_ERID m_currentTag;
    ABLineMaster m_abLineMaster;
    std::uint32_t m_autoBState = 0;  // 0 idle, 1 A point set, 2 collecting B positions
    std::uint8_t m_autoBRequested = 0;
    double m_latitudeSum = 0.0;
    double m_longitudeSum = 0.0;
    std::uint32_t m_pointsToCapture = 0;
    std::uint32_t m_searchCycles = 0;
    GuidanceLineCatalog m_lines;
};
