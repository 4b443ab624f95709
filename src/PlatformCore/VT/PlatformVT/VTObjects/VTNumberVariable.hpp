#pragma once

#include <cstdint>

#include "VTObjects/VTObject.hpp"

// A 32-bit value that fields and graphics show and change.
class VTNumberVariable : public VTObject {
public:
    std::uint8_t GetType() const override { return VT_TYPE_NUMBER_VARIABLE; }
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 7; }

    virtual std::uint32_t CheckChangeValue(std::uint32_t /*value*/) { return VT_RESULT_SECOND_STAGE; }
    virtual std::uint32_t ChangeValue(std::uint32_t value);

    std::uint32_t GetValue() const { return m_value; }
    // Without checks, for graphics writing through to their variable.
    void SetValue(std::uint32_t value);

private:
    // An Input Number open for editing on this variable.
    bool IsBeingEdited() const;

    std::uint32_t m_value = 0;
};
