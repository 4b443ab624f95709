#pragma once

#include <array>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/CurvedTrackOrigin.hpp"
#include "CurvedTrack/CurvedTrackRecordedDataInterface.hpp"
#include "CurvedTrack/NavigateCurvedTrack.hpp"
#include "CurvedTrack/SearchCurvedTrack.hpp"
#include "CurvedTrack/SegmentListMessage.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TrackAndError/RecordCurvedTrack.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

class GuidanceCurvedPredictedSegments;

// What the curved mode needs of its task beyond the client list: a free
// predicted-segments object for the map, the current mode number, where the
// machine stands for recording, and implement guidance's curve hooks.
class CurvedTrackParent {
public:
    virtual GuidanceCurvedPredictedSegments* GetCurvedPredictedSegmentsObject() const = 0;
    virtual std::uint32_t GetTrackingModeNumber() const = 0;
    virtual bool GetGuidancePosition(GPSPosition& out, bool preferMachine) const = 0;
    virtual bool GetAlternatePredictedSegments(SegmentListMessage& out) const = 0;
    virtual void GetImplementLocalOffsets(double& north, double& east) = 0;
    virtual void ResetAlternateHistory(bool changed) = 0;

protected:
    ~CurvedTrackParent() = default;
};

// Tracking mode 3, the adaptive curve: the operator records passes of a
// field, the mode stores them and guides along the pass one spacing beside
// the nearest stored one (or on it, in curve repeat mode). Every fix it finds
// or follows the stored track in the track's local millimetre frame, hands
// the segment under the vehicle to the track-and-error data as its line,
// records the fix while recording and publishes the segments ahead for the
// map. At the end of a stored pass it builds a short straight continuation
// with a pass on each side (kept in a store of its own that is never saved)
// and copies the one the operator engages steering on into the field's
// track. Runs on the track-and-error thread only; logs to "T&E CurvedTrack".
class CurvedTrackTask : public TrackingModeTask {
public:
    static constexpr std::int32_t kNoSegment = 999999;
    static constexpr std::uint32_t kMaxPublishedPredicted = 98;
    static constexpr std::uint32_t kMaxPublishedExtension = 60;

    // 300 ft of straight continuation, cut into pieces of at most 60 ft.
    static constexpr double kExtensionLength = 91440.0;
    static constexpr double kPieceLength = 18288.0;
    static constexpr double kShortestPiece = 1524.0;
    static constexpr double kStoredLead = 35000.0;
    // Up to 7 inches left of the line the base is built from the vehicle.
    static constexpr double kBuildFromPositionError = 177.8;
    static constexpr std::uint8_t kMaxCollected = 18;
    static constexpr std::uint8_t kMaxPieces = 20;

    CurvedTrackTask();
    ~CurvedTrackTask() override;

    void SetCurvedParent(CurvedTrackParent* parent) { m_curvedParent = parent; }

    void Exit() override;
    void AppsDataNotSafe() override;
    void AppsDataReady() override;
    bool SetTrackSpacing(double spacing) override;
    void SetSteeringActive(bool active) override;
    bool ShiftToCenter() override;
    bool ShiftTrack(double distance) override;
    bool ClearShifts() override;
    std::uint8_t GetSteeringCapability() override;
    bool SupportsImplementGuidance() override;
    int SetCurvedTrackRecordingStatus(std::uint32_t status) override;
    void ClearCurvedTrackData(std::uint8_t allFields) override;
    void SetFieldTagId(BDC_ERID id) override;
    void SetEndOfPathState(bool state) override;
    void SetSharpCurveState(bool state) override;
    int PublishPredictedSegments(bool refresh) override;
    int SetPredictedSegments(const SegmentListMessage& segments) override;
    int SetExtensionSegments(const SegmentListMessage& segments) override;
    void SetTightTurnRadius(double radius) override;
    void SetTightTurns(bool on) override;
    void SetCurveRepeatMode(const std::uint8_t* mode) override;
    void SetEndOfPathTransitionMode(const std::uint16_t* value) override;
    void SetCurveTrackRecordingMode(const std::uint16_t* value) override;
    bool EnterExtensionNavigation() override;
    bool IsExtensionTrack(const std::int32_t* segmentId) override;
    bool IsExtensionEndTrack(const std::int32_t* segmentId) override;
    bool DetermineTrack() override;
    bool CheckTrack() override;

    // The task's start and stop: the navigator's work points live between.
    void StartNavigator();
    void StopNavigator();

    // The local frame, for implement guidance.
    const GPSPosition& GetOriginPosition() const { return m_originPosition; }
    const CurvedTrackOrigin& GetOrigin() const { return m_origin; }

