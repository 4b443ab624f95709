#pragma once

#include <string>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_Types.hpp"

// A seed lot as a variety lists it: its ERID (the text is left empty).
class BDC_SeedLotIDS {
public:
    BDC_SeedLotIDS() = default;
    explicit BDC_SeedLotIDS(const BDC_ERID& erid) : m_erid(erid) {}
    virtual ~BDC_SeedLotIDS() = default;
    BDC_SeedLotIDS(const BDC_SeedLotIDS&) = default;
    BDC_SeedLotIDS& operator=(const BDC_SeedLotIDS&) = default;

    OperationResult GetERID(BDC_ERID& erid) const
    {
        erid = m_erid;
        return BDC_SUCCESS;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    BDC_ERID m_erid;
};
