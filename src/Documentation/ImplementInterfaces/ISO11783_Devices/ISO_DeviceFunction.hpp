#pragma once

#include "FDSRDataObjects/FDSRFunction.hpp"
#include "ISO11783_Devices/DdiBinding.hpp"
#include "ISO11783_Devices/ISO_DeviceDataTarget.hpp"

#include <cstdint>
#include <string>
#include <vector>

class ISO_DeviceDataUpdateHandler;
class ISO_DeviceMeter;
class ISO_DeviceSection;

// A function of an ISO device: the sections and meters below one function
// element, switched together by the working set's cultural practice. Its
// work state is the base's product form: 0 none, 1 seeding, 2 application.
class ISO_DeviceFunction : public FDSRFunction, public ISO_DeviceDataTarget {
public:
    // The base's id lists.
    static constexpr std::uint32_t kMeterIdList = 0;
    static constexpr std::uint32_t kSectionIdList = 1;

    ISO_DeviceFunction(std::int32_t productForm, std::int32_t implementId);
    ~ISO_DeviceFunction() override = default;

    // The cultural practice (1 or 3 → 2, 2 → 1, else 0).
    static std::int32_t MapWorkState(std::uint32_t value);

    void SetWorkStateBinding(const DdiBinding& binding);
    void SetCommandBinding(const DdiBinding& binding) { m_commandBinding = binding; }
    void SubscribeWorkState(ISO_DeviceDataUpdateHandler& handler);
    // Lets the working set's section control take the sections.
    void SendEnable(ISO_DeviceDataUpdateHandler& handler) const;
    void AddMeter(ISO_DeviceMeter* meter);
    void AddSection(ISO_DeviceSection* section);
    // After the device sorted the sections.
    void RebuildSectionIds();

    // True when the value changed the function.
    bool OnWorkStateValue(std::uint32_t value);
    void SetWorkState(std::int32_t state);
    std::int32_t GetWorkState() const { return GetProductForm(); }
    bool ChildrenReady() const;
    void UpdateAllActive(std::uint16_t manufacturerCode);
    bool IsAllActive() const { return m_allActive != 0; }

    const DdiBinding& GetWorkStateBinding() const { return m_workStateBinding; }
    const DdiBinding& GetCommandBinding() const { return m_commandBinding; }
    const std::vector<ISO_DeviceMeter*>& GetMeters() const { return m_meters; }
    std::vector<ISO_DeviceSection*>& GetSections() { return m_sections; }
    const std::vector<ISO_DeviceSection*>& GetSections() const { return m_sections; }

private:
    DdiBinding m_workStateBinding;
    std::uint8_t m_allActive = 0;
    std::vector<ISO_DeviceMeter*> m_meters;
    std::vector<ISO_DeviceSection*> m_sections;
    DdiBinding m_commandBinding;
};
