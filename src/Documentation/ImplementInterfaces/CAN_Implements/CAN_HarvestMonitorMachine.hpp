#pragma once

#include "CAN_Implements/CAN_60_61_Implement.hpp"
#include "CAN_Messages/T11_ID0x0A_HarvestAccumulation_T.hpp"
#include "IPC/ClientAssociation.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/BaseNumber.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

class T11_ID0x01_HarvestCalibrationConfig_T;
class T11_ID0x04_HarvestHeaderConfig_T;
class T11_ID0x08_HarvestMinMax_T;
class T11_ID0x09_HarvestDisableStatus_T;

// The crops a harvest monitor offers, as display crop codes. Changed only on
// the implement interfaces task's thread with the lock held; the lock is
// named after a process-wide counter so that two lists are told apart in a
// dump.
class HarvestCropList {
public:
    HarvestCropList();

    const std::string& GetLockName() const { return m_lockName; }
    std::mutex& Lock() { return m_lock; }
    // A copy, taken under the lock.
    std::vector<std::uint16_t> Codes();
    // The caller holds the lock.
    void Clear() { m_codes.clear(); }
    void Insert(std::uint16_t code) { m_codes.insert(code); }
    const std::set<std::uint16_t>& Held() const { return m_codes; }

private:
    std::string m_lockName;
    std::mutex m_lock;
    std::set<std::uint16_t> m_codes;
};

// One total the harvest monitor keeps: the representation and unit it is
// filed in, and where the controller's structures hold it (value code and
// accumulator 1 to 4; 5 for the limits structure).
struct HarvestTotalDescriptor {
    std::uint32_t representation;
    std::uint32_t secondRepresentation;
    const char* unit;
    std::uint32_t totalType;
    std::uint32_t subType;
};

// Mass flow is reported as it passes the sensor, some seconds after the crop
// was cut: each flow is divided by the area cut that many messages earlier.
class DelayedAreaRing {
public:
    static constexpr std::uint8_t MAX_LATENCY = 20;

    // The area of `latency` messages ago (ha), 0 until that many came.
    double Delayed() const { return m_areas[m_index]; }
    // Stores this message's area in the slot just read and moves on; with
    // latency 0 the slot stays, so each flow takes the previous area.
    void Store(double areaHa);
    void Clear();
    // A shorter latency starts the ring over where the index lies beyond it.
    void SetLatency(std::uint8_t latency)
    {
        m_latency = latency;
        if (m_index >= latency)
            m_index = 0;
    }
    std::uint8_t GetLatency() const { return m_latency; }
    std::uint8_t GetIndex() const { return m_index; }

private:
    std::array<double, MAX_LATENCY> m_areas{};
    std::uint8_t m_index = 0;
    std::uint8_t m_latency = 0;
};

// The harvest monitor controller of a combine, cotton harvester or forage
// harvester. It configures the controller in nine steps (machine
// information, implement configuration, header width, possible crops, the
// selected crop, units and totals, disable status, calibration, periodic
// values), restarts after 6 s of silence, follows the record switch and the
// machine's work state, and keeps meters for moisture and mass flow (and,
// on a forage harvester, cutting length, inoculant and fuel), one section
// each across the cut width, and the controller's totals.
//
// What the controller sends is not trusted as an index: crop codes beyond
// the crop table and a mass unit beyond the four known are dropped with an
// "ERROR - " line.
class CAN_HarvestMonitorMachine : public CAN_60_61_Implement {
public:
    static constexpr std::uint32_t STEP_TIMEOUT_MS = 6000;
    static constexpr std::uint8_t STEP_RUNNING = 9;
    static constexpr std::uint8_t NO_HEADER_TYPE = 255;
    static constexpr std::uint8_t FORAGE_HARVESTER_TYPE = 5;
    static constexpr std::uint8_t COMBINE_TYPE = 6;
    static constexpr std::uint8_t COTTON_TYPE = 9;
    // Where the record state and the work state go.
    static constexpr IPCId_T UI_QUEUE = 0x0401002C;
    static constexpr IPCId_T PERFORMANCE_MONITOR_QUEUE = 0x04010020;
    static constexpr IPCId_T GUIDANCE_QUEUE = 0x04030001;
    // A busy receiver is waited for this long, not for ever.
    static constexpr std::int32_t STATE_SEND_TIMEOUT_MS = 300;

    enum RecordState : std::uint8_t { NotRecording = 0, EnabledNotWorking = 1, WorkingNotEnabled = 2, Recording = 3 };

    CAN_HarvestMonitorMachine();
    ~CAN_HarvestMonitorMachine() override;

    // The conversation starts over from machine information.
    void RestartConfiguration() override;
    void ProcessCurrentState() override;
    void HandleCANMessage(CAN_MessageBase* message) override;
    std::span<const std::uint16_t> GetExpectedMessageTable() const override;
    std::string GetUnitDomainId(std::int32_t representation) const override;
    void SendPrescriptionRate(ImplementMeter*, double) override {}

    // The selected crop of field documentation (display id, weight, moisture).
    void OnSelectedCrop(const std::uint8_t* message) override;
    // A cut-width change of the current setup.
    void OnSetupDataChange(const std::uint8_t* message) override;

