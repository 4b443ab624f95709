/*
 * Turns icon commands into work on one icon list and draws the visible icons in index order.
 * HandleMessage passes a command about a single icon to that icon through ToIcon, while commands
 * that add, retype or link icons are handled here, because they change the list or need two icons.
 * A failure is or-ed into reply.status, so bits set earlier survive. Icon pointers from m_list.Get
 * are used only within a call, since Replace destroys the icon it replaces.
 */
#include "MappingEngine/MEMovingIconLayer.hpp"

#include "MappingEngine/MEView.hpp"
#include "OSWrapper/EventLog.hpp"
#include "VTGAL/VTGALWin32.hpp"

namespace {

constexpr std::uint32_t kDrawStartEvent = 1;
constexpr std::uint32_t kDrawEndEvent = 2;

}  // namespace

void MEMovingIconLayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    switch (request.command) {
    case ME_CMD_CREATE_MOVING_ICON_LAYER: return;
    case ME_CMD_ADD_MOVING_ICON: OnAddMovingIcon(request, reply); return;
    case ME_CMD_SET_MOVING_ICON_VISIBLE:
    case ME_CMD_MOVE_MOVING_ICON:
    case ME_CMD_SET_MOVING_ICON_SIZE:
    case ME_CMD_SET_MOVING_ICON_OFFSETS:
    case ME_CMD_SET_MOVING_ICON_COLORS:
    case ME_CMD_SET_MOVING_ICON_HITCH_SIDE:
        ToIcon(request.I32(MEMovingIconParams::kIndexOffset), request, reply);
        return;
    // These two carry the icon index at offset 16, where add and change-type requests hold the
    // visible flag.
    case ME_CMD_FOLLOW_ICON_POSITION:
    case ME_CMD_FOLLOW_ICON_HEADING: ToIcon(request.I32(16), request, reply); return;
    case ME_CMD_CHANGE_MOVING_ICON_TYPE: OnChangeType(request, reply); return;
    case ME_CMD_ATTACH_MOVING_ICON:
        OnAttach(request.I32(MEMovingIconParams::kIndexOffset), request.I32(MEMovingIconParams::kAttachIndexOffset),
                 reply);
        return;
    case ME_CMD_SWITCH_TRACTOR_ICON: OnSwitchTractor(request, reply); return;
    default: MELayer::HandleMessage(request, reply); return;
    }
}

void MEMovingIconLayer::ToIcon(std::int32_t index, const MapEngineRequest& request, MapEngineReply& reply)
{
    // An index outside the list and a node without an icon both end as MEP_EC_BAD_INDEX.
    if (MEMovingIcon* icon = m_list.Get(index))
        icon->HandleRequest(request, reply);
    else
        reply.status |= MEP_EC_BAD_INDEX;
}

void MEMovingIconLayer::OnAddMovingIcon(const MapEngineRequest& request, MapEngineReply& reply)
{
    MEMovingIconParams block = MEMovingIconParams::FromRequest(request);
    const std::int32_t index = m_list.Add(request.U8(16), request.F32(20), request.F32(24), block);
    reply.result = index;
    if (index == MEMovingIconList::kRefused) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    // The new node and its index in the reply stay even when there is nothing to link to and
    // OnAttach reports MEP_EC_FAILED.
    OnAttach(index, block.attachIndex, reply);
}

void MEMovingIconLayer::OnAttach(std::int32_t index, std::int32_t attachIndex, MapEngineReply& reply)
{
    MEMovingIcon* icon = m_list.Get(index);
    MEMovingIcon* to = m_list.Get(attachIndex);
    if (icon == nullptr || to == nullptr) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    icon->SetLinkedIcon(to);
}

void MEMovingIconLayer::OnChangeType(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (!m_list.Replace(request.U8(16), request.F32(20), request.F32(24), MEMovingIconParams::FromRequest(request)))
        reply.status |= MEP_EC_BAD_INDEX;
}

void MEMovingIconLayer::OnSwitchTractor(const MapEngineRequest& request, MapEngineReply& reply)
{
    const std::int32_t index = request.I32(MEMovingIconParams::kIndexOffset);
    const MEMovingIcon* icon = m_list.Get(index);
    if (icon == nullptr) {
        reply.status |= MEP_EC_BAD_INDEX;
        return;
    }
    const std::uint8_t flag = request.U8(69);
    MEMovingIconParams block = icon->GetParams();
    // Only a real change goes on: flag 1 turns a front-axle tractor into a back-axle one, and flag
    // 0 does the reverse. Flag 1 on a back-axle tractor, or any flag on another type, returns with
    // the status untouched.
    if (flag == 1 && icon->GetType() == MEMovingIcon::TRACTOR_FRONT_AXLE)
        block.type = MEMovingIcon::TRACTOR_BACK_AXLE;
    else if (flag == 0 && icon->GetType() == MEMovingIcon::TRACTOR_BACK_AXLE)
        block.type = MEMovingIcon::TRACTOR_FRONT_AXLE;
    else
        return;
    block.spare = flag;
    // The block is a copy and the other arguments are plain values, so Replace can destroy the old
    // icon; the icon pointer must not be used after this call.
    m_list.Replace(icon->GetVisible(), icon->GetPosition().x, icon->GetPosition().y, block);
}

void MEMovingIconLayer::OnClearLayer(const MapEngineRequest&, MapEngineReply& reply)
{
    if (m_list.IsEmpty())
        reply.status |= MEP_EC_FAILED;
    else
        m_list.Clear();
}

void MEMovingIconLayer::PrepareClip(MEView&, VTGALWin32& surface)
{
    surface.SetClipRect(0, 0, surface.GetWidth(), surface.GetHeight());
}

void MEMovingIconLayer::Draw(MEView& view, VTGALWin32& surface)
{
    WVLogEvent(kDrawStartEvent);
    for (std::int32_t i = 0;; ++i) {
        MEMovingIcon* icon = m_list.Get(i);
        if (icon == nullptr)
            break;
        if (icon->GetVisible() == 1)
            icon->Draw(view, surface);
    }
    WVLogEvent(kDrawEndEvent);
}
