#include "CormiraKX3UIApp/PageStandIns/KXTaskControllerWarning.hpp"

#include <cstdio>

#include "CormiraKX3UIApp/Coordinators/KXTaskControllerCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

namespace pool = kx3::cormira;

namespace {
// A single working set, or none, leaves nothing to choose.
constexpr std::size_t kFewestToChoose = 2;
}  // namespace

KXTaskControllerWarning::KXTaskControllerWarning(UIHandlerRouter* router, KXTaskControllerCoordinator& coordinator)
    : UIGenericWarningPage(router, "KXTaskControllerWarning", 0xFFFF, 0xFFFF, 128, pool::OkButton, 0xFFFF, 0xFFFF),
      m_coordinator(coordinator)
{
}

void KXTaskControllerWarning::OnDeviceEvent(std::uint32_t kind, const Payload& payload)
{
    m_lastEvent = {kind, payload};
    ++m_eventCount;
}

void KXTaskControllerWarning::SetWorkingSets(std::vector<WorkingSet> sets)
{
    m_workingSets = std::move(sets);
    Refresh();
}

void KXTaskControllerWarning::ClearWorkingSets()
{
    m_workingSets.clear();
    m_lines.clear();
}

void KXTaskControllerWarning::Refresh()
{
    m_lines.clear();
    if (m_workingSets.size() < kFewestToChoose)
        return;
    for (const WorkingSet& set : m_workingSets) {
        KXTaskControllerCoordinator::Name type{};
        KXTaskControllerCoordinator::Name maker{};
        KXTaskControllerCoordinator::GetDeviceTypeName(set.deviceType, type);
        KXTaskControllerCoordinator::GetManufacturerName(set.manufacturer, maker);
        char function[7];
        std::snprintf(function, sizeof function, "  %02X  ", set.function);
        m_lines.push_back(std::string(type.data()) + function + maker.data());
    }
}

bool KXTaskControllerWarning::ChooseWorkingSet(std::size_t index)
{
    return index < m_workingSets.size() && m_coordinator.SendDeviceReply(m_workingSets[index]);
}
