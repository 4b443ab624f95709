/*
 * Owns the icons of a layer, makes them from a parameter block and keeps their indexes and the
 * links between them valid. Add appends a node and writes its index into the block, Get is the
 * checked way to reach an icon, and Replace swaps the icon in a node for a newly made one. Links
 * are plain pointers, so Replace has to move them before the old icon is destroyed.
 */
#include "MappingEngine/MEMovingIconList.hpp"

#include "MappingEngine/MEMovingIconArrow.hpp"
#include "MappingEngine/MEMovingIconCaneHarvester.hpp"
#include "MappingEngine/MEMovingIconDrawBar.hpp"
#include "MappingEngine/MEMovingIconHarvester.hpp"
#include "MappingEngine/MEMovingIconImplement.hpp"
#include "MappingEngine/MEMovingIconRowUnit.hpp"
#include "MappingEngine/MEMovingIconTractorBackAxle.hpp"
#include "MappingEngine/MEMovingIconTractorFrontAxle.hpp"

#include <new>

namespace {

template <typename Icon>
std::unique_ptr<MEMovingIcon> Make(std::uint8_t visible, float x, float y, const MEMovingIconParams& block)
{
    return std::unique_ptr<MEMovingIcon>(new (std::nothrow) Icon(visible, x, y, block));
}

}  // namespace

std::unique_ptr<MEMovingIcon> MEMovingIconList::CreateIcon(std::uint8_t visible, float x, float y,
                                                           const MEMovingIconParams& block)
{
    switch (block.type) {
    case MEMovingIcon::TRACTOR_BACK_AXLE: return Make<MEMovingIconTractorBackAxle>(visible, x, y, block);
    case MEMovingIcon::TRACTOR_FRONT_AXLE: return Make<MEMovingIconTractorFrontAxle>(visible, x, y, block);
    case MEMovingIcon::HARVESTER: return Make<MEMovingIconHarvester>(visible, x, y, block);
    case MEMovingIcon::CANE_HARVESTER: return Make<MEMovingIconCaneHarvester>(visible, x, y, block);
    case MEMovingIcon::IMPLEMENT: return Make<MEMovingIconImplement>(visible, x, y, block);
    case MEMovingIcon::ROW_UNIT: return Make<MEMovingIconRowUnit>(visible, x, y, block);
    case MEMovingIcon::TRIANGLE: return Make<MEMovingIconTriangle>(visible, x, y, block);
    case MEMovingIcon::DRAW_BAR: return Make<MEMovingIconDrawBar>(visible, x, y, block);
    case MEMovingIcon::ARROW: return Make<MEMovingIconArrow>(visible, x, y, block);
    default: return nullptr;
    }
}

MEMovingIcon* MEMovingIconList::Get(std::int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_nodes[static_cast<std::size_t>(index)].get();
}

std::int32_t MEMovingIconList::Add(std::uint8_t visible, float x, float y, MEMovingIconParams& block)
{
    // kRefused is the largest 32-bit signed value, so stopping here keeps it from ever being a
    // real index.
    if (GetCount() >= kRefused)
        return kRefused;
    const std::int32_t index = GetCount();
    // Set before CreateIcon runs, so that the icon is made from a block that names its own node.
    block.index = index;
    try {
        // Growing the vector may throw; when it does, the list is left as it was.
        m_nodes.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        return kRefused;
    }
    // The node stays even when its type makes no icon.
    m_nodes.back() = CreateIcon(visible, x, y, block);
    return index;
}

void MEMovingIconList::Relink(const MEMovingIcon* from, MEMovingIcon* to)
{
    for (const auto& icon : m_nodes)
        if (icon && icon->GetLinkedIcon() == from)
            icon->SetLinkedIcon(to);
}

bool MEMovingIconList::Replace(std::uint8_t visible, float x, float y, const MEMovingIconParams& block)
{
    if (block.index < 0 || block.index >= GetCount())
        return false;
    std::unique_ptr<MEMovingIcon>& node = m_nodes[static_cast<std::size_t>(block.index)];
    // An empty node has no state to keep, so the visibility, position and block passed in are used
    // whole. Otherwise only the block's type and spare count, and the rest comes from the old
    // icon.
    if (!node) {
        node = CreateIcon(visible, x, y, block);
        return true;
    }
    MEMovingIconParams kept = node->GetParams();
    kept.type = block.type;
    kept.spare = block.spare;
    const MEPoint at = node->GetPosition();
    // The old icon stays alive in this local until the function returns, because its state, its
    // links and its address are still needed below.
    std::unique_ptr<MEMovingIcon> old = std::move(node);
    node = CreateIcon(old->GetVisible(), at.x, at.y, kept);
    if (node)
        node->TakeOverLinks(*old);
    // Links to the old icon follow its replacement, or go when there is
    // none: nothing may reach the destroyed icon.
    Relink(old.get(), node.get());
    return true;
}

void MEMovingIconList::Clear() { m_nodes.clear(); }
