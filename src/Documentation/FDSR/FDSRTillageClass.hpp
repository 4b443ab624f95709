#pragma once

#include <string>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSROperationClass.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The tillage operations: the tillage type of the setup data and the depth.
class FDSRTillageClass : public FDSROperationClass {
public:
    explicit FDSRTillageClass(FDSRControllerClass* controller);

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    void RefreshScreen(const IPCMessage& message) override;
    void UpdateSummaryScreen(std::uint32_t tabIndex, const FDSRTabRecord& tab) override;

    const BDC_ERID& GetTillageType() const { return m_tillageType; }
    const std::string& GetTillageTypeName() const { return m_tillageTypeName; }
    const VariableNumber& GetDepth() const { return m_depth; }
    void SetTillageType(const BDC_ERID& type) { m_tillageType = type; }

private:
    void Reset();

    std::string m_tillageTypeName;
    BDC_ERID m_tillageType;
    VariableNumber m_depth;
};
