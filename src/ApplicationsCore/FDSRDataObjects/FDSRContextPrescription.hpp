#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "FDSRDataObjects/FDSRContextFields.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The prescription settings of an operation as a documentation context
// remembers them.
class FDSRContextPrescription {
public:
    // Largest stored form: multiplier, id, flag byte, number, look-ahead time.
    static constexpr std::uint32_t RESERVED_SIZE = 257;

    // Multiplier 100, override rate 0 "l1ac-1" (representation 51), override off.
    FDSRContextPrescription();

    bool GetRxId(BDC_ERID& id) const;
    bool SetRxId(const BDC_ERID& id);
    bool GetMultiplier(double& multiplier) const;
    bool SetMultiplier(double multiplier);
    // False without destination and while the override is off.
    bool GetOverrideRate(VariableNumber* rate) const;
    // Refuses a number that is not valid; a valid one turns the override on.
    bool SetOverrideRate(const VariableNumber& rate);
    bool GetOverrideFlag(bool& flag) const;
    bool SetOverrideFlag(bool flag);
    bool GetLookAheadTime(float& seconds) const;
    bool SetLookAheadTime(float seconds);

    // The override rate goes out only while the override is on (a number
    // that is not valid otherwise).
    void Serialize(FDSRContextFields::Writer& out) const;
    void Deserialize(FDSRContextFields::Reader& in);

private:
    BDC_ERID m_rxId;
    double m_multiplier = 100.0;
    VariableNumber m_overrideRate;
    bool m_overrideFlag = false;
    float m_lookAheadTime = 0.0f;
};
