/*
 * Keeps icons in an array sized once by the create command and draws each as a small flag. An add
 * hands out the next index as its result, and update and move use that index to find the icon
 * again. Icons are not removed singly, so an index holds until the layer is cleared or created
 * anew.
 */
#include "MappingEngine/MEIconLayer.hpp"

#include "MappingEngine/MEArrays.hpp"
#include "MappingEngine/MEView.hpp"
#include "OSWrapper/DebugPrint.hpp"

void MEIconLayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    switch (request.command) {
    case ME_CMD_CREATE_ICON_LAYER: OnCreate(request.I32(16), reply); return;
    case ME_CMD_ADD_ICON: OnAddIcon(request, reply); return;
    case ME_CMD_UPDATE_ICON:
        if (Icon* icon = Find(request.I32(16))) {
            icon->x = request.F32(20);
            icon->y = request.F32(24);
            icon->word = request.U32(28);
            icon->colour = request.U8(32);
            icon->byte = request.U8(33);
        } else {
            reply.status |= MEP_EC_BAD_INDEX;
        }
        return;
    case ME_CMD_MOVE_ICON:
        if (Icon* icon = Find(request.I32(16))) {
            icon->x = request.F32(20);
            icon->y = request.F32(24);
        } else {
            reply.status |= MEP_EC_BAD_INDEX;
        }
        return;
    default: MELayer::HandleMessage(request, reply); return;
    }
}

void MEIconLayer::OnCreate(std::int32_t capacity, MapEngineReply& reply)
{
    m_count = 0;
    // A capacity of 0 is accepted, but then each add fails. The limit is tested before MEAssign,
    // so a refused capacity allocates nothing.
    m_made = capacity >= 0 && capacity < kCapacityLimit && MEAssign(m_icons, capacity, Icon{});
    m_capacity = m_made ? capacity : 0;
    if (!m_made) {
        m_icons.clear();
        reply.status |= MEP_EC_FAILED;
    }
}

MEIconLayer::Icon* MEIconLayer::Find(std::int32_t index)
{
    // Slots from m_count up to the capacity exist but hold no added icon, so the bound is the
    // count. After a clear, old indexes are refused until adds reach them again.
    if (!m_made || index < 0 || index >= m_count)
        return nullptr;
    return &m_icons[static_cast<std::size_t>(index)];
}

void MEIconLayer::OnAddIcon(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (!m_made || m_count >= m_capacity) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    Icon& icon = m_icons[static_cast<std::size_t>(m_count)];
    // The fields lie in another order than in the update record, which begins with the index: x is
    // at 24 here and at 20 there.
    icon.word = request.U32(16);
    icon.colour = request.U8(20);
    icon.x = request.F32(24);
    icon.y = request.F32(28);
    icon.byte = request.U8(32);
    reply.result = m_count++;
}

void MEIconLayer::OnClearLayer(const MapEngineRequest&, MapEngineReply& reply)
{
    if (!m_made)
        reply.status |= MEP_EC_FAILED;
    else
        m_count = 0;
}

void MEIconLayer::PrepareClip(MEView&, VTGALWin32& surface)
{
    // A flag may rise into the sky band.
    surface.SetClipRect(0, 0, surface.GetWidth(), surface.GetHeight());
}

void MEIconLayer::Draw(MEView& view, VTGALWin32& surface)
{
    const std::int32_t sky = view.GetSkyHeight();
    for (std::int32_t i = 0; i < m_count; ++i) {
        const Icon& icon = m_icons[static_cast<std::size_t>(i)];
        const MEPoint at{icon.x, icon.y};
        VTPoint s;
        // The foot of the pole decides: an icon is drawn only if its foot is below the sky band
        // and above the bottom edge, while its top may reach into the sky under the clip set by
        // PrepareClip.
        if (!view.WorldToScreen(at, s) || s.y <= sky || s.y >= surface.GetHeight())
            continue;
        double h = static_cast<double>(view.GetScaleAt(at)) * 20.0;
        // Written as a negated test so that a NaN height becomes 8 too.
        if (!(h >= 8.0))
            h = 8.0;
        // At scale 2, h is 40 and f is 14: a pole 2 wide and 40 high, one square at its top and
        // one 14 to the right, starting 36 above the foot.
        const std::int32_t f = METruncate(h * 0.36);
        const std::int32_t top = METruncate(s.y - h);
        surface.FillRect(icon.colour, s.x, top, 2, METruncate(h));
        surface.FillRect(icon.colour, s.x + 2, top, f, f);
        surface.FillRect(icon.colour, s.x + f, METruncate(s.y - 0.9 * h), f, f);
    }
}

void MEIconLayer::Dump() const
{
    MELayer::Dump();
    // The test keeps the percentage from dividing by 0, and the product is taken in 64 bits
    // because a count above 21474836 times 100 would overflow 32.
    if (m_capacity != 0)
        DebugPrintf("Icons %d of %d %d%%\n", m_count, m_capacity,
                    static_cast<int>(static_cast<std::int64_t>(m_count) * 100 / m_capacity));
}
