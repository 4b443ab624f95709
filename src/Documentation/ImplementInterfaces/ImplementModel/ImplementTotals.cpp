/*
 * Stores the creator's values under a fresh id; Value stays unset until assigned.
 */
#include "ImplementModel/ImplementTotals.hpp"

#include "FDSRDataObjects/FDSRUtilities.hpp"

ImplementTotals::ImplementTotals(std::int32_t kind, std::int32_t b, std::int32_t c, std::int32_t meterId)
    : TotalsId(FDSRGetNextUniqueID()), Kind(kind), B(b), C(c), MeterId(meterId)
{
}
