#include "NetworkInfo/NIMPages.hpp"

#include "NetworkInfo/CNIMApp.hpp"
#include "NetworkInfo/CNIMVIObjects.hpp"

namespace {

constexpr std::uint32_t kResetButton = 9008;
constexpr std::uint32_t kBusList = 9015;
constexpr std::uint32_t kCursorRow = 9020;

// Holds the busy cursor over a change of several steps.
class Busy {
public:
    explicit Busy(CNIMVIObjects& objects) : m_objects(objects) { m_objects.SetBusyCursor(true); }
    ~Busy() { m_objects.SetBusyCursor(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    CNIMVIObjects& m_objects;
};

}  // namespace

CNIMPageHandler::CNIMPageHandler(std::uint32_t index, CNIMVIObjects& objects) : CMsgHandler(index), m_objects(objects)
{
}

CNIMApp& CNIMPageHandler::App() const { return m_objects.App(); }

std::uint32_t CNIMPageHandler::HandleEvent(const NIMEvent_T& event)
{
    if (event.source != NIM_SOURCE_OPERATOR)
        return 0;
    if (event.type == kResetButton) {
        OnResetButton();
    } else if (event.type == kBusList) {
        const CNIMBus* bus = App().Buses().Get(event.a);
        const std::int32_t id = bus != nullptr ? bus->BusId() : NIM_NO_BUS;
        // An empty entry (an absent bus, or the CCD bus on the controllers
        // page) names no bus.
        const bool offered = id != NIM_NO_BUS && !(Index() == 0 && id == NIM_CCD_BUS);
        if (offered && id != App().UserIM().SelectedBus()) {
            Busy busy(m_objects);
            App().UserIM().SetSelectedBus(id);
            SelectBus(id);
        }
    } else if (event.type != kCursorRow && event.type != NIM_OPERATOR_HIDDEN_VIEW) {
        m_objects.OnListButton(std::uint16_t(event.type));
    }
    return 0;
}

// --- The bus page ---

std::uint32_t CBusInfoMH::HandleEvent(const NIMEvent_T& event)
{
    CNIMPageHandler::HandleEvent(event);
    if (event.source == NIM_SOURCE_MESSAGE_CENTER && event.type == NIM_MC_LANGUAGE)
        m_objects.ShowBusResetTime();
    else if (event.source == NIM_SOURCE_OPERATOR && event.type == NIM_OPERATOR_HIDDEN_VIEW)
        m_objects.ShowBusLabels();
    else if (event.source == NIM_SOURCE_UPDATER && event.type == NIM_UPD_BUS_STATUS &&
             std::int32_t(event.a) == App().UserIM().SelectedBus())
        m_objects.ShowBusValues(false);
    return 0;
}

std::uint32_t CBusInfoMH::Enter()
{
    Busy busy(m_objects);
    m_objects.PrepareBusList();
    SelectBus(App().UserIM().SelectedBus());
    m_objects.ShowMask(NIM_PAGE_BUS);
    return 0;
}

std::uint32_t CBusInfoMH::Exit()
{
    // A suspend leaves both pages, also the one not shown.
    if (!IsActive())
        return 0;
    App().Updater().Suspend();
    return 0;
}

void CBusInfoMH::SelectBus(std::int32_t busId)
{
    Busy busy(m_objects);
    m_objects.SetHeader(9113, " ");
    m_objects.ShowBusValues(true);
    m_objects.ShowBusLabels();
    App().Updater().Suspend();
    if (busId == NIM_NO_BUS)
        return;
    App().Buses().UpdateStatus(busId);
    m_objects.ShowBusValues(false);
    m_objects.ShowBusResetTime();
    App().Updater().Resume(busId);
}

void CBusInfoMH::OnResetButton()
{
    const std::int32_t busId = App().UserIM().SelectedBus();
    App().Buses().ResetBusCounters(busId);
    m_objects.ShowBusValues(false);
    m_objects.ShowBusResetTime();
}

// --- The controllers page ---

std::uint32_t CUnitInfoMH::HandleEvent(const NIMEvent_T& event)
{
    CNIMPageHandler::HandleEvent(event);
    const std::int32_t selected = App().UserIM().SelectedBus();
    if (event.source == NIM_SOURCE_OPERATOR && event.type == kCursorRow) {
        App().Updater().SelectController();
    } else if (event.source == NIM_SOURCE_OPERATOR && event.type == NIM_OPERATOR_HIDDEN_VIEW) {
        Busy busy(m_objects);
        m_objects.ShowExtendedViewIndicator(true);
        m_objects.ClearDetails();
        CNIMNode node;
        const bool listed = App().Buses().CopyNode(selected, App().UserIM().SelectedAddress(), node);
        m_objects.ShowNodeDetails(listed ? &node : nullptr);
    } else if (event.source == NIM_SOURCE_UPDATER && std::int32_t(event.a) == selected) {
        switch (event.type) {
        case NIM_UPD_NODE_COUNT: m_objects.UpdateControllerRow(selected, std::uint8_t(event.b)); break;
        case NIM_UPD_DETAILS: m_objects.OnControllerDetails(); break;
        case NIM_UPD_NODES_CHANGED: m_objects.AddNewControllers(selected); break;
        default: break;
        }
    } else if (event.source == NIM_SOURCE_MESSAGE_CENTER && event.type == NIM_MC_LANGUAGE) {
        m_objects.ShowNodeResetTime();
    }
    return 0;
}

std::uint32_t CUnitInfoMH::Enter()
{
    m_objects.PrepareBusList();
    Busy busy(m_objects);
    m_objects.ShowMask(NIM_PAGE_CONTROLLERS);
    SelectBus(App().UserIM().SelectedBus());
    return 0;
}

std::uint32_t CUnitInfoMH::Exit()
{
    if (!IsActive())
        return 0;
    App().Updater().Suspend();
    App().Engine().Close();
    m_objects.SetHeader(9115, " ");
    m_objects.ClearControllers();
    m_objects.ClearDetails();
    return 0;
}

void CUnitInfoMH::SelectBus(std::int32_t busId)
{
    Busy busy(m_objects);
    App().Updater().Suspend();
    m_objects.SetHeader(9115, " ");
    m_objects.ClearControllers();
    m_objects.ClearDetails();
    App().UserIM().SetSelectedAddress(255);
    if (busId == NIM_NO_BUS)
        return;
    App().Engine().Open(std::uint8_t(busId));
    App().Buses().ScanNodes(busId);
    m_objects.FillControllers();
    m_objects.ShowNodeResetTime();
    App().Updater().Resume(busId);
}

void CUnitInfoMH::OnResetButton()
{
    const std::int32_t busId = App().UserIM().SelectedBus();
    App().Buses().ResetNodeCounters(busId);
    m_objects.RedrawControllers();
    m_objects.ShowNodeResetTime();
}
