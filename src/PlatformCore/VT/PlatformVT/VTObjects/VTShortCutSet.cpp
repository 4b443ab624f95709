#include "VTObjects/VTShortCutSet.hpp"

#include <algorithm>

#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"

namespace {

// The letter's box and look: small black text on white, centred.
constexpr std::int32_t kLetterWidth = 19;
constexpr std::int32_t kLetterHeight = 16;
constexpr std::int32_t kLetterFontSize = 4;
constexpr std::int32_t kLetterFontType = 255;
constexpr std::uint8_t kLetterColour = 1;
constexpr std::uint8_t kLetterBackground = 0;
constexpr std::uint32_t kLetterStyle = 1;
constexpr std::int32_t kCentred = 1;
constexpr std::int32_t kScreenWidth = 800;
constexpr std::int32_t kScreenHeight = 480;

} // namespace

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

void VTShortCutSet::DrawLetters(VTGALWin32& surface) const
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return;
    for (std::uint32_t i = 0; i < kLetters; ++i) {
        surface.SetClipRect(0, 0, kScreenWidth, kScreenHeight);
        const VTPoolObjRef& entry = m_entries[i];
        if (entry.IsNull())
            continue;
        VTObjectPool* pool = services->GetObjectPool(entry.GetPoolId());
        const VTObject* object = pool != nullptr ? pool->FindObject(entry.GetObjectId()) : nullptr;
        if (object == nullptr)
            continue;
        std::int32_t x = m_x[i];
        std::int32_t y = m_y[i];
        VTRect item;
        if (object->GetType() != VT_TYPE_KEY && !services->IsMenuOpen()) {
            if (!services->GetItemRect(entry, item))
                continue;
            x = item.GetX();
            y = item.GetY();
        }
        const char text[2] = {static_cast<char>('A' + i), 0};
        surface.DrawText(text, x, y, kLetterWidth, kLetterHeight, kLetterFontSize, kLetterFontType, kLetterColour,
                         kLetterBackground, kLetterStyle, kCentred, false, false);
    }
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
