#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CormiraKX3UIApp/Pages/Implement/KXTaskControllerWarning.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"

class IPCMessage;
class UIHandlerRouter;

// Between the ISO implement handling and the operator: it hands the
// handling's warnings and its choices of implement to the task controller
// warning, sends back the implement the operator chose and names what the
// warning lists.
class KXTaskControllerCoordinator {
public:
    static constexpr std::uint32_t kWorkingSetList = 4;
    static constexpr std::size_t kEventLength = 52;
    static constexpr std::size_t kPayloadAt = 24;
    static constexpr std::size_t kPayloadLength = 28;
    // The list's entries start at byte 26 of the event: six fit.
    static constexpr std::size_t kMaxWorkingSets = 6;
    static constexpr std::size_t kNameLength = 20;

    using Payload = KXTaskControllerWarning::Payload;
    using WorkingSet = KXTaskControllerWarning::WorkingSet;
    // A name of at most 20 characters, always terminated.
    using Name = std::array<char, kNameLength + 1>;

    explicit KXTaskControllerCoordinator(UIHandlerRouter* router);
    virtual ~KXTaskControllerCoordinator();
    KXTaskControllerCoordinator(const KXTaskControllerCoordinator&) = delete;
    KXTaskControllerCoordinator& operator=(const KXTaskControllerCoordinator&) = delete;

    // Non-zero for a device event only.
    int ProcessMessage(const IPCMessage& message);
    // True when the implement interfaces task's queue took the reply.
    bool SendDeviceReply(const WorkingSet& chosen);
    static void GetDeviceTypeName(std::uint8_t code, Name& out);
    // From the installation's "IndustryGroupFunction.sdm"; twenty '-' when
    // the file has no name for the code.
    static void GetManufacturerName(std::uint16_t code, Name& out);

    KXTaskControllerWarning& GetWarningPage() { return m_warning; }

    // The entries a list payload holds: its count byte, at most six.
    static std::vector<WorkingSet> ReadWorkingSets(const Payload& payload);

private:
    KXTaskControllerWarning m_warning;
};
