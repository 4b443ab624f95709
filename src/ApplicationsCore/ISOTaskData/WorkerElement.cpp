#include "ISOTaskData/WorkerElement.hpp"

#include <array>

ElementAttributeTable<WorkerElement> WorkerElement::Attributes()
{
    using Kind = ElementAttributeKind;
    static const std::array<ElementAttribute<WorkerElement>, 13> kRows{{
        {"A", "WorkerId", "ElementIdValue", Kind::XmlId, true, kType, 0},
        {"B", "WorkerLastName", "LastName", Kind::Text, true, 0, 32, &WorkerElement::m_lastName},
        {"C", "WorkerFirstName", "FirstName", Kind::Text, false, 0, 32, &WorkerElement::m_firstName},
        {"D", "WorkerStreet", "Street", Kind::Text, false, 0, 32, &WorkerElement::m_street},
        {"E", "WorkerPOBox", "POBox", Kind::Text, false, 0, 32, &WorkerElement::m_poBox},
        {"F", "WorkerPostalCode", "PostalCode", Kind::Text, false, 0, 10, &WorkerElement::m_postalCode},
        {"G", "WorkerCity", "City", Kind::Text, false, 0, 32, &WorkerElement::m_city},
        {"H", "WorkerState", "State", Kind::Text, false, 0, 32, &WorkerElement::m_state},
        {"I", "WorkerCountry", "Country", Kind::Text, false, 0, 32, &WorkerElement::m_country},
        {"J", "WorkerPhone", "Phone", Kind::Text, false, 0, 20, &WorkerElement::m_phone},
        {"K", "WorkerMobile", "Mobile", Kind::Text, false, 0, 20, &WorkerElement::m_mobile},
        {"L", "WorkerLicenseNumber", "LicenseNumber", Kind::Text, false, 0, 32, &WorkerElement::m_licenseNumber},
        {"M", "WorkerEMail", "EMail", Kind::Text, false, 0, 64, &WorkerElement::m_eMail},
    }};
    return kRows;
}
