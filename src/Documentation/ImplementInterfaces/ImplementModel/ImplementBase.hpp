#pragma once

#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSROffsets.hpp"
#include "ImplementModel/ImplementMeter.hpp"
#include "ImplementModel/ImplementTotals.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "TimerService/NRVTimer.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAN_MessageBase;
class FDSRConfigDataObject;
class FDSRRunTimeDataObject;
class MBCRateDataObject;
class RS232_MessageBase;

// What every implement shares, whether it speaks one of the CAN message sets,
// a serial protocol or is a task-controller device: meters with their
// sections and elements, totals, widths, the section delays derived from the
// look-ahead times, one one-shot timer, a documentation change code, and the
// hooks through which the implement manager drives it. Lives on the implement
// interfaces task's thread.
//
// Every model object takes its id from the documentation id counter, so the
// implement data object and the run-time object refer to the same ids.
class ImplementBase {
public:
    using MeterVector = std::vector<std::unique_ptr<ImplementMeter>>;
    using TotalsVector = std::vector<std::unique_ptr<ImplementTotals>>;

    ImplementBase();
    virtual ~ImplementBase();
    ImplementBase(const ImplementBase&) = delete;
    ImplementBase& operator=(const ImplementBase&) = delete;

    // 0 when the name is the current one; otherwise keeps it and, with
    // notify, restarts the configuration so the families ask for their units
    // again.
    virtual int SetUnitSystem(const char* name, bool notify);
    virtual void OnSelectedCrop(const std::uint8_t* message);
    virtual void OnDocumentationNotice(const std::uint8_t* message, std::uint32_t type);
    virtual void OnSetupDataChange(const std::uint8_t* message);
    // Writes every value under its id into the run-time object handed in,
    // which is then forgotten: the manager hands it in again for each cycle.
    virtual void PublishRuntimeData();
    virtual void PublishRuntimeSpeed();
    virtual void GetChangeCode(FDSRConfigChangeCode& out) const;
    virtual void SetChangeCode(const FDSRConfigChangeCode& in);
    virtual void ClearChangeCode();
    virtual ImplementMeter* AddMeter(std::int32_t number, std::int32_t kind, std::int32_t busType,
                                     std::int32_t representation, const std::string& unitDomainId);
    // Takes each controllable meter's prescribed rate (the entry of the
    // meter's id for both meter and section) as its control value and sends
    // it to the controller.
    virtual void ApplyPrescriptionRates(MBCRateDataObject* rateDataObject);
    virtual void HandleSectionCommand(const std::uint8_t* command);
    virtual void OnSectionControlStateChange();
    // Seconds; the section delays are what is left of them once the
    // controller's own latency periods are taken off.
    virtual void SetLookAheadTimes(float offTime, float onTime);
    virtual void MarkSectionProcessTime();
    // Milliseconds since the last section pass, rounded to whole control
    // periods; 0 before the first pass.
    virtual std::uint32_t GetElapsedProcessTime();
    virtual void HandleCANMessage(CAN_MessageBase* message);
    virtual void HandleRS232Message(RS232_MessageBase* message);
    virtual void OnTimer(std::uint32_t timerId);
    virtual void ReservedHook2();
    virtual void ProcessCurrentState();
    virtual void StartTimer(std::uint32_t ms);
    virtual void StopTimer();
    virtual void OnProcessCurrentState();
    virtual void RestartConfiguration() = 0;
    virtual void ConfigurationComplete();
    virtual void Reset();
    // rate in the meter's own unit.
    virtual void SendPrescriptionRate(ImplementMeter* meter, double rate) = 0;
    virtual void SetImplementStatus(std::uint32_t flag);
    virtual void ClearImplementStatus(std::uint32_t flag, std::uint32_t value);
    virtual void OnCommunicationTimeout(std::uint32_t timerId, std::int32_t busType);
    virtual void ProcessSections();
    virtual bool IsSectionRecording(const ImplementMeter* meter, const ImplementSection* section) const;

    ImplementTotals* AddTotals(std::int32_t kind, std::int32_t b, std::int32_t c, std::int32_t meterId);
    ImplementMeter* FindMeterById(std::uint32_t id) const;
    ImplementMeter* FindMeterByNumber(std::int32_t number) const;
    ImplementTotals* FindTotalsById(std::uint32_t id) const;
    void SetChangeCodeMinor(std::uint32_t bit);
    // Twice the longest element delay of any meter (ms): how long the manager
    // keeps documentation running after the last section switched off.
    std::uint32_t GetRecordingHoldTime() const;
    // To every consumer registered at the implement interfaces task.
    bool PublishSimpleData(void* message, std::uint32_t length, std::uint32_t flags);

    std::uint32_t GetImplementId() const { return ImplementId; }
    const MeterVector& GetMeterList() const { return MeterList; }
    const TotalsVector& GetTotalsList() const { return TotalsList; }
    const std::string& GetUnitSystemName() const { return UnitSystemName; }
    // The manager hands these in before each publication.
    void SetRunTimeDataObject(FDSRRunTimeDataObject* runTime) { RunTimeDataObject = runTime; }
    FDSRRunTimeDataObject* GetRunTimeDataObject() const { return RunTimeDataObject; }
    void SetConfigDataObject(FDSRConfigDataObject* config) { ConfigDataObject = config; }
    FDSRConfigDataObject* GetConfigDataObject() const { return ConfigDataObject; }
    MBCRateDataObject* GetRateDataObject() const { return RateDataObject; }
    const NRVTimer& GetTimer() const { return Timer; }

protected:
    void DeleteMetersAndTotals();

public:
    std::uint32_t ImplementId;
    std::uint8_t ConfigStep = 0;
    std::uint8_t RequestedStep = 0;
    NRVTimer Timer;
    std::int32_t BusType = 4;
    std::int32_t ImplementType = 0;
    std::uint32_t ImplementModelCode = 0;
    // The model byte of the controller's machine information; -1 until a
    // CAN controller reported it.
    std::int32_t MachineModel = -1;
    bool Configured = false;
    bool SectionsOn = false;
    bool SectionStateChanged = false;
    VariableNumber ImplementWidth; // representation 20, "mm"
    VariableNumber SecondWidth;    // representation 88, "mm"
    std::int16_t ImplementCount = 0;
    std::uint32_t ImplementLogFrequency = 1;
    // Section passes per second; at least 1.
    std::uint32_t ImplementControlFrequency = 1;
    MeterVector MeterList;
    TotalsVector TotalsList;
    VariableNumber GroundSpeed;
    VariableNumber Distance;
    MBCRateDataObject* RateDataObject = nullptr;
    std::string UnitSystemName = "umsEnglish";
    FDSRRunTimeDataObject* RunTimeDataObject = nullptr;
    FDSRConfigDataObject* ConfigDataObject = nullptr;
    bool SwathCapable = false;
    std::uint16_t ManufacturerCode = 0;
    FDSROffsets ImplementOffsets;
    FDSRConfigChangeCode ChangeCode;
    VariableNumber PercentageValue; // representation 129, "prcnt"
    std::uint32_t OffDelay = 0;
    std::uint32_t OnDelay = 0;
    std::uint32_t LastProcessTime = 0;
    std::uint8_t OnLatencyPeriods = 0;
    std::uint8_t OffLatencyPeriods = 0;

private:
    bool m_processTimeMarked = false;
};
