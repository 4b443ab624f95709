#pragma once

#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/GPSSource.hpp"
#include "IPC/IPCDataObjectKey.hpp"

#include <cstdint>

// The key of one receiver's GPS records. A key of source kind 0 matches every
// receiver, so a consumer can ask for one receiver or for any.
class GPSDataObjectKey : public IPCDataObjectKey, public GPSSource {
public:
    GPSDataObjectKey() : IPCDataObjectKey(MT_GPS_DATA) {}
    GPSDataObjectKey(std::uint32_t kind, std::uint8_t number, const std::uint8_t* id)
        : IPCDataObjectKey(MT_GPS_DATA), GPSSource(kind, number, id)
    {
    }
    ~GPSDataObjectKey() override = default;

    bool operator==(const IPCDataObjectKey* other) const override
    {
        if (!IPCDataObjectKey::operator==(other))
            return false;
        const auto* gps = dynamic_cast<const GPSDataObjectKey*>(other);
        if (gps == nullptr)
            return true;
        return gps->GetKind() == KIND_ANY || GPSSource::operator==(*gps);
    }
    bool operator==(const GPSDataObjectKey& other) const
    {
        return *this == static_cast<const IPCDataObjectKey*>(&other);
    }
};
