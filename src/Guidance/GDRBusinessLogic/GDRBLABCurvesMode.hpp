#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/ABCurveRegenerationDecider.hpp"
#include "GDRBusinessLogic/GuidanceCurveSummary.hpp"
#include "GDRBusinessLogic/GuidanceLineCatalog.hpp"

class DebugHistory;
class GDRBusinessLogicTask;
class GuidanceContextData;
class IClientAssociation;
class IPCMessage;

// AB-curve guidance on the business logic's side. Track and error records
// and keeps the curve itself; this side starts, pauses and stops recording,
// asks track and error to edit, save, cancel or remove the curve (removal
// from the catalog waits for its acknowledgement), keeps the tag and a
// summary of the curve in use for the pages, and tells the regeneration
// decider the curve's and the implement's spacing.
class GDRBLABCurvesMode : public IGuidanceLineOwner {
public:
    // Record states, as MT_CURVED_TRACK_RECORD_STATUS carries them.
    static constexpr std::uint32_t STOPPED = 0;
    static constexpr std::uint32_t PAUSED = 1;
    static constexpr std::uint32_t RECORDING = 2;

    // trackError: the association the decider asks for a regeneration on.
    GDRBLABCurvesMode(GDRBusinessLogicTask* task, IClientAssociation* trackError);
    ~GDRBLABCurvesMode() override;
    GDRBLABCurvesMode(const GDRBLABCurvesMode&) = delete;
    GDRBLABCurvesMode& operator=(const GDRBLABCurvesMode&) = delete;

    void Enter();
    void HandleNoGPS();
    void ProcessMessage(const IPCMessage& message);
    void HandleUIEvent(const IPCMessage& message);
    void SetDefaults();
    void LoadContext(const GuidanceContextData& context);
    void SaveContext(GuidanceContextData& context) const;
    void AppsDataIsNotSafeToUse();

    bool IsRecording() const { return m_recordState != STOPPED; }
    std::uint32_t GetRecordState() const { return m_recordState; }
    const GuidanceCurveSummary& GetCurveSummary() const { return m_curveSummary; }
    double GetTotalShift() const { return m_curveSummary.TotalShift(); }
    void SetImplementTrackSpacing(double spacing) { m_regenerationDecider.SetImplementSpacing(spacing); }
    ABCurveRegenerationDecider& GetDecider() { return m_regenerationDecider; }
    GuidanceLineCatalog& GetCatalog() { return m_curves; }

    // 1 when the tagged curve (or none, for the zero tag) is now in use, 6
    // when it could not be loaded (the summary is then empty).
    std::uint32_t LoadCurve(const BDC_ERID& tag);
    void NotifyCurveChanged(std::uint32_t event, std::uint32_t status);
    BDC_ERID GetOnlyCurveTag() const { return m_curves.GetOnlyTag(); }
    void ClearCurveSummary() { m_curveSummary = GuidanceCurveSummary(); }

    // The catalog access's side.
    BDC_ERID& CurrentTag() override { return m_currentTag; }
    std::uint32_t LoadLine(const BDC_ERID& tag) override { return LoadCurve(tag); }
    void NotifyLineChanged(std::uint32_t event, std::uint32_t status) override { NotifyCurveChanged(event, status); }
    void ClearLine() override { ClearCurveSummary(); }

    static DebugHistory& DebugLog();
    static DebugHistory& PeriodicLog();

private:
    void StartRecording();
    void SetRecordState(std::uint32_t state);
    void HandleCurvedTrackData(const IPCMessage& message);
    void HandleTrackSpacing(const IPCMessage& message);
    void Report(std::uint32_t status, std::uint32_t event, double value);
    void ReportRecordState(std::uint32_t event, std::uint32_t status);

    GDRBusinessLogicTask* m_task;
    ABCurveRegenerationDecider m_regenerationDecider;
    BDC_ERID m_currentTag;
    GuidanceCurveSummary m_curveSummary;
    std::uint32_t m_recordState = STOPPED;
    GuidanceLineCatalog m_curves;
};
