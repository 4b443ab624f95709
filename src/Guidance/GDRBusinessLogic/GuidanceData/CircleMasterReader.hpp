#pragma once

#include <cstdint>

#include "GuidanceData/CircleMaster.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

// Scoped read access to a circle master (locked for the reader's life), built
// on a master or on a received MT_CIRCLE_DATA message. Without a master every
// query answers as for an empty circle.
class CircleMasterReader : public IPCDataObjectAccessor {
public:
    explicit CircleMasterReader(CircleMaster* master);
    explicit CircleMasterReader(const std::uint8_t* message);

    bool HasMaster() const { return m_master != nullptr; }
    const CircleMaster* GetMaster() const { return m_master; }

    bool IsCenterSet() const;
    bool IsChanged() const;
    bool HasMethod() const;
    std::uint32_t GetMethod() const;
    GPSPosition GetCenter() const;
    double GetCenterLatitude() const;
    double GetCenterLongitude() const;
    double GetRadiusOffset() const;
    float GetRadialHeading() const;
    // The caller holds a reader on other.
    bool IsEqual(const CircleMaster& other) const;
    bool IsDifferent(const CircleMaster& other) const { return !IsEqual(other); }

protected:
    const Circle& Data() const;

    CircleMaster* m_master;
};
