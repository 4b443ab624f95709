#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

class BDC_EntityReplicationType;
class BDC_InclusionList;
class DateTime;
class DefinedTypeValue;
class QBXMLWRTRElement;
class VariableNumber;

// The value forms of the setup file shared by every entity writer. A null
// element is a programming error. Results of the element writer are ignored:
// a failed attribute leaves the rest of the document to be written.

// Braced lower-case text; nothing for the undefined id.
void WriteERIDAttribute(QBXMLWRTRElement* element, const char* name, const BDC_ERID& erid);
void WriteERIDAttributeAlways(QBXMLWRTRElement* element, const char* name, const BDC_ERID& erid);
void WriteIntAttribute(QBXMLWRTRElement* element, const char* name, std::int32_t value);
void WriteStringAttribute(QBXMLWRTRElement* element, const char* name, const std::string& text);
void WriteNonEmptyStringAttribute(QBXMLWRTRElement* element, const char* name, const std::string& text);
// "%04u-%02u-%02uT%02u:%02u:%06.3fZ" from the UTC fields.
void WriteTimeStampAttribute(QBXMLWRTRElement* element, const char* name, const DateTime& time);
std::string FormatTimeStamp(const DateTime& time);
// "nrvsetup:" in front of the name when the prefix flag is set.
std::string MakeElementName(const char* name, bool prefix);

// Opens an entity's element under the parent, unless the inclusion list
// leaves the entity out or the element cannot be opened (false then). The
// element keeps pointing at the name, so it lives beside the element.
class BDC_EntityElement {
public:
    bool Open(QBXMLWRTRElement* parent, const BDC_InclusionList* list, const BDC_EntityReplicationType* entity,
              const char* name, bool prefix);
    QBXMLWRTRElement* operator->() { return &m_element; }
    QBXMLWRTRElement* Get() { return &m_element; }

private:
    std::string m_name;
    QBXMLWRTRElement m_element;
};
// "value" ("%f" in the source unit), "sourceUOM", "variableRepresentation".
void WriteVariableNumberAttributes(QBXMLWRTRElement* element, const VariableNumber& number);
// "value" (the member's domain id), "definedTypeRepresentation".
void WriteDefinedTypeValueAttributes(QBXMLWRTRElement* element, const DefinedTypeValue& value);
// Child elements, each written only when there is something to write.
void WriteVariableNumberElement(QBXMLWRTRElement* parent, const char* name, const VariableNumber& number,
                                bool prefix);
void WriteDefinedTypeValueElement(QBXMLWRTRElement* parent, const char* name, const DefinedTypeValue& value,
                                  bool prefix);
void WriteERIDRefElement(QBXMLWRTRElement* parent, const char* name, const BDC_ERID& erid, bool prefix);
// A child element whose content is the text; written also when it is empty.
void WriteTextElement(QBXMLWRTRElement* parent, const char* name, const std::string& text, bool prefix);

// A child element holding what a block writes into it (block.WriteXML(element,
// prefix)); skipped when the element cannot be opened.
template <class Block>
void WriteBlockElement(QBXMLWRTRElement* parent, const char* name, const Block& block, bool prefix)
{
    const std::string elementName = MakeElementName(name, prefix);
    QBXMLWRTRElement element;
    if (parent == nullptr || parent->AddChildElement(elementName.c_str(), &element) != 0)
        return;
    block.WriteXML(&element, prefix);
    element.Close();
}
