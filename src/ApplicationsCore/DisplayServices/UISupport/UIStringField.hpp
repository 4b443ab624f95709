#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UITextualField.hpp"

// An Output String showing either its own text or a string variable.
class UIStringField : public UITextualField {
public:
    // The pool's empty string variable: what a cleared field with a
    // variable reference shows.
    static constexpr std::uint16_t kEmptyVariable = 1247;

    UIStringField() = default;
    explicit UIStringField(std::uint16_t objectId) : UITextualField(objectId) {}
    UIStringField(const UIStringField&) = default;
    UIStringField& operator=(const UIStringField&) = default;

    // Both refuse (false) while the field shows a variable.
    bool GetValue(std::string& text) const override;
    bool SetValue(const std::string& text) override;
    virtual bool ClearValue();

    // 0xFFFF detaches the field from any variable.
    void SetVariableReference(std::uint16_t variableId);
    std::uint16_t GetVariableReference() const { return m_variable; }

    static void GetObjectRecord(std::uint16_t objectId, const std::uint8_t*& record, std::uint32_t& size);

private:
    std::uint16_t m_variable = 0xFFFF;
    bool m_variableSent = false;
};
