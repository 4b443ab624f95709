#pragma once

#include "FDSRDataObjects/FDSRControllerParameters.hpp"
#include "ImplementModel/ImplementBase.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "RS232_Implements/RS232_MessageBase.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// Serial controller types of the documentation's controller parameters; an
// implement's ImplementType is its controller type.
enum RS232ControllerType : std::uint32_t {
    RS232_CONTROLLER_RAVEN = 18,
    RS232_CONTROLLER_RAWSON = 19,
    RS232_CONTROLLER_DICKEY_JOHN = 20,
    RS232_CONTROLLER_LH_TECH = 21,
    RS232_CONTROLLER_DICKEY_JOHN_2 = 22,
    RS232_CONTROLLER_NEW_LEADER = 23,
    RS232_CONTROLLER_AMATRON = 24,
    RS232_CONTROLLER_GREENSEEKER = 25,
    RS232_CONTROLLER_BOGBALLE = 26,
    RS232_CONTROLLER_VARIRA_RADEDI = 27,
    RS232_CONTROLLER_QUENBY_ZUZ = 28,
};

// Status flags the serial families raise from CheckConfiguration (with the
// communication flag 1 of the implement model). Nothing acts on them.
enum RS232ImplementStatusFlag : std::uint32_t {
    RS232_STATUS_PARAMETERS_NOT_MATCHING = 2,
    RS232_STATUS_RATE_OUT_OF_RANGE = 16,
    RS232_STATUS_METRIC_REQUIRED = 32,
    RS232_STATUS_ENGLISH_REQUIRED = 64,
    RS232_STATUS_UNIT_SYSTEM_UNKNOWN = 128,
    RS232_STATUS_OPERATION_NOT_SUPPORTED = 256,
};

// Kinds of the one meter a serial family builds.
constexpr std::int32_t RS232_METER_KIND_SEEDING = 1;
constexpr std::int32_t RS232_METER_KIND_PRODUCT_APPLICATION = 2;

// What every serial controller shares: its COM port, the port settings it
// asks the serial-port control task for ("AcRS232ControlQ"), the serial data
// messages it sends there, and the conventions of the serial families:
//  - only data of its own port reaches OnPortData;
//  - a receive buffer that drops a device message growing beyond 256 bytes;
//  - a 6 s watchdog: every ProcessCurrentState that acts restarts the
//    one-shot timer, so it only runs out after 6 s without a device message
//    and the base's OnTimer then reports the loss and restarts (sending the
//    port settings again);
//  - one meter (number 0) whose kind follows the operation category;
//  - the implement width and one section from the first width above 0 the
//    device reports; later only a larger width replaces them (change code 13);
//  - section states set directly, without the on and off delays.
class RS232_Implement : public ImplementBase {
public:
    static constexpr std::uint32_t WATCHDOG_MS = 6000;

    explicit RS232_Implement(const FDSRControllerParameters& configuration);

    // The settings the serial families ask for, by controller type.
    static RS232PortSettings PortSettingsFor(std::uint32_t controllerType, std::uint32_t port);

    // Clears the implement's state and sends the port settings again.
    void Reset() override;
    void RestartConfiguration() override;
    // Acts only when the requested step is the current one: stops the
    // watchdog, performs the step (OnProcessCurrentState) and restarts it.
    void ProcessCurrentState() override;
    void HandleRS232Message(RS232_MessageBase* message) override;

    // True when the control queue took the message.
    virtual bool SendPortConfiguration();
    // The bytes in serial data messages of at most 256 bytes each, in order;
    // false at the first one refused and for no bytes at all.
    virtual bool SendMessage(const RS232_MessageBase& message);
    bool SendBytes(const std::uint8_t* bytes, std::size_t length);
    virtual bool CreateMeters() = 0;
    virtual bool CheckConfiguration() = 0;
    // Nothing acts on the flags; they are kept so what a family found can be
    // looked at.
    void SetImplementStatus(std::uint32_t flag) override { StatusFlags |= flag; }
    void ClearImplementStatus(std::uint32_t flag, std::uint32_t) override { StatusFlags &= ~flag; }
    bool HasImplementStatus(std::uint32_t flag) const { return (StatusFlags & flag) != 0; }

    const FDSRControllerParameters& GetControllerConfig() const { return RS232ControllerConfig; }
    std::uint32_t GetComPort() const { return RS232ControllerConfig.ComPort; }
    const RS232PortSettings& GetPortSettings() const { return PortSettings; }

protected:
    // Data of this implement's own port.
    virtual void OnPortData(const RS232_MessageBase& message);
    // Adds a byte of a device message being assembled; a message that would
    // grow beyond 256 bytes is dropped (buffer cleared, false).
    bool AppendToReceiveBuffer(std::uint8_t byte);
    // Meter 0 with the kind of the operation category and the COM port as
    // bus type; null for a category the serial families do not serve.
    ImplementMeter* AddSerialMeter(std::int32_t representation, const std::string& unitDomainId);
    // A width the device reports, in the family's length unit.
    void ApplyReportedWidth(double width, const std::string& unitId);
    // Raises the flag and answers false when the condition fails, else
    // clears it: how each family's CheckConfiguration states its rules.
    bool Require(bool condition, std::uint32_t flag);
    // Creates one of meter 0's elements in its representation and unit, 0.
    static ImplementElement* PrepareElement(ImplementElement* element, std::uint32_t representation,
                                            const std::string& unitId);
    // The value in the unit of the element's own number, when it has one.
    static void SetElementValue(ImplementElement* element, double value);
    bool IsEnglish() const;
    static void SetSectionState(ImplementSection& section, bool on);

public:
    FDSRControllerParameters RS232ControllerConfig;
    RS232PortSettings PortSettings{};
    RS232_MessageBase ReceiveBuffer;
    std::uint32_t StatusFlags = 0;
};
