#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "CurvedTrack/ABCurvesRecordedDataInterface.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/CurvedTrackOrigin.hpp"
#include "CurvedTrack/NavigateABCurves.hpp"
#include "CurvedTrack/SearchABCurves.hpp"
#include "CurvedTrack/SegmentListMessage.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TrackAndError/RecordCurvedTrack.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

class CurvedTrackParent;

// Tracking mode 4, the AB curve. The operator drives a curve once from A to
// B; the mode records it as track 0, checks that it can be driven and keeps
// it in the field's AB-curve item. While the field is worked it builds the
// offset tracks one spacing apart on both sides, a few segments per fix and
// only as far out as the vehicle needs them, checks each before keeping it,
// finds the track the vehicle is on and hands the straight piece of it under
// the vehicle to the track-and-error data as the guidance line. A stored
// curve is loaded by its id, and can be shifted, edited, cancelled, removed
// and have its tracks made again. Track-and-error thread only; logs to
// "ABCurvesLog", its per-fix trace to "T&E Performance".
class ABCurvesTask : public TrackingModeTask {
public:
    static constexpr std::uint32_t kNoSegment = 999999;
    static constexpr std::int32_t kNoNegativeLimit = -2147483647;
    static constexpr std::int32_t kNoPositiveLimit = 2147483647;
    static constexpr std::uint32_t kInitialTracks = 5;
    static constexpr std::uint8_t kBurst = 10;
    static constexpr std::uint32_t kExtensionPoints = 5;
    static constexpr double kReach = 400000.0;
    static constexpr double kOnTrackFactor = 0.4;
    static constexpr std::uint32_t kMaxPublishedPredicted = 98;
    static constexpr std::uint32_t kSavePriority = 253;

    ABCurvesTask();
    ~ABCurvesTask() override;

    void SetCurvedParent(CurvedTrackParent* parent) { m_curvedParent = parent; }

    void Exit() override;
    void AppsDataNotSafe() override;
    void SaveABCurve() override;
    bool SetTrackSpacing(double spacing) override;
    bool ShiftToCenter() override;
    bool ShiftTrack(double distance) override;
    bool ClearShifts() override;
    std::uint8_t GetSteeringCapability() override;
    int SetCurvedTrackRecordingStatus(std::uint32_t status) override;
    void SetFieldTagId(BDC_ERID id) override;
    void SetABCurveTagId(BDC_ERID id) override;
    void SetEndOfPathState(bool state) override;
    void SetSharpCurveState(bool state) override;
    int PublishPredictedSegments(bool refresh) override;
    int SetPredictedSegments(const SegmentListMessage& segments) override;
    std::uint8_t CancelABCurve(const IPCBasicMessage* message) override;
    std::uint8_t RemoveABCurve(const IPCBasicMessage* message) override;
    bool EditABCurve(const IPCBasicMessage* message) override;
    void SetTightTurnRadius(double radius) override;
    void SetTightTurns(bool on) override;
    bool DetermineTrack() override;
    bool CheckTrack() override;

    void RegenerateABCurveTracks();
    bool IsABCurveReady() const;
    void StartNavigator() { m_navigator.CreatePoints(); }
    void StopNavigator() { m_navigator.DeletePoints(); }

    // Track generation and the checks of a track (defined beside the mode,
    // in ABCurvesTaskTracks.cpp).
    void GenerateTracks();
    bool ValidateTrack(bool selfCrossingCheck, bool tightInsideCheck, bool removeHooks);
    bool FindHeadingJump(std::uint32_t count, double threshold, std::uint32_t& index);
    std::uint32_t RemoveHook(std::uint32_t count);
    bool CheckSelfCrossing(std::uint32_t count);
    bool CheckCrossingPreviousTrack(std::uint32_t count);
    bool CheckTooTightInside(std::uint32_t count);

