#include "VTObjects/VTShortCutSet.hpp"

#include <algorithm>

#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTObjectTypes.hpp"

void VTShortCutSet::Clear()
{
    m_entries.fill(VTPoolObjRef());
}

void VTShortCutSet::SetShortCut(char letter, const VTPoolObjRef& object, std::int32_t x, std::int32_t y)
{
    if (!IsLetter(letter))
        return;
    const std::size_t i = static_cast<std::size_t>(letter - 'A');
    m_entries[i] = object;
    m_x[i] = x;
    m_y[i] = y;
}

bool VTShortCutSet::IsShortCutUsed(char letter) const
{
    return !IsLetter(letter) || !m_entries[static_cast<std::size_t>(letter - 'A')].IsNull();
}

bool VTShortCutSet::GetShortCut(std::uint32_t index, VTPoolObjRef& object, std::int32_t& x, std::int32_t& y) const
{
    if (index >= kLetters)
        return false;
    object = m_entries[index];
    x = m_x[index];
    y = m_y[index];
    return true;
}

char VTShortCutSet::GetLetter(const VTPoolObjRef& object) const
{
    if (object.IsNull())
        return 0;
    for (std::uint32_t i = 0; i < kLetters; ++i)
        if (m_entries[i] == object)
            return static_cast<char>('A' + i);
    return 0;
}

void VTPaneSet::AddObjectId(std::uint16_t id)
{
    if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end())
        m_ids.push_back(id);
}

void VTPaneSet::RemoveObjectId(std::uint16_t id)
{
    m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
}

void VTPanes::Initialize(bool advancedModel)
{
    m_sets.clear();
    m_sets.reserve(3);
    m_sets.push_back(std::make_unique<VTPaneSet>(160, 480, VT_TYPE_DATA_MASK));
    m_sets.push_back(std::make_unique<VTPaneSet>(160, 400, VT_TYPE_DATA_MASK));
    if (advancedModel)
        m_sets.push_back(std::make_unique<VTPaneSet>(80, 80, VT_TYPE_KEY));
}

VTPaneSet* VTPanes::FindPaneSet(std::uint16_t width, std::uint16_t height, std::uint32_t type) const
{
    for (const auto& set : m_sets)
        if (set->GetWidth() == width && set->GetHeight() == height && set->GetType() == type)
            return set.get();
    return nullptr;
}

const std::vector<std::uint16_t>* VTPanes::GetPaneList(std::uint16_t width, std::uint16_t height,
                                                       std::uint32_t type) const
{
    const VTPaneSet* set = FindPaneSet(width, height, type);
    return set != nullptr ? &set->GetObjectIds() : nullptr;
}

VTPaneSet* VTPanes::FindFor(const VTObject& object) const
{
    if (!object.IsDisplayable())
        return nullptr;
    const auto& displayable = static_cast<const VTDisplayable&>(object);
    return FindPaneSet(displayable.GetWidth(), displayable.GetHeight(), object.GetType());
}

void VTPanes::AddObject(const VTObject& object)
{
    if (VTPaneSet* set = FindFor(object))
        set->AddObjectId(object.GetObjectId());
}

void VTPanes::RemoveObject(const VTObject& object)
{
    if (VTPaneSet* set = FindFor(object))
        set->RemoveObjectId(object.GetObjectId());
}
