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
