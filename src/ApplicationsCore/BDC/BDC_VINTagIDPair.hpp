#pragma once

#include <string>

#include "BDC/BDC_ERID.hpp"

// A machine's serial number (VIN tag) and ERID, copied out of the setup data.
class BDC_VINTagIDPair {
public:
    BDC_VINTagIDPair() = default;
    BDC_VINTagIDPair(const std::string& vinTag, const BDC_ERID& id) : m_vinTag(vinTag), m_id(id) {}
    BDC_VINTagIDPair(const BDC_VINTagIDPair&) = default;
    BDC_VINTagIDPair& operator=(const BDC_VINTagIDPair&) = default;
    virtual ~BDC_VINTagIDPair() = default;

    const std::string& GetVINTag() const { return m_vinTag; }
    const BDC_ERID& GetID() const { return m_id; }
    void SetVINTag(const std::string& vinTag) { m_vinTag = vinTag; }
    void SetID(const BDC_ERID& id) { m_id = id; }

private:
    std::string m_vinTag;
    BDC_ERID m_id;
};
