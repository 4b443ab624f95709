#pragma once

#include <cstdint>

#include "VTObjects/VTOutputNumber.hpp"

// The in-place number edit. Only one operator input runs at a time on the
// terminal, so there is one record; the number being edited is
// VTNumberEditRecord().
struct VTNumberEditState {
    bool changePending = false;
    // Started by a touch: the number pad's step buttons are in use.
    bool touchStarted = false;
    bool incrementHeld = false;
    bool decrementHeld = false;
    std::uint32_t holdTicks = 0;
    std::uint32_t startValue = 0;
    std::uint32_t lastReportTime = 0;
    std::uint32_t lastReportedValue = 0;

    // The pace of the step keys outlives each edit.
    bool keyTimeKnown = false;
    std::uint32_t previousKeyTime = 0;
    std::uint32_t fastKeys = 0;
    std::uint32_t slowKeys = 0;
    bool fastMode = false;
};
VTNumberEditState& VTNumberEdit();

// A raw value the operator changes within limits: in place with keys and the
// number pad's step buttons, or on the number pad.
class VTInputNumber : public VTOutputNumber {
public:
    static constexpr std::uint8_t kOptionSwapStepKeys = 0x40;
    static constexpr std::uint8_t kOptions2Enabled = 0x01;
    static constexpr std::uint8_t kOptions2RealTime = 0x02;
    static constexpr std::uint32_t kReportIntervalMs = 200;

    ~VTInputNumber() override;

    std::uint8_t GetType() const override { return VT_TYPE_INPUT_NUMBER; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t GetSerializedSize() const override { return VTOutputNumber::GetSerializedSize() + 9; }
    std::uint32_t CheckReferences() override;
    bool IsSelectable() const override;
    std::uint32_t OnEnterRelease() override;
    std::uint32_t OnEsc() override;
    std::uint32_t WriteOptions(std::uint8_t* out) override;

    std::int32_t GetBorderWidth() const override;
    void DrawEditFrame(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;
    std::uint8_t GetValidOptions() const override { return 0x47; }

    std::uint32_t GetMinimum() const { return m_minimum; }
    std::uint32_t GetMaximum() const { return m_maximum; }
    std::uint8_t GetOptions2() const { return m_options2; }

    // A key while this number is edited in place: 1 increment, 2 decrement,
    // 3 ESC, 6 Enter released, 33 to 42 the digits 0 to 9. True when handled.
    bool OnKey(std::uint32_t code);
    // The number pad's step buttons, pressed and held.
    void StepUp();
    void StepDown();
    static void StopStepping();
    // Once per cycle of the render loop: repeats a held step and sends a
    // real-time value the throttle held back.
    static void EditTick();
    // True while the edit needs further cycles: a step button is held, or a
    // real-time value waits for the throttle.
    static bool IsEditTickDue();
    // The number edited in place; null when none is, or it no longer exists.
    static VTInputNumber* GetEditedNumber();

protected:
    void ParseLimits(VTRecordReader& reader) override;
    void ParseOptions2(VTRecordReader& reader) override;
    void WriteLimits(VTRecordWriter& writer) override;

private:
    void StartEdit();
    void EndEdit();
    void StepKey(std::uint32_t code);
    // Within the limits, into the variable, reported at the throttle's pace.
    void SetClamped(std::uint64_t value);
    void ReportThrottled(std::uint32_t value);
    // VT Change Numeric Value for the variable, or this object without one.
    void ReportValue(std::uint32_t value);
    void SetOptions2(std::uint8_t options2);
    std::int64_t GetRange() const { return std::int64_t{m_maximum} - std::int64_t{m_minimum}; }
    bool IsEditedInPlace() const;

    std::uint32_t m_minimum = 0;
    std::uint32_t m_maximum = 0xFFFFFFFF;
    std::uint8_t m_options2 = 0;
};
