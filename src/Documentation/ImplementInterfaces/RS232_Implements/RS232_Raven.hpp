#pragma once

#include "RS232_Implements/RS232_Implement.hpp"
#include "RS232_Implements/RS232_SentenceFields.hpp"
#include "TimerService/NRVTimer.hpp"

#include <array>
#include <cstdint>
#include <string>

// A rate-control console speaking "$"-sentences ended by a carriage return
// (controller type 18). Its C1 sentences give the section widths and the
// section and product states, C3 the product target rates, AR the actual
// rate; the display asks for them with "$R,CR" and sends target rates as
// "$R,RC,<n>", n the rate times the console's decimal scale. That scale is
// learnt once: command 1, read the target back (1, 0.1 or 0.01), then
// restore the console's own target.
class RS232_Raven : public RS232_Implement {
public:
    static constexpr std::size_t MAX_FIELDS = 16;
    static constexpr std::size_t MAX_PRODUCTS = 2;
    using Fields = RS232_SentenceFields<MAX_FIELDS>;

    explicit RS232_Raven(const FDSRControllerParameters& configuration);

    void RestartConfiguration() override;
    void SendPrescriptionRate(ImplementMeter* meter, double rate) override;
    // Only kept: the console applies its own delays.
    void SetLookAheadTimes(float offTime, float onTime) override;
    bool CreateMeters() override;
    bool CheckConfiguration() override;

    virtual void ResetRateCalibration();
    virtual std::uint8_t GetProductCount() const { return 2; }
    virtual std::uint8_t GetMaxSectionCount() const;
    virtual bool RequestConsoleData();
    // Sends rate × scale, truncated; with request, asks for the console's
    // data after it.
    virtual bool SendRateCommand(double rate, bool request);
    virtual bool IsKnownSentenceHeader(const char* header) const;
    virtual void HandleSentence();
    virtual void HandleSentenceC1();
    virtual void HandleSentenceC3();
    virtual void HandleSentenceAR();
    virtual double GetSectionWidth(std::uint8_t index) const;
    virtual bool GetSectionState(std::uint8_t index) const;

    bool IsRateScaleCalibrated() const { return RateScaleCalibrated; }
    std::uint8_t GetRateScale() const { return RateScale; }
    bool IsProductOn(std::size_t product) const { return product < MAX_PRODUCTS && ProductOn[product]; }
    // "in" in the English unit system, "cm" otherwise.
    const char* LengthUnit() const;

protected:
    void OnPortData(const RS232_MessageBase& message) override;
    void OnProcessCurrentState() override;
    // The first character of a field as bits.
    std::uint8_t FieldBits(std::size_t index) const;
    bool SendText(const std::string& text);
    // Meter 0 with its control, target and measured elements in the unit.
    bool CreateConsoleMeter(const std::string& unit, std::uint32_t control, std::uint32_t target,
                            std::uint32_t measured);
    // The controller parameters beyond operation and units: the materials
    // the meter's units cover.
    virtual bool SuitsParameters() const;

    Fields SentenceFields;
    bool RateScaleCalibrated = false;
    double StoredRate = 0.0;
    std::uint8_t RateScale = 1;
    std::uint8_t CalibrationStage = 0;
    std::uint8_t HeaderPosition = 0;
    std::uint8_t TypePosition = 1;
    std::uint8_t SectionBitsPosition = 2;
    std::uint8_t ProductBitsPosition = 3;
    std::uint8_t ProductBitShift = 3;
    std::uint8_t ProductBitMask = 1;
    std::uint8_t FirstSectionWidthPosition = 4;
    std::uint8_t Product1RatePosition = 3;
    std::uint8_t Product2RatePosition = 4;
    std::uint8_t ActualRatePosition = 2;
    std::array<bool, MAX_PRODUCTS> ProductOn{};
    std::uint8_t ReceiveState = 0;
    float LookAheadOffTime = 0.0F;
    float LookAheadOnTime = 0.0F;
};

// The display maker's own sentence controller (controller type 28, model
// 37): the console's sentences with its own field positions, one liquid
// product, and three section layouts chosen by field 4. Its rate scale needs
// no learning.
class RS232_QuenbyZUZ : public RS232_Raven {
public:
    explicit RS232_QuenbyZUZ(const FDSRControllerParameters& configuration);

    bool CreateMeters() override;
    void ResetRateCalibration() override;
    std::uint8_t GetProductCount() const override { return 1; }
    std::uint8_t GetMaxSectionCount() const override;
    bool IsKnownSentenceHeader(const char* header) const override;
    double GetSectionWidth(std::uint8_t index) const override;
    bool GetSectionState(std::uint8_t index) const override;

protected:
    bool SuitsParameters() const override;
    // 0, 1 or 2; -1 when field 4 names no layout.
    int SectionLayoutMode() const;

    std::uint8_t SectionLayoutModePosition = 4;
};

// A crop sensor (controller type 25) that commands rates in the console's
// sentence form ("RC", the rate × 10). Each commanded rate goes to map-based
// control as an external prescription; each second the applied rate of the
// documented equipment goes back to the sensor as "$R,AR,<rate>". It builds
// no meter and is never configured.
class RS232_Greenseeker : public RS232_Raven {
public:
    static constexpr std::uint32_t ACTUAL_RATE_PERIOD_MS = 1000;

    explicit RS232_Greenseeker(const FDSRControllerParameters& configuration);
    ~RS232_Greenseeker() override;

    void RestartConfiguration() override;
    void ProcessCurrentState() override;
    void OnTimer(std::uint32_t timerId) override;
    bool CreateMeters() override { return false; }
    bool CheckConfiguration() override { return false; }
    std::uint8_t GetProductCount() const override { return 0; }
    std::uint8_t GetMaxSectionCount() const override { return 0; }
    void HandleSentence() override;
    void HandleSentenceC1() override {}
    void HandleSentenceC3() override {}
    void HandleSentenceAR() override {}

    void HandleRateCommand();
    bool SendActualRate(double rate);
    bool SendExternalRate(double rate);
    void SendCurrentRate();

    std::uint32_t GetRateTimerId() const { return RateTimerId; }

private:
    NRVTimer RateTimer;
    std::uint32_t RateTimerId;
};
