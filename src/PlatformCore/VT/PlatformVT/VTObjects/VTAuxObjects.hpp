#pragma once

#include <cstdint>

#include "VTObjects/VTObject.hpp"

// The auxiliary control objects as a pool holds them: read, checked, written
// back and drawn as parents of their designators. They take no part in
// assignments here; the auxiliary control classes replace them.
class VTAuxFunction : public VTParent {
public:
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t CheckReferences() override;
    std::uint64_t GetAllowedChildTypes() const override;
    // Only Change Child Location, and only for inputs.
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    std::uint32_t GetFunctionType() const { return m_functionType; }
    bool IsCriticalControl() const { return m_critical != 0; }
    bool IsAssignmentLocked() const { return m_locked != 0; }
    bool IsSingleAssignment() const { return m_single != 0; }

protected:
    bool IsTypeTwo() const { return GetType() == VT_TYPE_AUX_FUNCTION2 || GetType() == VT_TYPE_AUX_INPUT2; }
    bool IsInput() const { return GetType() == VT_TYPE_AUX_INPUT || GetType() == VT_TYPE_AUX_INPUT2; }

    std::uint32_t m_functionType = 0;
    std::uint8_t m_critical = 0;
    std::uint8_t m_locked = 0;
    std::uint8_t m_single = 0;
    // Type 2: the attribute byte as received.
    std::uint8_t m_attributes = 0;
    // Type 1 inputs.
    std::uint8_t m_inputId = 255;
};

class VTAuxFunctionType1 : public VTAuxFunction {
public:
    std::uint8_t GetType() const override { return VT_TYPE_AUX_FUNCTION; }
};

class VTAuxInputType1 : public VTAuxFunctionType1 {
public:
    std::uint8_t GetType() const override { return VT_TYPE_AUX_INPUT; }
    std::uint8_t GetInputId() const { return m_inputId; }
};

class VTAuxFunctionType2 : public VTAuxFunction {
public:
    std::uint8_t GetType() const override { return VT_TYPE_AUX_FUNCTION2; }
};

class VTAuxInputType2 : public VTAuxFunctionType2 {
public:
    std::uint8_t GetType() const override { return VT_TYPE_AUX_INPUT2; }
};

// Shows the designator of an auxiliary object or of what is assigned to it;
// here only its record and checks.
class VTAuxDesignatorPointer : public VTDisplayable {
public:
    VTAuxDesignatorPointer();

    std::uint8_t GetType() const override { return VT_TYPE_AUX_DESIGNATOR_POINTER; }
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 6; }
    std::uint32_t CheckReferences() override;
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;

    std::uint8_t GetPointerType() const { return m_pointerType; }
    std::uint16_t GetValue() const { return m_value; }

private:
    std::uint8_t m_pointerType = 4;
    std::uint16_t m_value = kNoId;
};
