#pragma once

#include <cstdint>

// Where a GPS record comes from: a receiver on a CAN bus (identified by its
// NAME) or on a serial port.
class GPSSource {
public:
    static constexpr std::uint32_t KIND_ANY = 0;
    static constexpr std::uint32_t KIND_CAN = 1;
    static constexpr std::uint32_t KIND_SERIAL = 2;
    static constexpr std::uint32_t KIND_NONE = 3;
    static constexpr std::uint32_t ID_SIZE = 8;

    GPSSource() = default;
    GPSSource(std::uint32_t kind, std::uint8_t number, const std::uint8_t* id);
    GPSSource(const GPSSource&) = default;
    GPSSource& operator=(const GPSSource&) = default;
    virtual ~GPSSource() = default;

    bool operator==(const GPSSource& other) const;

    bool SetKind(std::uint32_t kind);
    bool SetNumber(std::uint8_t number);
    // Null clears the id; a CAN source keeps 8 bytes (the NAME), a serial one
    // the first 4 (the port id); any other kind clears it and fails.
    bool SetId(const std::uint8_t* id);

    std::uint32_t GetKind() const { return m_kind; }
    std::uint8_t GetNumber() const { return m_number; }
    const std::uint8_t* GetId() const { return m_id; }
    std::uint64_t GetName() const;

protected:
    std::uint32_t m_kind = KIND_NONE;
    std::uint8_t m_number = 0;
    std::uint8_t m_id[ID_SIZE] = {};
};
