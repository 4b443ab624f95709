#pragma once

#include "MappingEngine/MEGeometry.hpp"
#include "MappingEngineProxy/MapEngineRecords.hpp"

#include <cstdint>
#include <vector>

class MEView;
class VTGALWin32;
struct VTPoint;

// What describes one moving icon in an add request (request bytes 28 to
// 79); the list builds the same block from an icon it replaces.
struct MEMovingIconParams {
    static constexpr std::uint32_t kRequestOffset = 28;
    static constexpr std::uint32_t kIndexOffset = 72;
    static constexpr std::uint32_t kAttachIndexOffset = 76;

    double heading = 0.0;
    float width = 0.0f;
    float length = 0.0f;
    std::uint8_t colour1 = 0;
    std::uint8_t colour2 = 0;
    std::int32_t type = 0;
    float offsetAlong = 0.0f;
    float offsetAcross = 0.0f;
    float hitchDistance = 0.0f;
    std::uint8_t hitchSide = 0;
    std::uint8_t spare = 0;
    std::int32_t index = 0;
    std::int32_t attachIndex = 0;

    static MEMovingIconParams FromRequest(const MapEngineRequest& request);
    void ToRequest(MapEngineRequest& request) const;
};

// The double at a request offset, little-endian.
double MERequestDouble(const MapEngineRequest& request, std::uint32_t offset);
void MESetRequestDouble(MapEngineRequest& request, std::uint32_t offset, double value);

// A shape drawn on top of a map for something that moves with the machine.
// Positions are in the map frame; shapes are given in the icon's own frame
// of a along the heading and c across it, positive to the right.
class MEMovingIcon {
public:
    enum Type : std::int32_t {
        TRACTOR_BACK_AXLE = 0,
        TRACTOR_FRONT_AXLE = 1,
        HARVESTER = 2,
        CANE_HARVESTER = 3,
        IMPLEMENT = 4,
        ROW_UNIT = 5,
        TRIANGLE = 6,
        DRAW_BAR = 7,
        ARROW = 8,
    };
    enum FillMode : int { FILL_SOLID = 0, FILL_BLEND = 1 };
    static constexpr std::uint32_t kSolid = 0xFFFFFFFFu;

    MEMovingIcon(std::uint8_t visible, float x, float y, const MEMovingIconParams& params);
    virtual ~MEMovingIcon() = default;
    MEMovingIcon(const MEMovingIcon&) = delete;
    MEMovingIcon& operator=(const MEMovingIcon&) = delete;

    // Icons never write the reply; the layer reports what goes wrong.
    virtual void HandleRequest(const MapEngineRequest& request, MapEngineReply& reply);
    virtual void Draw(MEView& view, VTGALWin32& surface) = 0;
    virtual void ResetClip(MEView& view, VTGALWin32& surface);
    virtual void Move(const MapEngineRequest& request);
    virtual void SetColors(const MapEngineRequest& request);
    virtual void SetOffsets(const MapEngineRequest& request);
    virtual void SetVisible(const MapEngineRequest& request);
    virtual void AddPositionFollower(const MapEngineRequest& request);
    virtual void AddHeadingFollower(const MapEngineRequest& request);

    // The icon's state as an add request's block; the list makes a
    // replacement from it.
    MEMovingIconParams GetParams() const;
    // A replacement takes over the followers and the link of the icon it
    // replaces.
    void TakeOverLinks(const MEMovingIcon& old);

    std::int32_t GetType() const { return m_type; }
    std::uint8_t GetVisible() const { return m_visible; }
    MEPoint GetPosition() const { return {m_x, m_y}; }
    double GetHeading() const { return m_heading; }
    float GetWidth() const { return m_width; }
    float GetLength() const { return m_length; }
    std::uint8_t GetColour1() const { return m_colour1; }
    std::uint8_t GetColour2() const { return m_colour2; }
    std::uint8_t GetHitchSide() const { return m_hitchSide; }
    float GetHitchDistance() const { return m_hitchDistance; }
    std::int32_t GetIndex() const { return m_index; }
    MEMovingIcon* GetLinkedIcon() const { return m_linked; }
    void SetLinkedIcon(MEMovingIcon* icon) { m_linked = icon; }
    const std::vector<std::int16_t>& GetPositionFollowers() const { return m_positionFollowers; }
    const std::vector<std::int16_t>& GetHeadingFollowers() const { return m_headingFollowers; }

    // A local offset (along, across) turned into a map-frame offset at the
    // icon's heading.
    MEPoint Rotate(double along, double across) const;
    // A local point at the icon's position and heading.
    MEPoint LocalToWorld(double along, double across) const;

    // Fills a strip of 3 to 8 screen points and outlines the edges of the
    // mask (3 points: 0x1 p0-p1, 0x2 p1-p2, 0x4 p2-p0; 4 points: 0x1 p0-p1,
    // 0x2 p2-p3, 0x4 p2-p0, 0x8 p3-p1). False, and nothing drawn, for other
    // counts or when no point lies in the surface's rows.
    static bool DrawPolygon(int mode, VTGALWin32& surface, const VTPoint* points, std::uint32_t mask, int count,
                            std::uint8_t fill, std::uint8_t outline);

protected:
    // Four local points in strip order, projected and drawn in one colour.
    void DrawQuad(MEView& view, VTGALWin32& surface, const double local[4][2], std::uint8_t colour, int mode,
                  std::uint32_t mask) const;
    // What implements and row units add to the base commands: the draw bar
    // follows a move, and they take a size and a hitch side. False for any
    // other command.
    bool HandleImplementRequest(const MapEngineRequest& request);
    // The far end of the body: length behind the position on hitch side 1,
    // else ahead of it, set as the end of a linked draw bar.
    void UpdateDrawBarEnd();
    // A 3-pixel circle of radius r pixels around the projected position.
    void DrawMarker(MEView& view, VTGALWin32& surface, std::int32_t radius, std::uint8_t colour) const;

    std::uint8_t m_visible;
    float m_x;
    float m_y;
    double m_heading;
    float m_width;
    float m_length;
    std::uint8_t m_colour1;
    std::uint8_t m_colour2;
    std::int32_t m_type;
    float m_offsetAlong;
    float m_offsetAcross;
    float m_hitchDistance;
    std::uint8_t m_hitchSide;
    std::uint8_t m_spare;
    std::int32_t m_index;
    std::int32_t m_attachIndex;
    MEMovingIcon* m_linked = nullptr;  // not owned: another icon of the same list
    std::vector<std::int16_t> m_positionFollowers;
    std::vector<std::int16_t> m_headingFollowers;
};
