/*
 * Keeps three in-memory maps from ERID to element id, one each for customers, farms and fields.
 * The public functions only pick a map, by a pointer to member, and pass it to Map, Find or
 * Lookup, which take the shared lock for the whole access. Lookup goes by key, while Find walks
 * the map in the reverse direction, from id to ERID.
 */
#include "ISOTaskData/TaskDataEridMaps.hpp"

#include <map>
#include <mutex>

namespace {

using EridMap = std::map<BDC_ERID, std::int32_t>;

// Callers hold the database accessor; the maps' own lock only keeps a
// caller that forgot it from corrupting them.
struct EridMaps {
    std::mutex lock;
    EridMap customers;
    EridMap farms;
    EridMap fields;
};

EridMaps& Maps()
{
    static EridMaps maps;
    return maps;
}

void Map(EridMap EridMaps::*map, const BDC_ERID& erid, std::int32_t idValue)
{
    // The lock is not recursive, so code that holds it must not call another of these functions.
    EridMaps& maps = Maps();
    std::lock_guard<std::mutex> guard(maps.lock);
    (maps.*map)[erid] = idValue;
}

BDC_ERID Find(EridMap EridMaps::*map, std::int32_t idValue)
{
    EridMaps& maps = Maps();
    std::lock_guard<std::mutex> guard(maps.lock);
    BDC_ERID found;
    // Ids need not be unique, since only the ERID is the key. The loop has no early exit, so a
    // later match replaces an earlier one, and each call costs a full pass.
    for (const auto& [erid, id] : maps.*map) {
        if (id == idValue)
            found = erid;
    }
    return found;
}

std::int32_t Lookup(EridMap EridMaps::*map, const BDC_ERID& erid)
{
    EridMaps& maps = Maps();
    std::lock_guard<std::mutex> guard(maps.lock);
    const auto it = (maps.*map).find(erid);
    // An entry mapped to 0 looks the same to the caller as a missing one.
    return it != (maps.*map).end() ? it->second : 0;
}

}  // namespace

void MapCustomerErid(const BDC_ERID& erid, std::int32_t idValue)
{
    Map(&EridMaps::customers, erid, idValue);
}

void MapFarmErid(const BDC_ERID& erid, std::int32_t idValue)
{
    Map(&EridMaps::farms, erid, idValue);
}

void MapFieldErid(const BDC_ERID& erid, std::int32_t idValue)
{
    Map(&EridMaps::fields, erid, idValue);
}

BDC_ERID FindCustomerErid(std::int32_t idValue)
{
    return Find(&EridMaps::customers, idValue);
}

BDC_ERID FindFarmErid(std::int32_t idValue)
{
    return Find(&EridMaps::farms, idValue);
}

BDC_ERID FindFieldErid(std::int32_t idValue)
{
    return Find(&EridMaps::fields, idValue);
}

std::int32_t LookupCustomerId(const BDC_ERID& erid)
{
    return Lookup(&EridMaps::customers, erid);
}

std::int32_t LookupFarmId(const BDC_ERID& erid)
{
    return Lookup(&EridMaps::farms, erid);
}

std::int32_t LookupPartfieldId(const BDC_ERID& erid)
{
    return Lookup(&EridMaps::fields, erid);
}

void ClearEridMaps()
{
    EridMaps& maps = Maps();
    // One lock spans all three clears, so no other thread sees some maps emptied and others still
    // filled.
    std::lock_guard<std::mutex> guard(maps.lock);
    maps.customers.clear();
    maps.farms.clear();
    maps.fields.clear();
}
