#pragma once

#include <string>

#include "ISOTaskData/TableElement.hpp"

// What a customer and a worker share: a person's first name, address and
// ways to reach them (C to K and M). No length is checked by the setters:
// the limits hold for files only.
template <typename Derived>
class PersonElement : public TableElement<Derived> {
public:
    void SetFirstName(const std::string& value) { this->Set(m_firstName, value); }
    OptionalValue<std::string> GetFirstName() const { return m_firstName; }
    void SetStreet(const std::string& value) { this->Set(m_street, value); }
    OptionalValue<std::string> GetStreet() const { return m_street; }
    void SetPOBox(const std::string& value) { this->Set(m_poBox, value); }
    OptionalValue<std::string> GetPOBox() const { return m_poBox; }
    void SetPostalCode(const std::string& value) { this->Set(m_postalCode, value); }
    OptionalValue<std::string> GetPostalCode() const { return m_postalCode; }
    void SetCity(const std::string& value) { this->Set(m_city, value); }
    OptionalValue<std::string> GetCity() const { return m_city; }
    void SetState(const std::string& value) { this->Set(m_state, value); }
    OptionalValue<std::string> GetState() const { return m_state; }
    void SetCountry(const std::string& value) { this->Set(m_country, value); }
    OptionalValue<std::string> GetCountry() const { return m_country; }
    void SetPhone(const std::string& value) { this->Set(m_phone, value); }
    OptionalValue<std::string> GetPhone() const { return m_phone; }
    void SetMobile(const std::string& value) { this->Set(m_mobile, value); }
    OptionalValue<std::string> GetMobile() const { return m_mobile; }
    void SetEMail(const std::string& value) { this->Set(m_eMail, value); }
    OptionalValue<std::string> GetEMail() const { return m_eMail; }

protected:
    PersonElement() = default;

    OptionalValue<std::string> m_firstName;
    OptionalValue<std::string> m_street;
    OptionalValue<std::string> m_poBox;
    OptionalValue<std::string> m_postalCode;
    OptionalValue<std::string> m_city;
    OptionalValue<std::string> m_state;
    OptionalValue<std::string> m_country;
    OptionalValue<std::string> m_phone;
    OptionalValue<std::string> m_mobile;
    OptionalValue<std::string> m_eMail;
};
