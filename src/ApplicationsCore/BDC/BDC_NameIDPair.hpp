#pragma once

#include <string>

#include "BDC/BDC_ERID.hpp"

// A copy of an entity's name and ERID: it stays valid after the setup root
// lock is released and after the entity changes or goes.
class BDC_NameIDPair {
public:
    BDC_NameIDPair() = default;
    BDC_NameIDPair(const std::string& name, const BDC_ERID& id) : m_name(name), m_id(id) {}
    BDC_NameIDPair(const BDC_NameIDPair&) = default;
    BDC_NameIDPair& operator=(const BDC_NameIDPair&) = default;
    virtual ~BDC_NameIDPair() = default;

    const std::string& GetName() const { return m_name; }
    const BDC_ERID& GetID() const { return m_id; }

private:
    std::string m_name;
    BDC_ERID m_id;
};
