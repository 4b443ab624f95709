/*
 * Holds a 32-bit value and guards it against the working set while the operator edits it. A
 * numeric value command is tested in both message stages, then ChangeValue stores it and tells the
 * pool. SetValue goes around the guard and the pool and only has the users repainted when the
 * value differs.
 */
#include "VTObjects/VTNumberVariable.hpp"

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTRecordFields.hpp"

std::uint32_t VTNumberVariable::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    std::uint8_t bytes[4] = {};
    const std::uint32_t result = ReadBytes(cursor, remaining, bytes, sizeof bytes);
    // The lowest byte comes first: 78 56 34 12 becomes 0x12345678. The last byte is widened before
    // the shift, since a signed int could overflow. A cut record leaves the old value.
    if (result == 0)
        m_value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
    return result;
}

std::uint32_t VTNumberVariable::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(static_cast<std::uint16_t>(m_value));
    writer.Write(static_cast<std::uint16_t>(m_value >> 16));
    return writer.Written();
}

// Looks from the focus object back to this variable, so an edit open on another variable does not
// block this one.
bool VTNumberVariable::IsBeingEdited() const
{
    VTObjectPool* pool = GetPool();
    const VTObject* focus = pool != nullptr ? pool->FindObject(pool->GetFocusObjectId()) : nullptr;
    if (focus == nullptr || focus->GetType() != VT_TYPE_INPUT_NUMBER)
        return false;
    const auto* field = dynamic_cast<const VTInputOutputField*>(focus);
    return field != nullptr && field->IsEditing() && field->GetVariableReference() == GetObjectId();
}

std::uint32_t VTNumberVariable::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_ECU_CHANGE_NUMERIC_VALUE)
        return VTObject::PreProcessMessage(message);
    // The operator's edit of this value wins over the working set's.
    return IsBeingEdited() ? VT_RESULT_OTHER_ERROR : CheckChangeValue(message.GetULONG(4));
}

std::uint32_t VTNumberVariable::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_ECU_CHANGE_NUMERIC_VALUE)
        return VTObject::ProcessMessage(message);
    // Asked again because an edit may have begun since the first stage.
    return IsBeingEdited() ? VT_RESULT_OTHER_ERROR : ChangeValue(message.GetULONG(4));
}

std::uint32_t VTNumberVariable::ChangeValue(std::uint32_t value)
{
    // Stored before the pool is told, so whoever reacts there reads the new value.
    SetValue(value);
    // Told also when the value stayed: the settings pages react to the command.
    if (VTObjectPool* pool = GetPool())
        pool->OnNumericValueChanged(GetObjectId());
    return 0;
}

void VTNumberVariable::SetValue(std::uint32_t value)
{
    if (value == m_value)
        return;
    m_value = value;
    OnChange(VT_CHANGE_USERS);
}
