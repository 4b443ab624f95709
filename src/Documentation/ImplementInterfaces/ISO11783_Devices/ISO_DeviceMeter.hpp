#pragma once

#include "ISO11783_Devices/ISO_DeviceDataTarget.hpp"
#include "ImplementModel/ImplementMeter.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ISO_DeviceCondensedWorkState;
class ISO_DeviceDataUpdateHandler;
class ISO_DeviceMeterElement;
class ISO_DeviceSection;

// What a device function applies, from the working set's cultural practice:
// the meter's kind, which decides the representations that fit it.
enum ISO_ProductForm : std::int32_t {
    PRODUCT_FORM_NONE = 0,
    PRODUCT_FORM_SEEDING = 1,
    PRODUCT_FORM_APPLICATION = 2,
};

// Rate representations of ISO device meters, by domain tag.
enum ISO_MeterRepresentation : std::int32_t {
    ISO_REP_CONTROL_MASS_RATE = 46,
    ISO_REP_CONTROL_LIQUID_RATE = 50,
    ISO_REP_GRANULAR_RATE = 56,
    ISO_REP_SEED_RATE = 60,
};

// A rate channel of an ISO device: one rate group of its description. Its
// elements are ISO meter elements; its sections are the device's, which the
// meter only points to, as it does to the condensed work-state groups that
// switch them.
class ISO_DeviceMeter : public ImplementMeter, public ISO_DeviceDataTarget {
public:
    // Where in a section command body (as the implement manager hands it on)
    // the count and the state bytes are, and how many bytes it can hold.
    static constexpr std::size_t kCommandCountOffset = 8;
    static constexpr std::size_t kCommandStatesOffset = 10;
    static constexpr std::size_t kCommandBodySize = 76;

    ISO_DeviceMeter(std::int32_t number, std::int32_t kind, std::int32_t busType, std::int32_t representation,
                    const std::string& unitDomainId, std::int32_t lastValue);
    ~ISO_DeviceMeter() override;

    // Each creates its element on first use; null (reported) when the slot
    // holds an element of another class or creation fails.
    ISO_DeviceMeterElement* GetTargetElement(double maximum, double resolution);
    ISO_DeviceMeterElement* GetMeasuredElement(double maximum, double resolution);
    ISO_DeviceMeterElement* GetControlElement(double maximum, double resolution);
    ISO_DeviceMeterElement* GetPresentationElement(double maximum, double resolution);

    // A section command body: count at byte 8, one state byte per section of
    // this meter from byte 10.
    void SetSectionStates(const std::uint8_t* command, ISO_DeviceDataUpdateHandler& handler);
    bool CanControlSections() const;
    void SetProductForm(std::int32_t form);
    bool MatchesProductForm() const;
    // Readiness within its function: its rate fits the product form.
    bool IsReady() const { return MatchesProductForm(); }
    bool AllElementsActive() const;
    // The working set's work state of the meter's rate.
    void SetWorkState(std::int32_t value);

    void AddSection(ISO_DeviceSection* section);
    void AddCondensedWorkState(ISO_DeviceCondensedWorkState* group);

    const std::vector<ISO_DeviceSection*>& GetSections() const { return m_sections; }
    std::vector<ISO_DeviceSection*>& GetSections() { return m_sections; }
    const std::vector<ISO_DeviceCondensedWorkState*>& GetCondensedWorkStates() const
    {
        return m_condensedWorkStates;
    }

    // Element number of the meter's rate group, its key in the device.
    std::int16_t GroupElement = -1;

private:
    ISO_DeviceMeterElement* GetElement(std::unique_ptr<ImplementElement>& slot, double maximum,
                                       double resolution);

    std::vector<ISO_DeviceCondensedWorkState*> m_condensedWorkStates;
    std::vector<ISO_DeviceSection*> m_sections;
};
