#include "VTLayoutManager/VTLayoutButton.hpp"

#include <algorithm>
#include <atomic>

#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTScreenItem.hpp"

namespace {

std::atomic<std::uint8_t> g_previewDirty{0};
// The face's frame the picture stays inside, on each side.
constexpr std::int32_t kFrame = 4;

} // namespace

VTScreenItemList& VTLayoutButton::PreviewItems()
{
    static VTScreenItemList items;
    return items;
}

void VTLayoutButton::SetPreviewDirty() { g_previewDirty = 1; }

VTLayoutButton::VTLayoutButton(std::uint16_t objectId, VTObjectPool& pool, VTGALWin32* surface, std::int32_t sourceX,
                               std::int32_t sourceY, std::int32_t sourceWidth, std::int32_t sourceHeight,
                               bool keepAspect)
    : m_sourceX(sourceX), m_sourceY(sourceY), m_sourceWidth(sourceWidth), m_sourceHeight(sourceHeight),
      m_surface(surface), m_keepAspect(keepAspect ? 1 : 0)
{
    SetObjectId(objectId);
    if (auto* existing = dynamic_cast<VTInputButton*>(pool.GetButton(objectId)))
        TakeLookOf(*existing);
    pool.InsertObject(this);
}

VTObject* VTLayoutButton::GetLabelVariable() const
{
    if (m_targetPoolId != kNoId && m_targetObjectId != kNoId)
        if (VTObjectServices* services = VTGetObjectServices())
            if (VTObjectPool* pool = services->GetObjectPool(m_targetPoolId))
                if (auto* target = pool->GetDisplayableObject(m_targetObjectId))
                    return target->GetLabelVariable();
    return VTInputButton::GetLabelVariable();
}

void VTLayoutButton::SetSourceSize(std::int32_t width, std::int32_t height)
{
    m_sourceWidth = width;
    m_sourceHeight = height;
}

VTRect VTLayoutButton::GetPictureRect(std::int32_t x, std::int32_t y, bool* scaled) const
{
    const std::int32_t buttonWidth = GetWidth();
    const std::int32_t buttonHeight = GetHeight();
    std::int32_t w = std::min(buttonWidth - 2 * kFrame, m_sourceWidth);
    std::int32_t h = std::min(buttonHeight - 2 * kFrame, m_sourceHeight);
    const bool scale = m_keepAspect != 0 && (m_sourceWidth > w || m_sourceHeight > h);
    if (scaled != nullptr)
        *scaled = scale;
    if (scale) {
        if (std::int64_t{m_sourceWidth} * h > std::int64_t{m_sourceHeight} * w)
            h = static_cast<std::int32_t>(std::int64_t{m_sourceHeight} * w / m_sourceWidth);
        else
            w = static_cast<std::int32_t>(std::int64_t{m_sourceWidth} * h / m_sourceHeight);
    }
    return VTRect(x + (buttonWidth - w) / 2, y + (buttonHeight - h) / 2, w, h);
}

void VTLayoutButton::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    if (m_surface != nullptr && g_previewDirty.exchange(0) != 0)
        if (VTObjectServices* services = VTGetObjectServices())
            services->PaintItems(*m_surface, PreviewItems());
    VTInputButton::Draw(surface, x, y);
    if (m_surface == nullptr || m_sourceWidth <= 0 || m_sourceHeight <= 0)
        return;
    bool scaled = false;
    const VTRect picture = GetPictureRect(x, y, &scaled);
    // Without keeping the aspect the part that fits is shown unscaled.
    if (scaled)
        surface.StretchBlit(picture.GetX(), picture.GetY(), picture.GetWidth(), picture.GetHeight(), *m_surface,
                            m_sourceX, m_sourceY, m_sourceWidth, m_sourceHeight);
    else
        surface.Blit(picture.GetX(), picture.GetY(), picture.GetWidth(), picture.GetHeight(), *m_surface, m_sourceX,
                     m_sourceY);
}
