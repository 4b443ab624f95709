#pragma once

#include <array>
#include <cstdint>

// Refers to one ISO 11783 node by bus, 64-bit NAME (8 bytes, least significant
// first) and node handle; the key of sorted containers of node references.
class ISONameRef {
public:
    static constexpr std::uint32_t kNoBus = 2;
    static constexpr std::uint16_t kNoHandle = 0xFFFF;

    ISONameRef();
    ISONameRef(std::uint32_t bus, const std::uint8_t* name);
    ISONameRef(std::uint32_t bus, const std::uint8_t* name, bool external);
    ISONameRef(std::uint32_t bus, const std::uint8_t* name, std::uint16_t handle);
    ISONameRef(std::uint32_t bus, const std::uint8_t* name, void* object);
    ISONameRef(std::uint32_t bus, const std::uint8_t* name, bool external, std::uint16_t handle);
    ISONameRef(std::uint32_t bus, const std::uint8_t* name, bool external, std::uint16_t handle, void* object);
    ISONameRef(const ISONameRef&) = default;
    ISONameRef& operator=(const ISONameRef&) = default;
    virtual ~ISONameRef() = default;

    std::uint32_t GetBus() const { return m_bus; }
    const std::uint8_t* GetNAME() const { return m_name.data(); }
    std::uint16_t GetNodeHandle() const { return m_handle; }
    void* GetObject() const { return m_object; }
    bool IsExternal() const { return m_external != 0; }
    void SetExternal(bool external) { m_external = external ? 1 : 0; }

    // Orders NAMEs as 64-bit numbers: 1 when first is greater, -1 when smaller.
    static int CompareNAME(const std::uint8_t* first, const std::uint8_t* second);

private:
    std::uint32_t m_bus = kNoBus;
    std::array<std::uint8_t, 8> m_name;
    std::uint16_t m_external = 0;
    std::uint16_t m_handle = kNoHandle;
    void* m_object = nullptr;
};
