#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSRUIBaseClass.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The carrier of a product application's tank mix: the product that carries
// the ingredients and its rate, the base solution rate of the mix.
class FDSRCarrierClass : public FDSRUIBaseClass {
public:
    FDSRCarrierClass();

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool notify) override;

    void Clear();
    // Takes the carrier of the setup data's template and the template's
    // carrier rate; a template without carrier leaves it cleared.
    void FillFromMixTemplate(const BDC_ERID& templateId);

    const BDC_ERID& GetCarrier() const { return m_carrier; }
    const std::string& GetCarrierName() const { return m_carrierName; }
    const VariableNumber& GetRate() const { return m_rate; }
    void SetCarrier(const BDC_ERID& carrier) { m_carrier = carrier; }
    void SetRate(const VariableNumber& rate) { m_rate = rate; }

private:
    BDC_ERID m_carrier;
    std::string m_carrierName;
    VariableNumber m_rate;
};
