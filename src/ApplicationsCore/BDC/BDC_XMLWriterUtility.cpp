#include "BDC/BDC_XMLWriterUtility.hpp"

#include <cstdio>

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_UUID.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/Assert.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

constexpr const char* kSourceFile = "applicationscore\\bdc\\BDC_XMLWriterUtility";

bool HaveElement(QBXMLWRTRElement* element, int line)
{
    if (element == nullptr)
        AssertionFailed("NULL != currentElement", kSourceFile, line);
    return element != nullptr;
}

bool HaveParent(QBXMLWRTRElement* element, int line)
{
    if (element == nullptr)
        AssertionFailed("NULL != parentElement", kSourceFile, line);
    return element != nullptr;
}

}  // namespace

void WriteERIDAttribute(QBXMLWRTRElement* element, const char* name, const BDC_ERID& erid)
{
    if (HaveElement(element, __LINE__) && !erid.IsUndefined())
        element->AddAttribute(name, BDC_UUID(erid).ToString(true).c_str());
}

void WriteERIDAttributeAlways(QBXMLWRTRElement* element, const char* name, const BDC_ERID& erid)
{
    if (HaveElement(element, __LINE__))
        element->AddAttribute(name, BDC_UUID(erid).ToString(true).c_str());
}

void WriteIntAttribute(QBXMLWRTRElement* element, const char* name, std::int32_t value)
{
    if (HaveElement(element, __LINE__))
        element->AddIntAttribute(name, value);
}

void WriteStringAttribute(QBXMLWRTRElement* element, const char* name, const std::string& text)
{
    if (HaveElement(element, __LINE__))
        element->AddAttribute(name, text.c_str());
}

void WriteNonEmptyStringAttribute(QBXMLWRTRElement* element, const char* name, const std::string& text)
{
    if (HaveElement(element, __LINE__) && !text.empty())
        element->AddAttribute(name, text.c_str());
}

std::string FormatTimeStamp(const DateTime& time)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02uT%02u:%02u:%06.3fZ", unsigned(time.GetYear()),
                  unsigned(time.GetMonth()), unsigned(time.GetDay()), unsigned(time.GetHour()),
                  unsigned(time.GetMinute()), double(time.GetSecondsFloat()));
    return text;
}

void WriteTimeStampAttribute(QBXMLWRTRElement* element, const char* name, const DateTime& time)
{
    if (HaveElement(element, __LINE__))
        element->AddAttribute(name, FormatTimeStamp(time).c_str());
}

std::string MakeElementName(const char* name, bool prefix) { return prefix ? std::string("nrvsetup:") + name : name; }

void WriteVariableNumberAttributes(QBXMLWRTRElement* element, const VariableNumber& number)
{
    if (!HaveElement(element, __LINE__))
        return;
    element->AddFloatAttribute("value", number.GetSourceValue(), 255);
    const UnitOfMeasure* unit = number.GetSourceUnitOfMeasure();
    element->AddAttribute("sourceUOM", unit != nullptr ? unit->GetDomainId().c_str() : "");
    const Representation* representation = number.GetRepresentation();
    element->AddAttribute("variableRepresentation",
                          representation != nullptr ? representation->GetDomainId().c_str() : "");
}

void WriteDefinedTypeValueAttributes(QBXMLWRTRElement* element, const DefinedTypeValue& value)
{
    if (!HaveElement(element, __LINE__))
        return;
    const EnumerationMember* member = value.GetEnumerationMember();
    element->AddAttribute("value", member != nullptr ? member->GetDomainId().c_str() : "");
    const Representation* representation = value.GetRepresentation();
    element->AddAttribute("definedTypeRepresentation",
                          representation != nullptr ? representation->GetDomainId().c_str() : "");
}

void WriteVariableNumberElement(QBXMLWRTRElement* parent, const char* name, const VariableNumber& number, bool prefix)
{
    if (!HaveParent(parent, __LINE__) || !number.IsValid())
        return;
    const std::string elementName = MakeElementName(name, prefix);
    QBXMLWRTRElement child;
    if (parent->AddChildElement(elementName.c_str(), &child) != 0)
        return;
    WriteVariableNumberAttributes(&child, number);
    child.Close();
}

void WriteDefinedTypeValueElement(QBXMLWRTRElement* parent, const char* name, const DefinedTypeValue& value,
                                  bool prefix)
{
    if (!HaveParent(parent, __LINE__) || value.GetEnumerationMember() == nullptr)
        return;
    const std::string elementName = MakeElementName(name, prefix);
    QBXMLWRTRElement child;
    if (parent->AddChildElement(elementName.c_str(), &child) != 0)
        return;
    WriteDefinedTypeValueAttributes(&child, value);
    child.Close();
}

void WriteERIDRefElement(QBXMLWRTRElement* parent, const char* name, const BDC_ERID& erid, bool prefix)
{
    if (!HaveParent(parent, __LINE__) || erid.IsUndefined())
        return;
    const std::string elementName = MakeElementName(name, prefix);
    QBXMLWRTRElement child;
    if (parent->AddChildElement(elementName.c_str(), &child) != 0)
        return;
    WriteERIDAttribute(&child, "eridRef", erid);
    child.Close();
}

void WriteTextElement(QBXMLWRTRElement* parent, const char* name, const std::string& text, bool prefix)
{
    if (!HaveParent(parent, __LINE__))
        return;
    const std::string elementName = MakeElementName(name, prefix);
    QBXMLWRTRElement child;
    if (parent->AddChildElement(elementName.c_str(), &child) != 0)
        return;
    if (!text.empty())
        child.AddText(text.c_str());
    child.Close();
}

bool BDC_EntityElement::Open(QBXMLWRTRElement* parent, const BDC_InclusionList* list,
                             const BDC_EntityReplicationType* entity, const char* name, bool prefix)
{
    if (parent == nullptr || (list != nullptr && !list->ContainsEntity(entity)))
        return false;
    m_name = MakeElementName(name, prefix);
    return parent->AddChildElement(m_name.c_str(), &m_element) == 0;
}
