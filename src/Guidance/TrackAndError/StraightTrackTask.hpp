#pragma once

#include <cstdint>

#include "GuidanceData/ABLineMaster.hpp"
#include "NRVUtilities/MovingAverage.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

class PathStraight;

// Where the row finder last dropped its line and how far the vehicle has come
// since. One for the whole program, as the line it watches is the operator's
// one temporary line.
struct RowFinderWatch {
    std::int32_t rememberedTrack = 2147483647;
    double previousAlong = 0.0;
    bool crossed = false;

    static RowFinderWatch& Instance();
    void Reset() { *this = RowFinderWatch{}; }
};

// Mode 1: a temporary straight line through point A along the heading the
// vehicle held when A was marked. Dropped once the vehicle has crossed the
// perpendicular through A on another track and gone four spacings beyond.
class RowFinderTask : public TrackingModeTask {
public:
    static constexpr std::uint32_t SAVE_STATUS_SET = 1;
    static constexpr std::uint32_t SAVE_STATUS_NO_POSITION = 2;
    static constexpr std::uint32_t SAVE_STATUS_SHIFT_REFUSED = 10;

    RowFinderTask();

    void Enter(std::uint32_t mode) override;
    bool ShiftToCenter() override;
    bool ShiftTrack(double shift) override;
    bool ClearShifts() override;
    bool SetABLine(ABLineMaster* master) override;
    bool SetPointA(const IPCBasicMessage* message) override;
    void BeginMessage(const IPCBasicMessage* message) override;
    void EndMessage() override;
    bool DetermineTrack() override;
    bool CheckTrack() override;

    ABLineMaster& GetLineMaster() { return m_lineMaster; }

protected:
    void SendSaveStatus(std::uint32_t status);
    void SendMappingTrackZero();
    bool HasValidLine();

    ABLineMaster m_lineMaster;
    MovingAverage m_headingAverage{5};
    std::uint32_t m_saveStatus = 0;
    bool m_mappingTrackZeroPending = false;
    bool m_fourSpacingsPending = false;
};

// Mode 2: the business logic's current AB line, shifted as the operator asks,
// with the straight path of the current pass kept for the path machinery and
// the next pass built on request.
class StraightTrackTask : public RowFinderTask {
public:
    std::uint8_t GetSteeringCapability() override { return 1; }
    bool SupportsImplementGuidance() override { return true; }
    bool CreateSubsequentPath(PathBase* path, int tracks, int turnSide) override;
    bool DetermineTrack() override;
    bool CheckTrack() override;

    bool BuildPathForTrack(PathBase* path, std::int32_t track, bool forward);

private:
    bool IsAlongLineDirection() const;
    void UpdatePath();
    PathStraight* GetStraightPath();
};