    std::int32_t GetCurrentSegmentId() const { return m_currentSegmentId; }
    // Ids up to the point count, or one of the navigator's own segments.
    bool SetCurrentSegmentId(std::int32_t id);
    std::uint32_t GetPointCount() const { return m_pointCount; }
    void SetPointCount(std::uint32_t count) { m_pointCount = count; }
    double GetTrackSpacing() const { return m_trackSpacing; }
    std::int8_t GetDirection() const { return m_direction; }
    bool IsRecordInterfaceReady() const { return m_recordInterfaceReady != 0; }
    bool IsExtensionActive() const { return m_extensionActive != 0; }
    std::int32_t GetExtensionAnchor() const { return m_extensionAnchor; }
    std::int32_t GetBaseFirst() const { return m_baseFirst; }
    std::int32_t GetBaseLast() const { return m_baseLast; }
    std::int32_t GetPassFirst(std::size_t i) const { return m_passFirst[i]; }
    std::int32_t GetPassLast(std::size_t i) const { return m_passLast[i]; }
    const CurveTrackSegmentContainer& GetExtensionBase() const { return m_extensionBase; }
    const CurveTrackSegmentContainer& GetExtensionPass(std::size_t i) const { return m_extensionPass[i]; }
    bool IsBaseStored() const { return m_baseStored != 0; }
    bool IsPassStored() const { return m_passStored != 0; }
    std::uint32_t GetRecordState() const { return m_recorder.GetRecordState(); }
    CurvedTrackRecordedDataInterface& GetRecordedData() { return m_recordedData; }
    CurvedTrackRecordedDataInterface& GetExtensionData() { return m_extensionData; }
    NavigateCurvedTrack& GetNavigator() { return m_navigator; }

private:
    bool ToLocal(const GPSPosition& source, double& north, double& east) const;
    static double SlopeCorrectedSpacing(double spacing, float a, float b);
    bool SetTrackLineFromSegment();
    bool SetupRecordInterface(bool report);
    void LoadOrigin();
    void ChangeField(const BDC_ERID& tag, bool force);
    void Reset();
    void ResetTrack();
    void GiveOriginToCurvedPath();
    void NavigateStoredTrack(float heading, bool& answer);
    void RecordFix();

    // Extension passes.
    void FindAnchor();
    bool BuildExtension();
    bool CheckNavigatedSegmentLength(std::uint8_t& count, double& total, CurveTrackSegmentContainer& out);
    bool BuildFromAnchor();
    bool BuildFromPosition();
    static void SplitIntoPieces(const CurvedTrackLineSegment& segment, std::uint8_t maximum,
                                CurveTrackSegmentContainer& out);
    void CleanSegments(CurveTrackSegmentContainer& list);
    void MakeExtensionPasses();
    void WriteExtensionData();
    void PublishExtensionSegments();
    void ExitExtensionMode();
    void SetupNavigationForEnteringField();
    void CheckForStoringExtension(std::uint8_t flag);
    void StoreExtensionBase();
    void StoreExtensionPass(std::size_t i);
    void ExtendLastStoredPass();
    void AppendExtensionPoint(bool unusable, double east, double north, float rollCosine);
    void AppendEndMarkerCounted(const char* text);
    bool IsAtExtensionExit(std::int32_t id) const;
    bool IsOnExtensionPass(std::size_t& index) const;
    double OnLineThreshold() const;
    bool LeaveExtensionOnRecord() const;
    bool LoadStoredSegment(std::int64_t id, int direction, CurvedTrackLineSegment& out);
    void UseRecordedData(GuidanceRecordedDataRead* reader);

    RecordCurvedTrack m_recorder;
    SearchCurvedTrack m_search;
    NavigateCurvedTrack m_navigator;
    GPSPosition m_originPosition{GPSPosition::UNITS_MILLIMETRES};
    CurvedTrackOrigin m_origin;
    CurvedTrackLineSegment m_currentSegment;
    double m_trackSpacing = 0.0;
    std::uint32_t m_pointCount = 0;
    std::int32_t m_currentSegmentId = kNoSegment;
    std::int32_t m_previousSegmentId = kNoSegment;
    double m_positionNorth = 0.0;
    double m_positionEast = 0.0;
    BDC_ERID m_fieldTag{};
    std::uint8_t m_recordInterfaceReady = 0;
    std::uint8_t m_onLineRecording = 0;
    SegmentListMessage m_predicted;
    std::uint32_t m_offsetPasses = 1;
    CurvedTrackRecordedDataInterface m_recordedData;
    std::int8_t m_direction = 1;
    std::int32_t m_lastGear = 3;
    std::uint8_t m_curveRepeatMode = 0;
    std::uint8_t m_justFound = 0;
    std::uint8_t m_recordingModeFlag = 0;
    std::uint8_t m_extensionAtEndOfPath = 0;
    std::uint8_t m_extensionActive = 0;
    std::uint8_t m_baseStored = 0;
    std::uint8_t m_passStored = 0;
    std::uint8_t m_atExtensionExit = 0;
    std::uint8_t m_predictedUpdateFlag = 0;
    std::int32_t m_extensionAnchor = kNoSegment;
    std::int32_t m_baseFirst = kNoSegment;
    std::int32_t m_baseLast = kNoSegment;
    std::array<std::int32_t, 2> m_passFirst{kNoSegment, kNoSegment};
    std::array<std::int32_t, 2> m_passLast{kNoSegment, kNoSegment};
    CurveTrackSegmentContainer m_extensionBase;
    std::array<CurveTrackSegmentContainer, 2> m_extensionPass;
    CurvedTrackRecordedDataInterface m_extensionData;
    SegmentListMessage m_extensionSegments;
    CurvedTrackParent* m_curvedParent = nullptr;
};
