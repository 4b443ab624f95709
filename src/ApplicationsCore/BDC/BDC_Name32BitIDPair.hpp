#pragma once

#include <cstdint>
#include <string>

// A crop's name and 32-bit id, copied out of the setup data.
class BDC_Name32BitIDPair {
public:
    BDC_Name32BitIDPair() = default;
    BDC_Name32BitIDPair(const std::string& name, std::uint32_t id) : m_name(name), m_id(id) {}
    BDC_Name32BitIDPair(const BDC_Name32BitIDPair&) = default;
    BDC_Name32BitIDPair& operator=(const BDC_Name32BitIDPair&) = default;
    virtual ~BDC_Name32BitIDPair() = default;

    std::string GetName() const { return m_name; }
    std::uint32_t GetID() const { return m_id; }

private:
    std::string m_name;
    std::uint32_t m_id = 0xFFFFFFFF;
};
