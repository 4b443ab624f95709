#pragma once

#include <cstdint>

#include "VTObjects/VTObject.hpp"

// Meters and bar graphs: a value in a range, shown as an angle or a length.
// The value is the Number Variable's when the graph names one, else its own.
class VTOutputGraphic : public VTDisplayable {
public:
    static constexpr std::uint8_t kEventOnChangeValue = 16;

    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t CheckBackgroundColour(std::uint8_t) override { return VT_RESULT_OTHER_ERROR; }
    std::uint32_t SetBackgroundColour(std::uint8_t) override { return VT_RESULT_OTHER_ERROR; }
    bool UsesObject(std::uint16_t objectId) const override;

    virtual std::uint32_t CheckChangeValue(std::uint16_t /*value*/) { return VT_RESULT_SECOND_STAGE; }
    virtual std::uint32_t ChangeValue(std::uint16_t value);

    // With write-through and a variable, the variable's value changes;
    // otherwise the own one.
    void SetValue(std::uint16_t value, bool writeThrough);
    std::uint16_t GetValue() const;
    std::uint16_t GetTargetValue() const;
    std::uint16_t GetOwnValue() const { return m_value; }
    std::uint16_t GetMinimum() const { return m_minimum; }
    std::uint16_t GetMaximum() const { return m_maximum; }
    std::uint8_t GetOptions() const { return m_options; }
    // In degrees.
    std::uint16_t GetStartAngle() const { return m_startAngle; }
    std::uint16_t GetEndAngle() const { return m_endAngle; }

    // The angle anticlockwise from the start to the end angle, in (0, 360].
    std::uint32_t GetSweep() const;
    // Deflections from the zero end, in whole degrees; only while
    // minimum < maximum.
    std::int32_t GetValueAngle() const { return AngleOf(GetValue()); }
    std::int32_t GetTargetAngle() const { return AngleOf(GetTargetValue()); }
    // Offsets of the bar's moving edge and of the target from the left or
    // top edge; only while minimum < maximum.
    std::int32_t GetBarPosition() const;
    std::int32_t GetTargetPosition() const;

protected:
    // How an attribute id of a graph maps onto a field.
    enum class Kind {
        kNone,
        kWidth,
        kHeight,
        kWidthAndHeight,
        kColour,
        kByte,
        kWord,
        kVariable,
        kAngle,
        kMeterStartAngle,
        kMeterEndAngle,
    };
    struct Field {
        Kind kind = Kind::kNone;
        void* field = nullptr;
        std::uint8_t bound = 0xFF;
    };
    virtual Field FieldOf(std::uint8_t attributeId) = 0;
    virtual bool IsClockwise() const = 0;
    virtual bool IsHorizontal() const { return false; }
    virtual bool GrowsRightOrUp() const { return false; }

    std::int32_t AngleOf(std::uint16_t value) const;
    std::int32_t PositionOf(std::uint16_t value, bool target) const;
    // The arc a graph covers, from a to b anticlockwise.
    void GetArc(double& a, double& b) const;
    std::uint16_t ValueOf(std::uint16_t variableId, std::uint16_t own) const;
    void AddError(std::uint8_t code) const;
    std::uint32_t CheckVariable(std::uint16_t variableId, std::uint8_t code) const;
    std::uint32_t SetMeterAngle(bool start, std::uint8_t value);
    std::uint32_t EmitMacroList(std::uint8_t* buffer) const;

    std::uint16_t m_variable = kNoId;
    std::uint16_t m_value = 0;
    std::uint16_t m_minimum = 0;
    std::uint16_t m_maximum = 100;
    std::uint8_t m_options = 0;
    std::uint8_t m_colour = 0;
    std::uint8_t m_ticks = 0;
    std::uint16_t m_startAngle = 0;
    std::uint16_t m_endAngle = 360;
    std::uint8_t m_secondColour = 0;
    std::uint16_t m_targetVariable = kNoId;
    std::uint16_t m_targetValue = 0;
};

class VTMeter : public VTOutputGraphic {
public:
    std::uint8_t GetType() const override { return VT_TYPE_METER; }
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 20 + VTObjectWithMacros::GetSerializedSize(); }
    std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    // The needle's absolute angle in degrees.
    std::int32_t GetNeedleAngle() const;

protected:
    Field FieldOf(std::uint8_t attributeId) override;
    bool IsClockwise() const override { return (m_options & 8) != 0; }

private:
    std::uint8_t m_arcColour = 0;
};

class VTLinearBarGraph : public VTOutputGraphic {
public:
    static constexpr std::uint8_t kAttributePointerStyle = 210;

    std::uint8_t GetType() const override { return VT_TYPE_LINEAR_BAR_GRAPH; }
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 23 + VTObjectWithMacros::GetSerializedSize(); }
    std::uint32_t WriteVTPCommands(std::uint8_t* buffer) override;
    std::uint32_t GetVTPCommandsSize() const override;
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    std::uint8_t GetPointerStyle() const { return m_pointerStyle; }

protected:
    Field FieldOf(std::uint8_t attributeId) override;
    bool IsClockwise() const override { return false; }
    bool IsHorizontal() const override { return (m_options & 16) != 0; }
    bool GrowsRightOrUp() const override { return (m_options & 32) != 0; }

private:
    void DrawTicks(VTGALWin32& surface, std::int32_t x, std::int32_t y) const;
    void DrawTarget(VTGALWin32& surface, std::int32_t x, std::int32_t y) const;

    std::uint8_t m_pointerStyle = 0;
};

class VTArchedBarGraph : public VTOutputGraphic {
public:
    std::uint8_t GetType() const override { return VT_TYPE_ARCHED_BAR_GRAPH; }
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 26 + VTObjectWithMacros::GetSerializedSize(); }
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    // The band drawn: the bar graph width, at most half the width.
    std::int32_t GetBandWidth() const;

protected:
    Field FieldOf(std::uint8_t attributeId) override;
    bool IsClockwise() const override { return (m_options & 16) != 0; }

private:
    std::uint16_t m_barWidth = 1;
};
