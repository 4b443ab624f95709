#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "UISupport/UIGenericWarningPage.hpp"

class KXTaskControllerCoordinator;

// Stands in for the warning that lets the operator choose between task
// controller working sets: it keeps the device manager's last event and the
// working sets with the line each is listed by, and answers with the one
// chosen.
class KXTaskControllerWarning : public UIGenericWarningPage {
public:
    using Payload = std::array<std::uint8_t, 28>;
    // One working set: function, device type and manufacturer code.
    struct WorkingSet {
        std::uint8_t function = 0;
        std::uint8_t deviceType = 0;
        std::uint16_t manufacturer = 0;
    };
    struct Event {
        std::uint32_t kind = 0;
        Payload payload{};
    };

    KXTaskControllerWarning(UIHandlerRouter* router, KXTaskControllerCoordinator& coordinator);

    void OnDeviceEvent(std::uint32_t kind, const Payload& payload);
    const Event& GetLastEvent() const { return m_lastEvent; }
    std::uint32_t GetEventCount() const { return m_eventCount; }

    void SetWorkingSets(std::vector<WorkingSet> sets);
    void ClearWorkingSets();
    const std::vector<WorkingSet>& GetWorkingSets() const { return m_workingSets; }
    // One line per working set, made only when there is a choice (two or
    // more sets).
    const std::vector<std::string>& GetListedLines() const { return m_lines; }
    // False for an index outside the list, or when the reply was not taken.
    bool ChooseWorkingSet(std::size_t index);
    void Refresh();

private:
    KXTaskControllerCoordinator& m_coordinator;
    Event m_lastEvent;
    std::uint32_t m_eventCount = 0;
    std::vector<WorkingSet> m_workingSets;
    std::vector<std::string> m_lines;
};
