#pragma once

#include "ISO11783_Devices/DdiBinding.hpp"
#include "ISO11783_Devices/ISO_DeviceDataTarget.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

class ISO_DeviceDataUpdateHandler;
class ISO_DeviceSection;

// One condensed work state of a working set (ISO 11783-11 DDIs 161 to 176):
// up to 16 sections in one value, section i in bits 2i and 2i+1 (00 off,
// 01 on, 10 error, 11 not installed).
class ISO_DeviceCondensedWorkState : public ISO_DeviceDataTarget {
public:
    static constexpr std::size_t kMaxSections = 16;

    explicit ISO_DeviceCondensedWorkState(const DdiBinding& binding) : m_binding(binding) {}
    ~ISO_DeviceCondensedWorkState() override = default;

    void AddSection(ISO_DeviceSection* section);
    // Gives the next bit pair to each listed section no other group took
    // first, in list order.
    void BuildBitOrder();
    // Each section of the bit order is requested on when its pair reads 01
    // while the device works.
    void ApplyActual(std::uint32_t value, bool deviceWorking);
    // The commanded states, each section 01 or 00 at its pair.
    void SendCommanded(ISO_DeviceDataUpdateHandler& handler) const;
    void Subscribe(ISO_DeviceDataUpdateHandler& handler);

    std::uint32_t GetKey() const;
    const DdiBinding& GetBinding() const { return m_binding; }
    // The device sorts them by lateral offset before the bit order is built.
    std::vector<ISO_DeviceSection*>& GetSections() { return m_sections; }
    const std::vector<ISO_DeviceSection*>& GetBitOrder() const { return m_bitOrder; }

private:
    std::vector<ISO_DeviceSection*> m_sections;
    std::vector<ISO_DeviceSection*> m_bitOrder;
    DdiBinding m_binding;
};
