/*
 * Writes a variety's default lot as a "DefaultLot" child of the given element, and reports success
 * even when the parent is null or refuses the child.
 */
#include "BDC/BDC_DefaultLot.hpp"

#include <string>

#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

OperationResult BDC_DefaultLot::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix) const
{
    const std::string name = MakeElementName("DefaultLot", prefix);
    QBXMLWRTRElement element;
    if (parent == nullptr || parent->AddChildElement(name.c_str(), &element) != 0)
        return BDC_SUCCESS;
    WriteLotContent(&element, list, prefix);
    element.Close();
    return BDC_SUCCESS;
}
