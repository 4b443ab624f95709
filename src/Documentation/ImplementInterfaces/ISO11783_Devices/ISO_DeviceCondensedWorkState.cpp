/*
 * Unpacks one 32-bit value into section requests and packs commanded states back the same way.
 * AddSection fills the list, then BuildBitOrder fixes which bit pair each section owns.
 * ApplyActual and SendCommanded both follow that order; before it is built, the first changes no
 * section and the second sends 0.
 */
#include "ISO11783_Devices/ISO_DeviceCondensedWorkState.hpp"

#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"
#include "ISO11783_Devices/ISO_DeviceLinks.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"

namespace {
constexpr std::uint32_t kPairOn = 1;
} // namespace

void ISO_DeviceCondensedWorkState::AddSection(ISO_DeviceSection* section)
{
    AppendOnceById(m_sections, section, &ISO_DeviceSection::GetSectionId);
}

// The assigned mark sits in the section, so the group built first keeps it. Building again without
// clearing the marks would leave this order empty.
void ISO_DeviceCondensedWorkState::BuildBitOrder()
{
    m_bitOrder.clear();
    for (ISO_DeviceSection* section : m_sections) {
        if (m_bitOrder.size() >= kMaxSections)
            break;
        if (section->IsAssigned())
            continue;
        section->SetAssigned(true);
        m_bitOrder.push_back(section);
    }
}

void ISO_DeviceCondensedWorkState::ApplyActual(std::uint32_t value, bool deviceWorking)
{
    // For 0x9 pair 0 reads 01 and pair 1 reads 10, so the first section is requested on and the
    // second off.
    for (std::size_t i = 0; i < m_bitOrder.size() && i < kMaxSections; ++i)
        m_bitOrder[i]->Requested = deviceWorking && ((value >> (2 * i)) & 3u) == kPairOn;
}

void ISO_DeviceCondensedWorkState::SendCommanded(ISO_DeviceDataUpdateHandler& handler) const
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < m_bitOrder.size() && i < kMaxSections; ++i) {
        if (m_bitOrder[i]->GetCommandedState())
            value |= kPairOn << (2 * i);
    }
    handler.SendValue(m_binding.elementNumber, m_binding.ddi, static_cast<std::int32_t>(value));
}

void ISO_DeviceCondensedWorkState::Subscribe(ISO_DeviceDataUpdateHandler& handler)
{
    if (m_binding.IsValid() && !m_sections.empty())
        handler.SubscribeFast(m_binding.elementNumber, m_binding.ddi, m_binding.timeIntervalAvailable != 0,
                              BINDING_CONDENSED_WORK_STATE, this);
}

std::uint32_t ISO_DeviceCondensedWorkState::GetKey() const
{
    return ISO_DeviceDataUpdateHandler::MakeKey(m_binding.elementNumber, m_binding.ddi);
}
