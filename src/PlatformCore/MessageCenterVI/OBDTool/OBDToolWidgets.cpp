#include "OBDTool/OBDToolWidgets.hpp"

#include <atomic>

#include "OBDTool/COBDToolVIObjects.hpp"

namespace {

std::atomic<COBDToolVIObjects*> g_maker{nullptr};

constexpr std::uint16_t kNumberInput = 4100;

}  // namespace

void OVIButton::SetMaker(COBDToolVIObjects* objects) { g_maker = objects; }

OVIButton::OVIButton(VIObjectPool* pool, std::uint16_t id) : VIInputButton(pool, id), m_objects(g_maker.load()) {}

OVIButton::OVIButton(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                     std::uint8_t backgroundColour, std::uint8_t borderColour, std::uint8_t keyCode,
                     std::uint8_t options, const VIChildList& children, const std::vector<VIMacroRef>& macros)
    : VIInputButton(pool, id, width, height, backgroundColour, borderColour, keyCode, options, children, macros),
      m_objects(g_maker.load())
{
}

std::uint32_t OVIButton::OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                            std::uint8_t keyNumber)
{
    if (m_objects != nullptr)
        m_objects->OnButton(code, GetObjectId(), keyNumber);
    (void)buttonId;
    return RespondButtonActivation(code, parentId, keyNumber);
}

OVIInputNumber::OVIInputNumber(VIObjectPool* pool, std::uint16_t id, COBDToolVIObjects* objects)
    : VIInputNumber(pool, id), m_objects(objects)
{
}

bool OVIInputNumber::SetFromProgram(std::uint32_t value, std::int32_t offset)
{
    if (!m_state.SetFromProgram(value, offset))
        return false;
    ChangeValue(value);
    return true;
}

std::uint32_t OVIInputNumber::OnValueChanged(std::uint32_t value)
{
    if (m_state.EnteredByOperator(value) && m_objects != nullptr)
        m_objects->Post(kNumberInput, 0, 1);
    return 0;
}

OVIInputList::OVIInputList(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                           std::uint16_t variableReference, std::uint8_t value, std::uint8_t enabled,
                           const VIChildList& items, COBDToolVIObjects* objects)
    : VIInputList(pool, id, width, height, variableReference, value, enabled, items), m_objects(objects)
{
}

std::uint32_t OVIInputList::OnValueChanged(std::uint8_t index)
{
    if (m_objects != nullptr && !m_objects->UiBusy())
        m_objects->Post(GetObjectId(), index);
    return 0;
}
