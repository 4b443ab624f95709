#pragma once

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSROperationClass.hpp"

// The other operations: an entry of the operator's own operation names, a
// user-defined type of the setup data.
class FDSROtherOperationClass : public FDSROperationClass {
public:
    explicit FDSROtherOperationClass(FDSRControllerClass* controller);

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    void RefreshScreen(const IPCMessage& message) override;
    void UpdateSummaryScreen(std::uint32_t tabIndex, const FDSRTabRecord& tab) override;

    const BDC_ERID& GetEntry() const { return m_entry; }
    const BDC_ERID& GetEntryValue() const { return m_entryValue; }
    void SetEntry(const BDC_ERID& entry) { m_entry = entry; }

private:
    BDC_ERID m_entryValue;
    BDC_ERID m_entry;
};
