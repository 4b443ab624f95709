/*
 * Draws an id from the shared counter at construction and makes the delay a number in seconds from
 * the start.
 */
#include "ImplementModel/ImplementElement.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

ImplementElement::ImplementElement(double maximum, double resolution)
    : ElementId(FDSRGetNextUniqueID()), Maximum(maximum), Resolution(resolution)
{
    TimeValue.SetValueWithUnitId(FDSR_REP_TIME_VALUE, "sec", 0.0);
}
