#pragma once

#include <array>
#include <cstdint>

#include "UISupport/UINumberField.hpp"

// The run page's lightbar: 24 segments lit out from the middle, one per
// step of cross-track error, beside the error as a number. Segments change
// only when their state does, so a steady error costs no commands.
class KXLightbarControl {
public:
    static constexpr std::size_t kSegmentCount = 24;
    static constexpr std::size_t kCentre = 12;
    static constexpr std::array<std::uint16_t, kSegmentCount> kSegments = {
        5715, 4227, 4225, 4226, 1444, 1445, 1446, 1447, 1449, 1450, 1456, 1457,
        1451, 1452, 1453, 1454, 1455, 1458, 1459, 1460, 4228, 4229, 4230, 5717};
    static constexpr std::uint16_t kErrorNumber = 1437;
    static constexpr std::uint16_t kErrorUnit = 1431;
    static constexpr std::uint16_t kRangeRectangle = 1436;
    static constexpr std::uint16_t kWithinStepFill = 5361;
    static constexpr std::uint16_t kBeyondStepFill = 3699;
    static constexpr std::uint16_t kLitFill = 4262;
    static constexpr std::uint16_t kDarkFill = 2637;
    // Errors above 3 ft are shown in the coarser representation.
    static constexpr double kCoarseAboveMm = 914.4;
    static constexpr std::uint32_t kFineRepresentation = 93;
    static constexpr std::uint32_t kCoarseRepresentation = 26;

    enum RangeState : std::int32_t { kNoRange = 0, kWithinStep = 1, kBeyondStep = 2 };

    KXLightbarControl();
    virtual ~KXLightbarControl();
    KXLightbarControl(const KXLightbarControl&) = delete;
    KXLightbarControl& operator=(const KXLightbarControl&) = delete;

    // The lateral track error in millimetres; NaN while none is known.
    void Update(double error);
    void SetStepSize(double stepSize) { m_stepSize = stepSize; }
    void SetSteerStyle(bool styleOne) { m_steerStyleOne = styleOne; }

    double GetStepSize() const { return m_stepSize; }
    double GetLastError() const { return m_lastError; }
    std::int32_t GetRangeState() const { return m_rangeState; }
    const UINumberField& GetErrorField() const { return m_number; }
    bool IsSegmentLit(std::size_t segment) const { return segment < kSegmentCount && m_current[segment] == kLit; }

private:
    enum Segment : std::uint8_t { kDark = 0, kLit = 1, kUnknown = 2 };

    // Signed number of lit segments, right of centre when positive.
    std::int32_t LitSegments(double error) const;

    bool m_steerStyleOne = false;
    double m_stepSize = 76.2;
    double m_lastError = 0.0;
    UINumberField m_number;
    // What the pool starts the bar with: no error known.
    std::int32_t m_rangeState = kNoRange;
    bool m_errorShown = false;
    std::array<Segment, kSegmentCount> m_current;
    std::array<Segment, kSegmentCount> m_next;
};
