#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class FDSRLogValueBase {
public:
    virtual ~FDSRLogValueBase() = default;
};

// The meters that serve one log operation, in order.
class FDSRLogValue : public FDSRLogValueBase {
public:
    struct Meter {
        std::uint32_t MeterId = 0;
        bool Virtual = false;
        std::uint32_t MeterType = 0;
    };
    using MeterList = std::vector<Meter>;

    void AddMeter(std::uint32_t meterType, std::uint32_t meterId, bool isVirtual);
    // The first entry of that type; meter id 0 when there is none.
    Meter FindMeterByType(std::uint32_t meterType) const;
    // The first entry with that id; meter id 0 and type 7 when there is none.
    Meter FindMeterById(std::uint32_t meterId) const;
    void RemoveMeter(std::uint32_t meterId);
    void RemoveNonVirtualMeters();
    void RemoveVirtualMeters();
    void GetNonVirtualMeters(MeterList& meters) const;
    void GetVirtualMeters(MeterList& meters) const;
    void Clear() { m_meters.clear(); }
    const MeterList& GetMeters() const { return m_meters; }

private:
    MeterList m_meters;
};

// How a log operation follows a prescription map.
class FDSRLogPrescription : public FDSRLogValueBase {
public:
    // Override rate 0 "l1ac-1" (representation 51), multiplier 100.
    FDSRLogPrescription();

    // False (with the id copied) when the operation has no prescription.
    bool GetRxID(BDC_ERID& id) const;
    bool SetRxID(const BDC_ERID& id);
    bool GetRxMultiplier(double& multiplier) const;
    bool SetRxMultiplier(double multiplier);
    bool GetRxOverrideRate(VariableNumber& rate) const;
    // Refuses a number without value.
    bool SetRxOverrideRate(const VariableNumber& rate);

    bool OverrideFlag = false;
    float LookAheadTime = 0.0f;

private:
    BDC_ERID m_rxId;
    double m_multiplier = 100.0;
    VariableNumber m_overrideRate;
};
