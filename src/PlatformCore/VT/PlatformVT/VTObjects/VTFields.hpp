#pragma once

#include <cstdint>
#include <string>

#include "VTObjects/VTObject.hpp"

class VTNumberVariable;
class VTStringVariable;

// The base of every field: enabled state, the variable it shows, whether the
// operator has it open for input, and the selection commands.
class VTInputOutputField : public VTDisplayable {
public:
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t OnEnterRelease() override;
    std::uint32_t OnEsc() override;
    bool IsEnabled(std::uint32_t region) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    virtual std::uint32_t CheckEnable(bool enable);
    virtual std::uint32_t SetEnable(bool enable);
    virtual std::uint32_t CheckSelect(bool forFocus);
    virtual std::uint32_t Select(bool forFocus);
    // The enabled byte, or the options byte of classes that have one.
    virtual std::uint32_t WriteOptions(std::uint8_t* out);

    bool GetEnabledFlag() const { return m_enabled != 0; }
    bool IsEditing() const { return m_editing != 0; }
    bool IsRealTimeEditing() const { return m_realTime != 0; }
    std::uint16_t GetVariableReference() const { return m_variableId; }
    std::uint16_t GetVariablePoolId() const { return m_variablePoolId; }
    void SetVariableReference(std::uint16_t id);
    void SetVariablePool(std::uint16_t poolId);
    VTStringVariable* GetStringVariable() const;
    VTNumberVariable* GetNumberVariable() const;

protected:
    static bool IsInputType(std::uint8_t type) { return type >= VT_TYPE_INPUT_BOOLEAN && type <= VT_TYPE_INPUT_LIST; }
    // Refused while this field is the input in progress.
    bool IsInputInProgress() const;
    std::uint32_t SelectionBlocked() const;
    // VT Select Input Object to the working set: open 1 or closed 0.
    void SendSelection(bool open);
    // A field's font reference: none only in proprietary pools, else a font
    // attributes object; logs the error and answers the result bits.
    std::uint32_t CheckFontReference(VTObjectPool& pool, std::uint16_t fontId) const;

    std::uint32_t m_enabled = 1;
    std::uint16_t m_variableId = kNoId;
    std::uint16_t m_variablePoolId = kNoId;
    std::uint8_t m_editing = 0;
    std::uint8_t m_realTime = 0;

private:
    VTObject* FindVariable(std::uint8_t type) const;
};

// A field that shows text: font, options, justification and its own text.
class VTTextField : public VTInputOutputField {
public:
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;

    virtual void SetTextBuffer(const std::uint8_t* text, std::uint32_t length);
    virtual std::uint32_t CheckChangeString(const std::uint8_t* text, std::uint32_t length);
    virtual std::uint32_t ChangeString(const std::uint8_t* text, std::uint32_t length);

    std::uint16_t GetFontAttributesId() const { return m_fontAttributes; }
    std::uint8_t GetOptions() const { return m_options; }
    std::uint8_t GetJustification() const { return m_justification; }
    // The declared length, and the text padded with NULs to it.
    std::uint16_t GetLength() const { return static_cast<std::uint16_t>(m_text.size()); }
    const std::string& GetText() const { return m_text; }

protected:
    bool IsProprietary() const;

    std::uint16_t m_fontAttributes = kNoId;
    std::uint8_t m_options = 0;
    std::uint8_t m_justification = 0;
    std::string m_text;
};

// A field whose value is a 32-bit number, its own or its variable's.
class VTNumberField : public VTTextField {
public:
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;

    virtual std::uint32_t GetValue() const;
    virtual void SetValue(std::uint32_t value, bool toVariable);
    virtual std::uint32_t CheckChangeValue(std::uint32_t /*value*/) { return VT_RESULT_SECOND_STAGE; }
    virtual std::uint32_t ChangeValue(std::uint32_t value, bool toVariable);

protected:
    std::uint32_t m_value = 0;
};

// A named text that string fields may show instead of their own.
class VTStringVariable : public VTObject {
public:
    std::uint8_t GetType() const override { return VT_TYPE_STRING_VARIABLE; }
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return static_cast<std::uint32_t>(m_value.size()) + 5; }

    virtual std::uint32_t CheckChangeString(const std::uint8_t* text, std::uint32_t length);
    virtual std::uint32_t ChangeString(const std::uint8_t* text, std::uint32_t length);

    void SetValue(const std::uint8_t* text, std::uint32_t length);
    // The declared length; the value is padded with NULs to it.
    std::uint16_t GetLength() const { return static_cast<std::uint16_t>(m_value.size()); }
    const std::string& GetValue() const { return m_value; }

private:
    bool IsProprietary() const;

    std::string m_value;
};

// Text set into a buffer of a declared length: proprietary pools grow it,
// others cut or pad with NULs. True when the text changed.
bool VTSetTextValue(std::string& buffer, const std::uint8_t* text, std::uint32_t length, bool proprietary);
// Trailing spaces and NULs become NULs; the length stays.
void VTCutTrailingSpaces(std::string& buffer);
// Answers Get String Value (0x66) with the text, in proprietary pools only.
std::uint32_t VTSendStringValue(VTObject& object, const std::string& text);
