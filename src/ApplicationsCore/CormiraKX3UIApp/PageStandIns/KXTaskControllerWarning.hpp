#pragma once

#include <cstdint>
#include <vector>

#include "UISupport/UIGenericWarningPage.hpp"

// Stands in for the warning that lets the operator choose between task
// controller working sets; it keeps only their list.
class KXTaskControllerWarning : public UIGenericWarningPage {
public:
    // One working set: function, device type and manufacturer code.
    struct WorkingSet {
        std::uint8_t function = 0;
        std::uint8_t deviceType = 0;
        std::uint16_t manufacturer = 0;
    };

    explicit KXTaskControllerWarning(UIHandlerRouter* router);

    void SetWorkingSets(std::vector<WorkingSet> sets) { m_workingSets = std::move(sets); }
    void ClearWorkingSets() { m_workingSets.clear(); }
    const std::vector<WorkingSet>& GetWorkingSets() const { return m_workingSets; }

private:
    std::vector<WorkingSet> m_workingSets;
};
