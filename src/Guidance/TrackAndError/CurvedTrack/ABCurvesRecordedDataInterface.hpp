#pragma once

#include <cstdint>

#include "CurvedTrack/ABCurvesRecordedDataRead.hpp"
#include "CurvedTrack/GuidanceRecordedDataInterface.hpp"

// An AB curve and its offset tracks as the AB-curve mode writes them and the
// segment code and the map read them. It is set up by its own Initialize
// (the base one answers false), and it is always saved directly, so the
// background-save switch does nothing. Destroyed through the read side.
class ABCurvesRecordedDataInterface : public GuidanceRecordedDataInterface, public ABCurvesRecordedDataRead {
public:
    using GuidanceRecordedDataInterface::Initialize;
    bool Initialize(const BDC_ERID& fieldId, const BDC_ERID& curveId, std::uint32_t reserved);
    bool InitializeForEditing(const BDC_ERID& fieldId, const BDC_ERID& curveId);

    // To the track being written.
    bool AppendPoint(double east, double north, float rollCosine) override;
    // On an empty track at (0, 0); otherwise at the last point of the
    // current track.
    bool AppendEndMarker() override;
    bool SetShifts(double east, double north) override;
    // An AB curve's origin is its A point.
    bool GetOrigin(double& latitude, double& longitude) override;
    bool GetShifts(double& east, double& north) override;
    bool SaveField() override;
    void Release() override;

    bool SetAPoint(double latitude, double longitude) { return m_storage.SetAPoint(latitude, longitude); }
    bool SetBPoint(double latitude, double longitude) { return m_storage.SetBPoint(latitude, longitude); }
    bool GetBPoint(double& latitude, double& longitude) { return m_storage.GetBPoint(latitude, longitude); }
    // The answer is the heading's.
    bool SetBPointHeadingAndSegments(double latitude, double longitude, float heading, std::uint32_t segments);
    bool SetNumberOfSegments(std::uint32_t count) { return m_storage.SetNumberOfSegments(count); }
    bool GetNumberOfSegments(std::uint32_t& count) { return m_storage.GetNumberOfSegments(count); }
    bool SelectTrack(std::int32_t track) { return m_storage.SelectTrack(track); }
    bool BeginTrack(std::int32_t track) { return m_storage.BeginTrack(track); }
    bool TrackExists(std::int32_t track) { return m_storage.TrackExists(track); }
    bool DeleteTrack(std::int32_t track) { return m_storage.DeleteTrack(track); }
    bool DeleteTracks(bool keepTrackZero) { return m_storage.DeleteTracks(keepTrackZero); }
    bool DeleteWritePoint(std::uint32_t index) { return m_storage.DeleteWritePoint(index); }
    // The numbers of positive (left) and negative (right) tracks.
    std::uint32_t GetLeftTrackCount() const { return m_storage.GetLeftTrackCount(); }
    std::uint32_t GetRightTrackCount() const { return m_storage.GetRightTrackCount(); }
    std::int32_t GetSelectedTrack() const { return m_storage.GetSelectedTrack(); }
    std::int32_t GetWriteTrack() const { return m_storage.GetWriteTrack(); }
    void MarkUnsaved() { m_storage.MarkUnsaved(); }
    bool IsInitialized() const { return m_storage.IsInitialized(); }
};
