/*
 * Defines the built-in ERIDs, each put together from four 32-bit words. The header has to be
 * included here: its extern declarations give these namespace-scope constants external linkage,
 * which const objects would otherwise lack, and other sources could not link to them.
 */
#include "BDC/BDC_BuiltInTypes.hpp"

// These values identify the types, so they have to stay fixed. A reference holding the old value
// would no longer match after even one word changed.
const BDC_ERID TillageTypeERID = BDC_ERID::FromWords(0x0f592078, 0xa596477d, 0x8e6a8f12, 0xa50b7389);
const BDC_ERID ResidueMgmtTypeERID = BDC_ERID::FromWords(0x93a85c5d, 0x7d674e3f, 0x956195b3, 0x4fb0207d);
const BDC_ERID OtherTypeERID = BDC_ERID::FromWords(0xe47b11f4, 0x94954c36, 0xa474dd2e, 0x6558acf1);
const BDC_ERID OtherTransportTypeERID = BDC_ERID::FromWords(0xe557846b, 0x47b8459e, 0x940220d1, 0x637e18c4);
const BDC_ERID TillagePracticeERID = BDC_ERID::FromWords(0x59af1349, 0xf54c456c, 0xb8f56d14, 0x96bcf1c8);
const BDC_ERID LoadNameGrainERID = BDC_ERID::FromWords(0x31361141, 0x465644d3, 0xa17ff49b, 0xfaf16a5d);
const BDC_ERID LoadNameCottonERID = BDC_ERID::FromWords(0xfafa19f0, 0xff4f482d, 0xbe1e3a6a, 0xb792bf29);
const BDC_ERID LoadNameForageERID = BDC_ERID::FromWords(0x1bb97370, 0xb43c4ccd, 0x8ad61584, 0x0cad8ac6);
const BDC_ERID LoadDestinationERID = BDC_ERID::FromWords(0x40a883b1, 0xda87491e, 0x95c29187, 0xb6a65b5a);
const BDC_ERID LoadDestinationCottonERID = BDC_ERID::FromWords(0x4bef7bce, 0xf46249ee, 0xb13fd761, 0x93e8bba4);
const BDC_ERID LoadDestinationForageERID = BDC_ERID::FromWords(0x83cf51ce, 0x37ab4aac, 0xa36e60cb, 0x001bd88e);
const BDC_ERID CarrierERID = BDC_ERID::FromWords(0x3c6cb8e5, 0x341640da, 0xae1fe683, 0xa028ac0e);
