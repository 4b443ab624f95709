#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIStringField.hpp"
#include "UISupport/UIWarningPage.hpp"

class KXTaskControllerCoordinator;

// The implement handling's warnings, shown one at a time in the order they
// came: each kind its message, kind 4 a choice of implement, kind 5 a
// status text, kind 6 six numbers. Acknowledging takes the front warning
// away, except the choice of implement, which stays until the implement
// handling withdraws it.
class KXTaskControllerWarning : public UIWarningPage {
public:
    static constexpr std::uint16_t kDataMask = 6222;
    static constexpr std::uint16_t kImplementList = 6249;
    static constexpr std::uint16_t kStatusText = 6257;
    static constexpr std::uint32_t kImplementChoice = 4;
    static constexpr std::uint32_t kStatus = 5;
    static constexpr std::uint32_t kNumbers = 6;
    // A record holds six entries after its count and unused byte.
    static constexpr std::size_t kMaxImplements = 6;

    using Payload = std::array<std::uint8_t, 28>;
    // One entry of a choice: source address, device class, manufacturer.
    struct WorkingSet {
        std::uint8_t function = 0;
        std::uint8_t deviceType = 0;
        std::uint16_t manufacturer = 0;
    };
    struct Record {
        std::uint32_t kind = 0;
        Payload data{};
    };

    KXTaskControllerWarning(UIHandlerRouter* router, KXTaskControllerCoordinator& coordinator);
    ~KXTaskControllerWarning() override;

    // Kinds 1-3 and 5-7: queued; shown when nothing else is.
    void AddWarning(std::uint32_t kind, const Payload& data);
    // Kind 4: replaces, adds or (one implement or none) withdraws the choice.
    void UpdateImplementChoice(const Payload& data);

    void ShowPage() override;
    void AcceptEvent() override;
    void ACKEvent() override;

    const std::deque<Record>& GetQueue() const { return m_queue; }
    std::int32_t GetShownKind() const;
    UIListField& GetImplementList() { return m_implements; }
    const UIStringField& GetStatusText() const { return m_statusText; }
    // Objects 6283, 6284, 6285, 6282, 6281, 6280, in the order of the record.
    const std::array<UISimpleNumberField, 6>& GetNumbers() const { return m_numbers; }

    // "class  AD  manufacturer" for each entry the record holds.
    static std::vector<std::string> ImplementLines(const Payload& data);

private:
    void ShowCurrent();
    void DisplayWarning(const Record& record);
    void FillImplementList(const Payload& data);
    void ShowStatusText(std::uint32_t code);
    void RemoveCurrent();
    void OnAcknowledge();

    KXTaskControllerCoordinator& m_coordinator;
    std::deque<Record> m_queue;
    UIIntegerDisposition m_kind;
    UIListField m_implements;
    UIStringField m_statusText;
    std::array<UISimpleNumberField, 6> m_numbers;
};
