#pragma once

#include <cstdint>
#include <vector>

#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObject.hpp"

// How a shape draws its lines: from its Line Attributes object, or colour 0,
// width 1 and solid when it names none.
struct VTLineStyle {
    std::uint8_t colour = 0;
    std::int32_t width = 1;
    std::uint32_t art = 0xFFFFFFFF;
};

// How a closed shape fills: nothing, a colour, or a picture tiled as a
// pattern (then the colour is 255).
struct VTFillStyle {
    bool fill = false;
    std::uint8_t colour = 255;
    const VTGALWin32* pattern = nullptr;
};

// Shapes drawn with line attributes.
class VTOutputShape : public VTDisplayable {
public:
    // A shape has no background.
    std::uint32_t CheckBackgroundColour(std::uint8_t) override { return VT_RESULT_OTHER_ERROR; }
    std::uint32_t SetBackgroundColour(std::uint8_t) override { return VT_RESULT_OTHER_ERROR; }
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;

    std::uint16_t GetLineAttributesId() const { return m_lineAttributes; }
    VTLineStyle GetLineStyle() const;

protected:
    // The attributes the shapes share, each under its own id per shape.
    enum class Common { kLineAttributes, kFillAttributes, kWidth, kHeight };
    virtual std::uint16_t* CommonField(Common field);
    std::uint32_t CheckCommon(Common field, const VTMessage& message);
    std::uint32_t SetCommon(Common field, const VTMessage& message);
    // Redraws the old area, stores and redraws the new area when it differs.
    std::uint32_t SetSizeField(bool width, std::uint16_t value);
    // Check and store a bounded byte; a change redraws the old area.
    std::uint32_t SetBounded(std::uint8_t& field, std::uint8_t value, std::uint8_t bound);
    void AddError(std::uint8_t code) const;
    // The line attributes check; the type's own error code for a wrong id.
    std::uint32_t CheckLineAttributes(std::uint8_t wrongIdCode) const;

    std::uint16_t m_lineAttributes = kNoId;
};

// Closed shapes: line and fill attributes.
class VTShape : public VTOutputShape {
public:
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;

    std::uint16_t GetFillAttributesId() const { return m_fillAttributes; }
    VTFillStyle GetFillStyle(const VTLineStyle& line) const;

protected:
    std::uint16_t* CommonField(Common field) override;

    std::uint16_t m_fillAttributes = kNoId;
};

class VTLine : public VTOutputShape {
public:
    static constexpr std::uint8_t kChangeEndPoint = 0xA9;
    static constexpr std::uint8_t kEventOnChangeEndPoint = 18;

    std::uint8_t GetType() const override { return VT_TYPE_LINE; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 10 + VTObjectWithMacros::GetSerializedSize(); }
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    virtual std::uint32_t CheckChangeEndPoint(std::uint16_t width, std::uint16_t height, std::uint8_t direction);
    virtual std::uint32_t ChangeEndPoint(std::uint16_t width, std::uint16_t height, std::uint8_t direction);

    std::uint8_t GetDirection() const { return m_direction; }
    // The centre line's end points for a line width.
    void GetEndPoints(std::int32_t x, std::int32_t y, std::int32_t lineWidth, VTPoint& from, VTPoint& to) const;

private:
    std::uint8_t m_direction = 0;
};

class VTRectangle : public VTShape {
public:
    std::uint8_t GetType() const override { return VT_TYPE_RECTANGLE; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 12 + VTObjectWithMacros::GetSerializedSize(); }
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    std::uint8_t GetSuppression() const { return m_suppression; }

private:
    std::uint8_t m_suppression = 0;
};

class VTEllipse : public VTShape {
public:
    std::uint8_t GetType() const override { return VT_TYPE_ELLIPSE; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 14 + VTObjectWithMacros::GetSerializedSize(); }
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    std::uint8_t GetEllipseType() const { return m_ellipseType; }
    // In degrees.
    std::uint16_t GetStartAngle() const { return m_startAngle; }
    std::uint16_t GetEndAngle() const { return m_endAngle; }

private:
    std::uint32_t SetAngle(std::uint16_t& field, std::uint8_t value);

    std::uint8_t m_ellipseType = 0;
    std::uint16_t m_startAngle = 0;
    std::uint16_t m_endAngle = 360;
};

class VTPolygon : public VTShape {
public:
    std::uint8_t GetType() const override { return VT_TYPE_POLYGON; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override
    {
        return 13 + 4 * static_cast<std::uint32_t>(m_points.size()) + VTObjectWithMacros::GetSerializedSize();
    }
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    std::uint8_t GetPolygonType() const { return m_polygonType; }
    const std::vector<VTPoint>& GetPoints() const { return m_points; }

private:
    std::uint8_t m_polygonType = 2;
    std::vector<VTPoint> m_points;
};
