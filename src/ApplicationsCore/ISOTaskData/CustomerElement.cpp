#include "ISOTaskData/CustomerElement.hpp"

#include <array>

ElementAttributeTable<CustomerElement> CustomerElement::Attributes()
{
    using Kind = ElementAttributeKind;
    static const std::array<ElementAttribute<CustomerElement>, 13> kRows{{
        {"A", "CustomerId", "ElementIdValue", Kind::XmlId, true, kType, 0},
        {"B", "CustomerLastName", "Designator", Kind::Text, true, 0, 32, &CustomerElement::m_designator},
        {"C", "CustomerFirstName", "FirstName", Kind::Text, false, 0, 32, &CustomerElement::m_firstName},
        {"D", "CustomerStreet", "Street", Kind::Text, false, 0, 32, &CustomerElement::m_street},
        {"E", "CustomerPOBox", "POBox", Kind::Text, false, 0, 32, &CustomerElement::m_poBox},
        {"F", "CustomerPostalCode", "PostalCode", Kind::Text, false, 0, 10, &CustomerElement::m_postalCode},
        {"G", "CustomerCity", "City", Kind::Text, false, 0, 32, &CustomerElement::m_city},
        {"H", "CustomerState", "State", Kind::Text, false, 0, 32, &CustomerElement::m_state},
        {"I", "CustomerCountry", "Country", Kind::Text, false, 0, 32, &CustomerElement::m_country},
        {"J", "CustomerPhone", "Phone", Kind::Text, false, 0, 20, &CustomerElement::m_phone},
        {"K", "CustomerMobile", "Mobile", Kind::Text, false, 0, 20, &CustomerElement::m_mobile},
        {"L", "CustomerFax", "Fax", Kind::Text, false, 0, 20, &CustomerElement::m_fax},
        {"M", "CustomerEMail", "EMail", Kind::Text, false, 0, 64, &CustomerElement::m_eMail},
    }};
    return kRows;
}
