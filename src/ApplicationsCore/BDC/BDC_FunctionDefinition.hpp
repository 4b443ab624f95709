#pragma once

#include "BDC/BDC_Types.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class QBXMLWRTRElement;

// The function-type member whose functions carry a value instead of an action.
constexpr std::uint32_t BDC_VALUE_FUNCTION_TYPE = 5091;

// One machine function: its type, and either an action or a value.
class BDC_FunctionDefinition {
public:
    BDC_FunctionDefinition();
    virtual ~BDC_FunctionDefinition() = default;
    BDC_FunctionDefinition(const BDC_FunctionDefinition&) = default;
    BDC_FunctionDefinition& operator=(const BDC_FunctionDefinition&) = default;

    OperationResult GetFunctionType(DefinedTypeValue& type) const;
    // 5 for an invalid value; 4 (the value kept) when it has no member.
    OperationResult SetFunctionType(const DefinedTypeValue& type);
    OperationResult GetFunctionAction(DefinedTypeValue& action) const;
    // Makes this an action function.
    OperationResult SetFunctionAction(const DefinedTypeValue& action);
    OperationResult GetFunctionValue(VariableNumber& value) const;
    // Makes this a value function.
    OperationResult SetFunctionValue(const VariableNumber& value);
    bool IsValueFunction() const { return m_valueFunction; }
    bool IsActionFunction() const { return !m_valueFunction; }

    // A "FunctionDefinition" element: the type, then the action or the
    // value, then what a derived record adds. 0, or 1 when it cannot be opened.
    OperationResult WriteXML(QBXMLWRTRElement* parent, bool prefix) const;

protected:
    virtual void WriteMoreElements(QBXMLWRTRElement*, bool) const {}

private:
    DefinedTypeValue m_functionType;
    DefinedTypeValue m_functionAction;
    VariableNumber m_functionValue;
    bool m_valueFunction = false;
};
