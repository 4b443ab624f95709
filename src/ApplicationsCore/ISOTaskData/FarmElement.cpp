#include "ISOTaskData/FarmElement.hpp"

#include <array>

namespace {

using Kind = ElementAttributeKind;
using Row = ElementAttribute<FarmElement>;

}  // namespace

ElementAttributeTable<FarmElement> FarmElement::Attributes()
{
    static const std::array<Row, 9> kRows{{
        {"A", "FarmId", "ElementIdValue", Kind::XmlId, true, TASKDATA_FRM_ELEMENT_TYPE, 0},
        {"B", "FarmDesignator", "Designator", Kind::Text, true, 0, 32, &FarmElement::m_designator},
        {"C", "FarmStreet", "Street", Kind::Text, false, 0, 32, &FarmElement::m_street},
        {"D", "FarmPOBox", "POBox", Kind::Text, false, 0, 32, &FarmElement::m_poBox},
        {"E", "FarmPostalCode", "PostalCode", Kind::Text, false, 0, 10, &FarmElement::m_postalCode},
        {"F", "FarmCity", "City", Kind::Text, false, 0, 32, &FarmElement::m_city},
        {"G", "FarmState", "State", Kind::Text, false, 0, 32, &FarmElement::m_state},
        {"H", "FarmCountry", "Country", Kind::Text, false, 0, 32, &FarmElement::m_country},
        {"I", "CustomerIdRef", "CustomerIdRef", Kind::IdRef, false, TASKDATA_CTR_ELEMENT_TYPE, 0, nullptr,
         &FarmElement::m_customerIdRef},
    }};
    return kRows;
}

bool FarmElement::ReadXMLAttributes(const XMLPatternNode* node)
{
    bool ok = true;
    m_elementType = TASKDATA_FRM_ELEMENT_TYPE;
    if (node != nullptr) {
        ReadParentFromNode(node);
        ok = ReadTableAttributes(*this, *node, Attributes(), TASKDATA_FRM_ELEMENT_TYPE);
    }
    Validate(ok);
    return ok;
}

void FarmElement::LoadUnknownElements()
{
    LoadChildElements(TASKDATA_UNKNOWN_ELEMENT_TABLE, GetElementId(), m_unknownElements);
}

void FarmElement::LoadChildren()
{
    LoadUnknownElements();
    LoadUnknownAttributes();
}

bool FarmElement::CheckReferences()
{
    return CheckTableReferences(*this, Attributes());
}

std::int32_t FarmElement::WriteXML(QBXMLWRTRElement* parent)
{
    if (parent == nullptr)
        return 1;
    QBXMLWRTRElement element;
    parent->AddChildElement("FRM", &element);
    LoadChildren();
    WriteUnknownAttributes(element, WriteTableAttributes(*this, element, Attributes()));
    for (const auto& child : m_unknownElements)
        child->WriteXML(&element);
    element.Close();
    return 1;
}

void FarmElement::BuildInsertStatement(TaskDataStatement* dst)
{
    if (dst == nullptr)
        return;
    dst->Clear();
    dst->Append("INSERT INTO ").Append(TASKDATA_FRM_ELEMENT_TABLE).Append(" VALUES (");
    AppendBaseValues(*dst);
    AppendTableValues(*this, *dst, Attributes());
    dst->Append(");");
}

void FarmElement::ReadFromTableRow(const TaskDataQueryResult* result, std::int32_t row)
{
    if (result == nullptr)
        return;
    ReadBaseCells(*result, row);
    ReadTableCells(*this, *result, row, Attributes());
}

void FarmElement::Validate(bool& ok)
{
    if (m_elementIdValue == 0 || m_elementType != TASKDATA_FRM_ELEMENT_TYPE) {
        AddImportError(IMPORT_ERROR_VALIDATION, TASKDATA_FRM_ELEMENT_TYPE, "Invalid element id", m_elementIdValue);
        ok = false;
    }
    if (m_designator.value.empty()) {
        AddImportError(IMPORT_ERROR_VALIDATION, TASKDATA_FRM_ELEMENT_TYPE, "Designator attribute is empty",
                       m_elementIdValue);
        ok = false;
    }
}
