#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "CurvedTrack/CurveNavigatorMode.hpp"
#include "GPSDataObject/GPSPosition.hpp"

class ABLineMaster;
class CircleMaster;
class CurvedTrackOrigin;
class IPCDataObjectManagerList;
class PathBase;
class TrackAndErrorData;
struct IPCBasicMessage;
struct SegmentListMessage;

// What a mode needs of the task that owns it: the queue of a client by its
// index in the task's client list (0 when there is none) and the task's data
// object managers.
class TrackingModeParent {
public:
    virtual std::uint32_t GetClientQueue(std::uint32_t client) const = 0;
    virtual IPCDataObjectManagerList* GetManagerList() = 0;

protected:
    ~TrackingModeParent() = default;
};

// One kind of guidance line, navigated once per fix. The task forwards every
// command to the current mode through these operations; the base answers
// each with the behaviour of a mode that does not support it, and mode 0
// (off) is an object of the base itself. Used on the task's thread only.
class TrackingModeTask : public CurveNavigatorMode {
public:
    // The task's client list.
    static constexpr std::uint32_t CLIENT_BUSINESS_LOGIC = 0;

    // Shared by every mode: the last reports of the steering unit, the fix
    // and the terrain compensation, and the apps data state.
    static inline std::uint8_t SteeringCapability = 0;
    static inline double VehicleSpeed = 0.0;
    static inline float RollAngleCosine = 1.0f;
    static inline std::uint8_t AppsDataNotSafeFlag = 1;

    TrackingModeTask();
    TrackingModeTask(const TrackingModeTask&) = delete;
    TrackingModeTask& operator=(const TrackingModeTask&) = delete;
    virtual ~TrackingModeTask();

    virtual void Exit();
    virtual void Enter(std::uint32_t mode);
    virtual void AppsDataNotSafe();
    virtual void AppsDataReady();
    virtual void SaveABCurve();
    virtual bool SetTrackSpacing(double spacing);
    virtual void SetSteeringActive(bool active);
    virtual bool ShiftToCenter();
    virtual bool ShiftTrack(double shift);
    virtual bool ClearShifts();
    virtual bool Navigate(const GPSPosition& fix);
    virtual std::uint8_t GetSteeringCapability();
    virtual bool SetABLine(ABLineMaster* master);
    virtual bool SetPointA(const IPCBasicMessage* message);
    virtual bool SupportsImplementGuidance();
    virtual void Reserved();
    virtual int SetCurvedTrackRecordingStatus(std::uint32_t status);
    virtual void ClearCurvedTrackData(std::uint8_t clear);
    virtual void SetFieldTagId(BDC_ERID id);
    virtual void SetABCurveTagId(BDC_ERID id);
    virtual void SetCircleCenter(CircleMaster* master);
    virtual void SetCircleDefinitionInProgress(std::uint8_t inProgress);
    virtual void BeginMessage(const IPCBasicMessage* message);
    virtual void EndMessage();
    virtual void SetEndOfPathState(bool state);
    virtual void SetSharpCurveState(bool state);
    virtual int PublishPredictedSegments(bool flag);
    virtual int SetPredictedSegments(const SegmentListMessage& segments);
    virtual int SetExtensionSegments(const SegmentListMessage& segments);
    virtual std::uint8_t CancelABCurve(const IPCBasicMessage* message);
    virtual std::uint8_t RemoveABCurve(const IPCBasicMessage* message);
    virtual bool EditABCurve(const IPCBasicMessage* message);
    virtual void SetTightTurnRadius(double radius);
    virtual void SetTightTurns(bool on);
    virtual void SetCurrentPath(PathBase* path);
    virtual bool CreateSubsequentPath(PathBase* path, int tracks, int turnSide);
    virtual PathBase* GetCurrentPath();
    virtual void SetCurveRepeatMode(const std::uint8_t* state);
    virtual void SetEndOfPathTransitionMode(const std::uint16_t* mode);
    virtual void SetCurveTrackRecordingMode(const std::uint16_t* mode);
    virtual bool EnterExtensionNavigation();
    virtual bool IsExtensionTrack(const std::int32_t* segmentId);
    virtual bool IsExtensionEndTrack(const std::int32_t* segmentId);
    virtual bool DetermineTrack();
    virtual bool CheckTrack();

    bool SetGear(std::uint32_t gear);
    std::uint32_t GetGear() const { return m_gear; }
    bool IsSteeringActive() const { return m_steeringActive; }
    bool IsLineChanged() const { return m_lineChanged; }
    void SetSteeringCapability(std::uint8_t capability);
    void SetRollAngleCosine(float cosine);
    void SetVehicleSpeed(double speed);
    void SetParent(TrackingModeParent* owner) { m_parent = owner; }
    void SetManagerList(IPCDataObjectManagerList* list) { m_managerList = list; }
    TrackingModeParent* GetParent() const { return m_parent; }
    IPCDataObjectManagerList* GetManagerList() const { return m_managerList; }

    void SendBooleanMessage(std::uint32_t client, std::uint32_t type, bool value);
    // True when the headings point more than 90 degrees apart.
    static bool IsOppositeHeading(float a, float b);
    void SendCurvedTrackData(const CurvedTrackOrigin& origin, std::uint8_t flag);

protected:
    void SetLineChanged() { m_lineChanged = true; }
    TrackAndErrorData* GetCalculation() const { return m_calculation; }

private:
    std::uint32_t m_gear = 0;
    TrackAndErrorData* m_calculation = nullptr;
    bool m_steeringActive = false;
    IPCDataObjectManagerList* m_managerList = nullptr;
    TrackingModeParent* m_parent = nullptr;
    PathBase* m_currentPath = nullptr;
    bool m_lineChanged = false;
};
