#include "CormiraKX3UIApp/Pages/Implement/KXTaskControllerWarning.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CormiraKX3UIApp/Coordinators/KXTaskControllerCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint8_t kPriority = 128;
constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNone = 0xFFFF;

// The message object of each kind; value 0 shows none of them.
constexpr std::pair<std::int32_t, std::uint16_t> kKindObjects[] = {
    {1, 6229}, {2, 6234}, {3, 6239}, {4, 6244}, {5, 6250}, {6, 6260}, {7, 6297},
};

// The status codes of kind 5 that have a text.
constexpr std::pair<std::uint32_t, std::uint16_t> kStatusTexts[] = {
    {1, 6293},
    {2, 6294},
    {3, 6295},
    {5, 6296},
};

std::uint32_t Read(const KXTaskControllerWarning::Payload& data, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= std::uint32_t(data[at + i]) << (8 * i);
    return value;
}

// Where each of the six numbers of kind 6 lies in the record.
struct NumberField {
    std::uint16_t object;
    std::size_t at;
    std::size_t width;
};
constexpr NumberField kNumberFields[] = {
    {6283, 0, 2}, {6284, 2, 1}, {6285, 4, 4}, {6282, 8, 1}, {6281, 9, 1}, {6280, 10, 2},
};

}  // namespace

KXTaskControllerWarning::KXTaskControllerWarning(UIHandlerRouter* router, KXTaskControllerCoordinator& coordinator)
    : UIWarningPage(router, kDataMask, "TaskControllerWarning", kPriority, kAccept, kNone, kNone, kNone, 1010, 1002,
                    ""),
      m_coordinator(coordinator),
      m_kind(0),
      m_implements(*router, kImplementList, UIListField::kLeadingEntry),
      m_statusText(kStatusText),
      m_numbers{UISimpleNumberField(kNumberFields[0].object, 0), UISimpleNumberField(kNumberFields[1].object, 0),
                UISimpleNumberField(kNumberFields[2].object, 0), UISimpleNumberField(kNumberFields[3].object, 0),
                UISimpleNumberField(kNumberFields[4].object, 0), UISimpleNumberField(kNumberFields[5].object, 0)}
{
    m_statusText.SetVariableReference(UIStringField::kEmptyVariable);
    for (std::int32_t value = 0; value <= 7; ++value)
        for (const auto& [kind, object] : kKindObjects) {
            if (kind == value)
                m_kind.AddShowObject(value, object);
            else
                m_kind.AddHideObject(value, object);
        }
}

KXTaskControllerWarning::~KXTaskControllerWarning() { m_queue.clear(); }

std::int32_t KXTaskControllerWarning::GetShownKind() const
{
    std::int32_t kind = 0;
    m_kind.GetValue(kind);
    return kind;
}

void KXTaskControllerWarning::AddWarning(std::uint32_t kind, const Payload& data)
{
    m_queue.push_back({kind, data});
    if (m_queue.size() == 1)
        ShowCurrent();
}

void KXTaskControllerWarning::UpdateImplementChoice(const Payload& data)
{
    const std::uint8_t count = data[0];
    const auto choice =
        std::find_if(m_queue.begin(), m_queue.end(), [](const Record& r) { return r.kind == kImplementChoice; });
    if (choice == m_queue.end()) {
        if (count < 2)
            return;
        m_queue.push_back({kImplementChoice, data});
        ShowCurrent();
        return;
    }
    const bool inFront = choice == m_queue.begin();
    if (count > 1) {
        choice->data = data;
        if (inFront)
            DisplayWarning(*choice);
        return;
    }
    if (inFront)
        RemoveCurrent();
    else
        m_queue.erase(choice);
}

void KXTaskControllerWarning::ShowCurrent()
{
    if (m_queue.empty()) {
        Close();
        return;
    }
    DisplayWarning(m_queue.front());
    Show();
}

void KXTaskControllerWarning::DisplayWarning(const Record& record)
{
    m_kind.SetValue(static_cast<std::int32_t>(record.kind));
    switch (record.kind) {
    case kImplementChoice:
        FillImplementList(record.data);
        break;
    case kStatus:
        ShowStatusText(Read(record.data, 0, 4));
        break;
    case kNumbers:
        for (std::size_t i = 0; i < m_numbers.size(); ++i)
            m_numbers[i].SetValue(static_cast<double>(Read(record.data, kNumberFields[i].at, kNumberFields[i].width)));
        break;
    default:
        break;
    }
}

std::vector<std::string> KXTaskControllerWarning::ImplementLines(const Payload& data)
{
    std::vector<std::string> lines;
    for (const WorkingSet& set : KXTaskControllerCoordinator::ReadWorkingSets(data)) {
        KXTaskControllerCoordinator::Name type{};
        KXTaskControllerCoordinator::Name maker{};
        KXTaskControllerCoordinator::GetDeviceTypeName(set.deviceType, type);
        KXTaskControllerCoordinator::GetManufacturerName(set.manufacturer, maker);
        char address[7];
        std::snprintf(address, sizeof address, "  %02X  ", set.function);
        lines.push_back(std::string(type.data()) + address + maker.data());
    }
    return lines;
}

void KXTaskControllerWarning::FillImplementList(const Payload& data)
{
    m_implements.SetItems(ImplementLines(data));
    m_implements.SetSelectedIndex(0);
}

void KXTaskControllerWarning::ShowStatusText(std::uint32_t code)
{
    m_statusText.ClearValue();
    for (const auto& [status, variable] : kStatusTexts)
        if (status == code)
            m_statusText.SetVariableReference(variable);
}

void KXTaskControllerWarning::RemoveCurrent()
{
    if (m_queue.empty()) {
        Close();
        return;
    }
    m_queue.pop_front();
    ShowCurrent();
}

void KXTaskControllerWarning::OnAcknowledge()
{
    if (m_queue.empty()) {
        Close();
        return;
    }
    const Record& front = m_queue.front();
    if (front.kind != kImplementChoice) {
        RemoveCurrent();
        return;
    }
    // The record's count byte may announce more entries than it holds: only
    // a listed entry can be chosen.
    const std::vector<WorkingSet> sets = KXTaskControllerCoordinator::ReadWorkingSets(front.data);
    const int chosen = m_implements.GetSelectedIndex();
    if (chosen > 0 && static_cast<std::size_t>(chosen) <= sets.size())
        m_coordinator.SendDeviceReply(sets[static_cast<std::size_t>(chosen) - 1]);
}

void KXTaskControllerWarning::ShowPage()
{
    namespace pool = kx3::cormira;
    UIManager::ChangeNumericValueShort(pool::TaskControllerAcceptPointer.id, kAccept);
    UIManager::ChangeNumericValueShort(pool::TaskControllerImplementListPointer.id, kImplementList);
    UIWarningPage::ShowPage();
}

void KXTaskControllerWarning::AcceptEvent() { OnAcknowledge(); }

void KXTaskControllerWarning::ACKEvent() { OnAcknowledge(); }
