/*
 * Holds a function's type together with an action and a value, of which one is written. A flag,
 * m_valueFunction, makes that choice, and each setter updates it, so the latest successful setter
 * decides. Setters refuse invalid input, and getters answer 4 and leave the output alone when
 * their member is not valid.
 */
#include "BDC/BDC_FunctionDefinition.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"

BDC_FunctionDefinition::BDC_FunctionDefinition()
{
    // Gives the three members starting values, so that a new definition can be written before any
    // setter is called.
    m_functionType.SetValue(1019, BDC_VALUE_FUNCTION_TYPE);
    m_functionAction.SetValue(1020, 5102);
    m_functionValue.SetValueWithUnitId(81, "mi1hr-1", 0.0);
}

OperationResult BDC_FunctionDefinition::GetFunctionType(DefinedTypeValue& type) const
{
    if (!m_functionType.IsValid())
        return BDC_NO_DATA_FOUND;
    type = m_functionType;
    return BDC_SUCCESS;
}

OperationResult BDC_FunctionDefinition::SetFunctionType(const DefinedTypeValue& type)
{
    if (!type.IsValid())
        return BDC_INVALID_ARGS;
    // Stored before the member lookup: a valid type without an enumeration member is kept although
    // 4 is returned, and the flag then stays as it was.
    m_functionType = type;
    const EnumerationMember* member = type.GetEnumerationMember();
    if (member == nullptr)
        return BDC_NO_DATA_FOUND;
    m_valueFunction = member->GetDomainTag() == BDC_VALUE_FUNCTION_TYPE;
    return BDC_SUCCESS;
}

OperationResult BDC_FunctionDefinition::GetFunctionAction(DefinedTypeValue& action) const
{
    if (!m_functionAction.IsValid())
        return BDC_NO_DATA_FOUND;
    action = m_functionAction;
    return BDC_SUCCESS;
}

OperationResult BDC_FunctionDefinition::SetFunctionAction(const DefinedTypeValue& action)
{
    if (!action.IsValid())
        return BDC_INVALID_ARGS;
    m_functionAction = action;
    // Setting an action switches the output over. After SetFunctionValue and then
    // SetFunctionAction, dtFunctionAction is written; the value stays stored but is not.
    m_valueFunction = false;
    return BDC_SUCCESS;
}

OperationResult BDC_FunctionDefinition::GetFunctionValue(VariableNumber& value) const
{
    if (!m_functionValue.IsValid())
        return BDC_NO_DATA_FOUND;
    value = m_functionValue;
    return BDC_SUCCESS;
}

OperationResult BDC_FunctionDefinition::SetFunctionValue(const VariableNumber& value)
{
    if (!value.IsValid())
        return BDC_INVALID_ARGS;
    m_functionValue = value;
    m_valueFunction = true;
    return BDC_SUCCESS;
}

OperationResult BDC_FunctionDefinition::WriteXML(QBXMLWRTRElement* parent, bool prefix) const
{
    const std::string name = MakeElementName("FunctionDefinition", prefix);
    QBXMLWRTRElement element;
    // A null parent and a failed child element give the same error, and nothing more is written.
    if (parent == nullptr || parent->AddChildElement(name.c_str(), &element) != 0)
        return BDC_MEMORY_ALLOCATION_ERROR;
    WriteDefinedTypeValueElement(&element, "dtFunctionType", m_functionType, prefix);
    if (m_valueFunction)
        WriteVariableNumberElement(&element, "vrFunctionValue", m_functionValue, prefix);
    else
        WriteDefinedTypeValueElement(&element, "dtFunctionAction", m_functionAction, prefix);
    // Further content has to go in here, before the element is closed.
    WriteMoreElements(&element, prefix);
    element.Close();
    return BDC_SUCCESS;
}
