/*
 * Gathers what a client declares about itself before it connects. The NAME fields, memory size,
 * member count and external-terminal permission are kept in the object and can be set at once. The
 * address, channel and node live in the attached context, so SetContext must precede those calls.
 */
#pragma once

#include <array>
#include <cstdint>

#include "VIAPI/VIAPIContext.hpp"

// What an application fills in and hands to VI::Connect: its NAME, where it
// wants its address, the memory it asks the terminal for.
class VIConnection {
public:
    VIConnection() = default;
    virtual ~VIConnection() = default;

    void SetContext(VIAPIContext* context) { m_context = context; }
    VIAPIContext* GetContext() const { return m_context; }

    // The setters store the value as given, without a range check, at the index ISOBuildNAME
    // expects.
    void SetArbitraryAddressCapable(std::uint32_t value) { m_name[VIAPI_NAME_ARBITRARY_ADDRESS] = value; }
    void SetIndustryGroup(std::uint32_t value) { m_name[VIAPI_NAME_INDUSTRY_GROUP] = value; }
    void SetVehicleSystemInstance(std::uint32_t value) { m_name[VIAPI_NAME_VEHICLE_SYSTEM_INSTANCE] = value; }
    void SetVehicleSystem(std::uint32_t value) { m_name[VIAPI_NAME_VEHICLE_SYSTEM] = value; }
    void SetFunction(std::uint32_t value) { m_name[VIAPI_NAME_FUNCTION] = value; }
    void SetFunctionInstance(std::uint32_t value) { m_name[VIAPI_NAME_FUNCTION_INSTANCE] = value; }
    void SetECUInstance(std::uint32_t value) { m_name[VIAPI_NAME_ECU_INSTANCE] = value; }
    void SetManufacturerCode(std::uint32_t value) { m_name[VIAPI_NAME_MANUFACTURER_CODE] = value; }
    void SetIdentityNumber(std::uint32_t value) { m_name[VIAPI_NAME_IDENTITY_NUMBER] = value; }
    // The nine fields at once, as ISODecodeNAME gives them.
    void SetName(const ISONameFields& fields);
    // A reference to the member array: it follows later setter calls and lasts as long as the
    // connection.
    const std::array<std::uint32_t, VIAPI_NAME_FIELD_COUNT>& GetNameFields() const { return m_name; }

    // Stored in the context (nothing without one).
    void SetPreferredAddress(std::uint8_t address);
    void SetCANChannel(std::uint8_t channel);
    std::uint8_t GetPreferredAddress() const;
    std::uint8_t GetCANChannel() const;
    std::uint32_t GetNodeHandle() const;

    void SetMemorySize(std::uint32_t size) { m_memorySize = size; }
    std::uint32_t GetMemorySize() const { return m_memorySize; }
    void SetMemberCount(std::uint8_t count) { m_memberCount = count; }
    std::uint8_t GetMemberCount() const { return m_memberCount; }
    void SetExternalTerminalAllowed(bool allowed) { m_externalTerminalAllowed = allowed ? 1 : 0; }
    std::uint8_t GetExternalTerminalAllowed() const { return m_externalTerminalAllowed; }

private:
    // Borrowed: the destructor does not delete it, so the context must outlive its use through
    // this object.
    VIAPIContext* m_context = nullptr;
    std::array<std::uint32_t, VIAPI_NAME_FIELD_COUNT> m_name{};
    std::uint32_t m_memorySize = 0;
    // Starts at 1, while the memberCount of a fresh VIAPIContext starts at 2.
    std::uint8_t m_memberCount = 1;
    std::uint8_t m_externalTerminalAllowed = 0;
};