    void HANDLER_CAN60Type8(const CAN_MessageBase& message) override;
    void HANDLER_CAN60Type9(const CAN_MessageBase& message) override = 0;
    void HANDLER_CAN60Type20(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type1(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type3(const CAN_MessageBase&) override {}
    void HANDLER_CAN61Type4(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type6(const CAN_MessageBase&) override {}
    void HANDLER_CAN61Type9(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type10(const CAN_MessageBase& message) override;
    void HandleType11Structure(const Type11Sequence_T& sequence) override;

    virtual void OnHeaderConfig(const T11_ID0x04_HarvestHeaderConfig_T& header);
    virtual void OnDisableStatus(const T11_ID0x09_HarvestDisableStatus_T& status);
    virtual void OnAccumulation(const T11_ID0x0A_HarvestAccumulation_T& accumulation);
    virtual void OnMinMax(const T11_ID0x08_HarvestMinMax_T& minMax);
    virtual void OnCalibrationConfig(const T11_ID0x01_HarvestCalibrationConfig_T& calibration);
    // Frames of the machine's other controllers that tell its model year or
    // the end of a load.
    virtual void OnOtherControllerMessage(const CAN_MessageBase&) {}
    // Field documentation closed the load (its new number in word 20).
    virtual void OnLoadClosed(const std::uint8_t*) {}
    virtual void SendInitialSettings() {}
    // The machine is online: documentation takes its equipment.
    virtual void SetOnline();
    // The record-enable flag changed: the controller is told, then the state
    // follows.
    virtual void OnRecordEnableChanged();

    void UpdateRecordState();
    void StartRecording();
    void StopRecording();
    bool SendRecordingStatus(bool enabled);
    bool SendHeaderWidth(double widthMm);
    // false when the width is the implement's already.
    bool SetFullWidth(double widthMm);
    // false when the cut width is the one in use (reductions alone are not
    // taken).
    bool SetWidths(double cutWidthMm, double leftMm, double rightMm);
    bool ApplyWidthsToSections();
    void ResetReductions();
    // side 0 left, otherwise right; change in mm, negative narrows.
    void OnCutWidthChange(std::uint32_t side, double changeMm);

    // The process-wide record-enable flag.
    static bool RecordEnabled();
    bool IsOnline() const { return Configured; }
    std::uint8_t GetRecordState() const { return RecordStateValue; }
    HarvestCropList& GetCropList() { return CropList; }
    double GetCutWidthMm() const;
    double GetLeftReductionMm() const;
    double GetRightReductionMm() const;

    HarvestCropList CropList;
    std::uint32_t CalibrationValue = 0;
    bool Working = false;
    bool RecordEnableCopy = false;
    BaseNumber CutWidth;
    BaseNumber LeftReduction;
    BaseNumber RightReduction;
    std::uint16_t RowSpacingMm = 0;
    std::uint32_t HeaderType = NO_HEADER_TYPE;
    std::uint8_t HeaderTypeByte = NO_HEADER_TYPE;
    std::uint16_t RowCount = 0;
    std::uint16_t CropCode = 0;
    std::uint16_t CropWeight = 0;
    std::uint8_t CropMoisture = 0;
    std::uint32_t LoadNumber = 0;
    std::span<const HarvestTotalDescriptor> TotalsTable;
    std::uint32_t AccumulatedRows = 0;
    std::uint8_t AccumulationVersion = T11_ID0x0A_HarvestAccumulation_T::VERSION_1;
    std::uint8_t RecordStateValue = NotRecording;
    std::unique_ptr<T11_ID0x0A_HarvestAccumulation_T> LastAccumulation;

protected:
    // Meter n (from 1), null when there is none.
    ImplementMeter* Meter(std::int32_t number) const { return FindMeterByNumber(number); }
    // The value keeps its representation and unit; a value it cannot take
    // is logged.
    static void SetKeepingUnit(VariableNumber& target, double value, const char* what);
    // The area the cut width covers in one second of the last speed, in ha;
    // 0 without a width or speed.
    double AreaOfOneSecond() const;
    bool IsForageHarvester() const { return MachineType == FORAGE_HARVESTER_TYPE; }
    // What every variant does first with a mass-flow message: tells the
    // controller a changed record switch and follows the work state.
    void FollowRecordSwitch(bool working);
    // The flow scaled by its unit exponent; false (logged) for an exponent
    // beyond the four the controller has.
    static bool MassFlowOf(const CAN_MessageBase& message, double& massFlow);
    // Moisture into meter 1, mass flow into meter 2 and the yield over the
    // delayed area (combine and forage harvester).
    void SetDelayedYield(const CAN_MessageBase& message, double massFlow, DelayedAreaRing& ring);
    // The latency byte of the implement configuration, limited to what the
    // ring holds.
    static std::uint8_t LatencyOf(const CAN_MessageBase& message, bool reportLimits);

private:
    bool PerformStep(std::uint8_t step);
    bool RequestMessage(std::uint8_t type);
    bool RequestStructure(std::uint8_t id);
    void Advance();
    void CreateMeters(std::uint8_t measuredDelay, std::uint8_t otherDelay);
    void SetSectionsRecording(bool on);
    void SendStateToTasks(bool recording);
    void MarkSectionWidthChange();

    ClientAssociation m_ui{UI_QUEUE};
    ClientAssociation m_performanceMonitor{PERFORMANCE_MONITOR_QUEUE};
    ClientAssociation m_guidance{GUIDANCE_QUEUE};
};
