#pragma once

#include "MappingEngineProxy/Layer.hpp"

#include <vector>

struct MEPMovingIcon {
    std::uint8_t visible = 1;
    std::uint32_t type = 6;
    std::uint8_t colour1 = 0;
    std::uint8_t colour2 = 0;
    MEPPoint position;
    double heading = 0.0;  // radians counter-clockwise from east
    float width = 0.0f;
    float length = 0.0f;
    float offsetAlong = 0.0f;
    float offsetAcross = 0.0f;
    float hitchDistance = 0.0f;
    std::int32_t attachIndex = 0;
    std::uint8_t hitchSide = 0;
};

// Vehicle and implement icons. The handle mirrors each icon's type, position
// and heading so that callers can read them back without asking the engine.
class MovingIconLayer : public Layer {
public:
    static constexpr std::uint32_t kNoIcon = 0x7fffffff;
    static constexpr std::uint32_t kUnknownType = 9;

    explicit MovingIconLayer(std::uint32_t capacity = 0) { Allocate(capacity); }

    std::int32_t GetLayerType() const override { return 9; }
    // Any previous mirror is dropped.
    void Allocate(std::uint32_t capacity);
    std::uint32_t GetCapacity() const { return m_capacity; }

    // The engine's index of the new icon, kNoIcon when the call failed.
    std::uint32_t AddMovingIcon(const MEPMovingIcon& icon);
    // The mirror only; an index beyond the capacity is ignored.
    void SetIconPose(std::uint32_t index, MEPPoint position, double heading);
    // Sends the mirrored pose; false without sending beyond the capacity.
    bool MoveMovingIcon(std::uint32_t index);
    bool UpdateIconPose(std::uint32_t index, MEPPoint position, double heading);
    bool ChangeMovingIconType(std::uint32_t index, std::uint32_t type);
    bool SetMovingIconVisible(std::uint32_t index, bool visible);
    bool SetMovingIconSize(std::uint32_t index, float width, float length);
    bool SetMovingIconOffsets(std::uint32_t index, float along, float across, float hitchDistance);
    bool SetMovingIconColors(std::uint32_t index, std::uint8_t colour1, std::uint8_t colour2);
    bool SetMovingIconHitchSide(std::uint32_t index, std::uint8_t side);
    bool AttachMovingIcon(std::uint32_t index, std::uint32_t attachTo);
    bool SwitchTractorIcon(std::uint32_t index, bool flag);
    bool FollowIconPosition(std::int16_t mapId, std::uint32_t index);
    bool FollowIconHeading(std::int16_t mapId, std::uint32_t index);

    std::uint32_t GetIconType(std::uint32_t index) const;
    MEPPoint GetIconPosition(std::uint32_t index) const;
    double GetIconHeading(std::uint32_t index) const;

private:
    MapEngineRequest MakeIcon(std::uint32_t command, std::uint32_t index) const;

    std::uint32_t m_capacity = 0;
    std::vector<std::uint32_t> m_types;
    std::vector<MEPPoint> m_positions;
    std::vector<double> m_headings;
};
