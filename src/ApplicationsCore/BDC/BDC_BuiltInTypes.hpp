#pragma once

#include "BDC/BDC_ERID.hpp"

// The fixed ERIDs of the built-in user-defined type lists and of the
// built-in chemical type, the same on every display.
extern const BDC_ERID TillageTypeERID;
extern const BDC_ERID ResidueMgmtTypeERID;
extern const BDC_ERID OtherTypeERID;
extern const BDC_ERID OtherTransportTypeERID;
extern const BDC_ERID TillagePracticeERID;
extern const BDC_ERID LoadNameGrainERID;
extern const BDC_ERID LoadNameCottonERID;
extern const BDC_ERID LoadNameForageERID;
extern const BDC_ERID LoadDestinationERID;
extern const BDC_ERID LoadDestinationCottonERID;
extern const BDC_ERID LoadDestinationForageERID;
extern const BDC_ERID CarrierERID;
