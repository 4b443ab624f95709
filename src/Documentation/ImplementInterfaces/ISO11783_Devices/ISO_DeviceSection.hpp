#pragma once

#include "ISO11783_Devices/DdiBinding.hpp"
#include "ISO11783_Devices/ISO_DeviceDataTarget.hpp"
#include "ImplementModel/ImplementSection.hpp"

#include <cstdint>
#include <vector>

class ISO_DeviceDataUpdateHandler;
class ISO_DeviceMeter;

// A section of an ISO device: the model's section with the bindings behind
// its width, offsets and work state. Widths and offsets are in mm as the
// working set reports them.
class ISO_DeviceSection : public ImplementSection, public ISO_DeviceDataTarget {
public:
    ISO_DeviceSection() = default;
    ~ISO_DeviceSection() override;

    void InitWidth(const DdiBinding& binding);
    void InitLateralOffset(const DdiBinding& binding);
    void InitInlineOffset(const DdiBinding& binding);
    // The section's own work state, or (inherited) the device's.
    void InitWorkState(const DdiBinding& binding, bool inherited);

    void SetWidth(std::int32_t mm);
    void SetLateralOffset(std::int32_t mm);
    void SetInlineOffset(std::int32_t mm);
    // False when the value is the one already held.
    bool UpdateWidth(std::int32_t mm);
    bool UpdateLateralOffset(std::int32_t mm);
    bool UpdateInlineOffset(std::int32_t mm);

    void Subscribe(ISO_DeviceDataUpdateHandler& handler);
    void SendWorkState(ISO_DeviceDataUpdateHandler& handler, std::int32_t state);
    void AddMeter(ISO_DeviceMeter* meter);
    // The working set takes on/off commands for this section itself.
    bool IsCommandable() const;
    void SetCommandedState(bool commanded) { m_commanded = commanded; }
    bool GetCommandedState() const { return m_commanded; }

    bool IsAssigned() const { return m_assigned; }
    void SetAssigned(bool assigned) { m_assigned = assigned; }
    bool IsWorkStateInherited() const { return m_inheritedWorkState; }

    const DdiBinding& GetWidthBinding() const { return m_width; }
    const DdiBinding& GetLateralOffsetBinding() const { return m_lateralOffset; }
    const DdiBinding& GetInlineOffsetBinding() const { return m_inlineOffset; }
    const DdiBinding& GetWorkStateBinding() const { return m_workState; }
    const std::vector<ISO_DeviceMeter*>& GetMeters() const { return m_meters; }

private:
    DdiBinding m_width;
    DdiBinding m_lateralOffset;
    DdiBinding m_inlineOffset;
    DdiBinding m_workState;
    // Holds a bit pair in a condensed work-state group.
    bool m_assigned = false;
    bool m_commanded = false;
    bool m_inheritedWorkState = false;
    // Meters that dose over this section; they belong to the device.
    std::vector<ISO_DeviceMeter*> m_meters;
};
