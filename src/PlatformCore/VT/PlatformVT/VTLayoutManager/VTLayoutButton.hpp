#pragma once

#include <cstdint>

#include "VTObjects/VTButton.hpp"

class VTGALWin32;
class VTObjectPool;
class VTScreenItemList;

// The layout manager's preview: a button of its pool that shows part of an
// off-screen surface, scaled into its face. It takes the place (and the look)
// of the pool's button with its id; the pool owns it from then on.
class VTLayoutButton final : public VTInputButton {
public:
    VTLayoutButton(std::uint16_t objectId, VTObjectPool& pool, VTGALWin32* surface, std::int32_t sourceX,
                   std::int32_t sourceY, std::int32_t sourceWidth, std::int32_t sourceHeight, bool keepAspect);

    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;
    VTObject* GetLabelVariable() const override;
    void SetSourceSize(std::int32_t width, std::int32_t height);

    // Where the source part lands on the button face drawn at (x, y): its
    // size and place, and whether it is scaled to get there.
    VTRect GetPictureRect(std::int32_t x, std::int32_t y, bool* scaled = nullptr) const;

    // What the surface is painted from, and whether it must be painted again
    // before the button next draws: one preview for the whole program.
    static VTScreenItemList& PreviewItems();
    static void SetPreviewDirty();

private:
    std::uint16_t m_targetPoolId = 0xFFFF;
    std::uint16_t m_targetObjectId = 0xFFFF;
    std::int32_t m_sourceX;
    std::int32_t m_sourceY;
    std::int32_t m_sourceWidth;
    std::int32_t m_sourceHeight;
    VTGALWin32* m_surface;
    std::uint8_t m_keepAspect;
};