    ABCurvesRecordedDataInterface& GetRecordedData() { return m_recordedData; }
    NavigateABCurves& GetNavigator() { return m_navigator; }
    SearchABCurves& GetSearch() { return m_search; }
    std::int32_t GetCurrentTrackNumber() const { return m_currentTrack; }
    void SetCurrentTrackNumber(std::int32_t track) { m_currentTrack = track; }
    std::int32_t GetNegativeLimit() const { return m_negativeLimit; }
    std::int32_t GetPositiveLimit() const { return m_positiveLimit; }
    std::uint32_t GetCurrentSegmentId() const { return m_currentSegmentId; }
    std::uint32_t GetRecordedPointCount() const { return m_recordedPointCount; }
    std::uint32_t GetRecordState() const { return m_recorder.GetRecordState(); }
    std::int8_t GetTravelDirection() const { return m_travelDirection; }
    double GetTrackSpacing() const { return m_trackSpacing; }
    bool IsCurveLoaded() const { return m_curveLoaded; }
    bool IsCurveUsable() const { return m_curveUsable; }
    bool IsGenerating() const { return m_generating; }
    bool IsGenerationPending() const { return m_generateTracks || m_extendFromCurrent || m_generating; }
    const GPSPosition& GetShiftedOrigin() const { return m_shiftedOrigin; }
    const CurvedTrackOrigin& GetOrigin() const { return m_origin; }
    void SetVehicleOffsets(double north, double east)
    {
        m_vehicleNorth = north;
        m_vehicleEast = east;
    }

private:
    // Tests set the generation state directly.
    friend class ABCurvesTaskProbe;

    bool GetVehicleOffset(const GPSPosition& position, double& north, double& east) const;
    void LoadABCurve();
    void SetUpOrigin();
    void RecordFix();
    void StopRecording();
    bool SetBPointFromTrack(bool skipExtension);
    bool AddEndExtension();
    bool RemoveExtensionPoints(bool atStart);
    void SaveABCurvesToFlash();
    void EndTrackGeneration();
    void BackUpStoredCurve();
    void RestoreStoredCurve();
    void ResetABCurve();
    void ResetState();
    void ClearLimits();
    bool SearchForSegment(float heading, CurvedTrackLineSegment& found, bool& generationRequested);
    bool SearchAlongTrack(bool alongTrackTest, CurvedTrackLineSegment& found);
    bool ExtensiveSearch(CurvedTrackLineSegment& found, std::int32_t& track);
    bool InitialTracksMissing() const;
    bool NavigateCurrentSegment(float heading, bool newSearch);
    bool SetTrackLineFromSegment();
    void ClearNavigation();
    std::int32_t ComputeTrackNumber(const CurvedTrackLineSegment& segment) const;
    bool IsWithinReach(std::int32_t track);
    bool StoreShift(double distance, float heading, bool clear);
    void SendTooFar(bool tooFar);
    void SendTrackSpacing(double spacing);

    RecordCurvedTrack m_recorder;
    SearchABCurves m_search;
    NavigateABCurves m_navigator;
    GPSPosition m_shiftedOrigin{GPSPosition::UNITS_MILLIMETRES};
    CurvedTrackOrigin m_origin;
    CurvedTrackLineSegment m_currentSegment;
    std::uint32_t m_recordedPointCount = 0;
    std::uint32_t m_currentSegmentId = kNoSegment;
    std::uint32_t m_previousSegmentId = kNoSegment;
    std::uint32_t m_lastNavigatedSegmentId = kNoSegment;
    double m_vehicleNorth = 0.0;
    double m_vehicleEast = 0.0;
    BDC_ERID m_fieldId{};
    BDC_ERID m_curveId{};
    bool m_curveLoaded = false;
    SegmentListMessage m_predicted;
    std::int32_t m_currentTrack = 0;
    ABCurvesRecordedDataInterface m_recordedData;
    std::int8_t m_travelDirection = 1;
    std::uint32_t m_gearAtLastNavigation = 0;
    bool m_generateTracks = false;
    bool m_extendFromCurrent = false;
    bool m_generating = false;
    std::uint8_t m_generationCount = 0;
    bool m_recordingSession = false;
    bool m_curveUsable = false;
    bool m_tooFarReported = false;
    std::int32_t m_negativeLimit = kNoNegativeLimit;
    std::int32_t m_positiveLimit = kNoPositiveLimit;
    std::int32_t m_lastFoundTrack = 0;
    struct Backup {
        double aLatitude = 0.0;
        double aLongitude = 0.0;
        double bLatitude = 0.0;
        double bLongitude = 0.0;
        std::uint32_t segments = 0;
        double eastShift = 0.0;
        double northShift = 0.0;
    } m_backup;
    bool m_restoreOnExit = false;
    double m_trackSpacing = 0.0;
    CurvedTrackParent* m_curvedParent = nullptr;
};
