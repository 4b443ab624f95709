#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSRUIBaseClass.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class FDSRConfigDataObjectWriter;

// The prescription settings of one operation: which rate map of the field's
// spatial catalog drives its rate, with multiplier, override and look-ahead.
// A selection is checked against the catalog and the rate controller at
// every load; a newly selected prescription brings its product into the
// operation when it is saved. One object serves the product application and
// planting and seeding operations, which name the operation at each call.
class FDSRPrescriptionClass : public FDSRUIBaseClass {
public:
    FDSRPrescriptionClass();

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;

    // Loads the current operation's settings and looks the prescription up;
    // true when it was found with a rate unit.
    bool RefreshPrescription();
    bool LookUpPrescription();
    // True when the prescription may be used for the operation; its name
    // then comes from the catalog (left as it is while the catalog is not
    // loaded).
    bool FindPrescriptionName(std::uint32_t operationId, const BDC_ERID& prescriptionId, std::string& name) const;

    const BDC_ERID& GetPrescriptionId() const { return m_prescriptionId; }
    const std::string& GetPrescriptionName() const { return m_prescriptionName; }
    double GetMultiplier() const { return m_multiplier; }
    bool GetOverrideFlag() const { return m_overrideFlag != 0; }
    const VariableNumber& GetOverrideRate() const { return m_overrideRate; }
    float GetLookAheadTime() const { return m_lookAheadTime; }
    void SetPrescriptionId(const BDC_ERID& id) { m_prescriptionId = id; }
    void SetMultiplier(double percent) { m_multiplier = percent; }
    void SetOverrideFlag(bool on) { m_overrideFlag = on ? 1 : 0; }
    void SetOverrideRate(const VariableNumber& rate) { m_overrideRate = rate; }
    void SetLookAheadTime(float seconds) { m_lookAheadTime = seconds; }

private:
    void Reset();
    // The product of the selected prescription goes into the operation: the
    // tank mix or product of an application, crop, brand and variety of a
    // seeding.
    void ApplyPrescriptionProduct(FDSRConfigDataObjectWriter& writer, std::uint32_t operationId) const;
    void ApplyProductMix(FDSRConfigDataObjectWriter& writer, std::uint32_t operationId, const BDC_ERID& mixId) const;
    void ApplyProduct(FDSRConfigDataObjectWriter& writer, std::uint32_t operationId, const BDC_ERID& productId) const;
    void ApplyVariety(FDSRConfigDataObjectWriter& writer, std::uint32_t operationId, const BDC_ERID& varietyId) const;

    double m_multiplier = 100.0;
    BDC_ERID m_prescriptionId;
    std::string m_prescriptionName;
    VariableNumber m_overrideRate;
    std::uint8_t m_overrideFlag = 0;
    float m_lookAheadTime = 0.0f;
};
