#pragma once

#include "BDC/BDC_ERID.hpp"

// The client, farm or field that is documented.
class FDSRCFFAssociation {
public:
    virtual ~FDSRCFFAssociation() = default;

    bool GetERID(BDC_ERID& id) const
    {
        id = m_id;
        return true;
    }
    bool SetERID(const BDC_ERID& id)
    {
        m_id = id;
        return true;
    }

protected:
    FDSRCFFAssociation() = default;
    FDSRCFFAssociation(const FDSRCFFAssociation&) = default;
    FDSRCFFAssociation& operator=(const FDSRCFFAssociation&) = default;

private:
    BDC_ERID m_id;
};

class FDSRClientAssociation : public FDSRCFFAssociation {};
class FDSRFarmAssociation : public FDSRCFFAssociation {};
class FDSRFieldAssociation : public FDSRCFFAssociation {};
