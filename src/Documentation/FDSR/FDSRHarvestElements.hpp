#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSRUIBaseClass.hpp"

// The documentation elements of the harvest operation: each mirrors one item
// of the harvest log operation group (operation 12) in the documentation
// configuration, checks it against the setup data and writes it back only
// when it differs. Whatever operation id a caller passes, they use 12. The
// selection elements (crop, brand, variety) also keep what the operator may
// choose from, with block bits that disable them. They reach one another
// only through the harvest operation that owns them.

// Bits of a selection element's block mask; the element is enabled at 0.
constexpr std::uint32_t HARVEST_BLOCK_VARIETY_LOCATOR = 2;
constexpr std::uint32_t HARVEST_BLOCK_NO_CROP = 4;

class HarvestSelectionElement : public FDSRUIBaseClass {
public:
    // The log line of SetBlockState, which names the element's class.
    explicit HarvestSelectionElement(const char* blockStateFormat) : m_blockStateFormat(blockStateFormat) {}
    // State true sets the bit, false clears it.
    void SetBlockState(bool state, std::uint32_t bit);
    std::uint32_t GetBlockMask() const { return m_blockMask; }
    bool IsEnabled() const { return m_blockMask == 0; }

private:
    const char* m_blockStateFormat;
    std::uint32_t m_blockMask = 0;
};

class CropElement_T : public HarvestSelectionElement {
public:
    static constexpr std::uint32_t COTTON_CROP_CODE = 48;

    CropElement_T() : HarvestSelectionElement("CropElement_T::SetBlockState - Block=%d, State=%d, Enabled=%d") {}
    ~CropElement_T() override = default;

    void HandleMessage(const IPCMessage& message) override;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    void RefreshScreen(const IPCMessage&) override { BuildCropList(); }

    // Tells the implements the crop's code, weight and payable moisture,
    // once a harvest monitor has said which crops it takes; returns 0.
    std::uint32_t SendSelectedCropMessage(std::uint32_t cropId);
    // A new crop clears brand and variety.
    void SetSelectedCrop(std::uint32_t cropId);
    std::uint32_t GetSelectedCrop() const { return m_crop; }
    bool IsCropOffered(std::uint32_t cropId) const;
    void BuildCropList();
    const std::vector<std::uint32_t>& GetCropList() const { return m_cropList; }
    // The codes of the last harvest monitor's offer; none before the first.
    const std::optional<std::vector<std::uint16_t>>& GetPossibleCrops() const { return m_possibleCrops; }

private:
    bool IsCodeOffered(std::uint32_t code) const;

    std::uint32_t m_crop = 0;
    std::vector<std::uint32_t> m_cropList;
    std::optional<std::vector<std::uint16_t>> m_possibleCrops;
};

class BrandElement_T : public HarvestSelectionElement {
public:
    BrandElement_T() : HarvestSelectionElement("BrandElement_T::SetBlockState - Block=%d, State=%d, Enabled=%d") {}
    ~BrandElement_T() override = default;

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;

    BDC_ERID GetSelectedBrand() const { return m_brand; }
    // A new brand clears the variety.
    void SetSelectedBrand(const BDC_ERID& brand);
    void ClearSelectedBrand();
    bool IsBrandOffered(const BDC_ERID& brand) const;
    void BuildBrandList();
    const std::vector<BDC_ERID>& GetBrandList() const { return m_brandList; }

private:
    BDC_ERID m_brand;
    std::vector<BDC_ERID> m_brandList;
};

class VarietyElement_T : public HarvestSelectionElement {
public:
    VarietyElement_T() : HarvestSelectionElement("VarietyElement_T::SetBlockState - Block=%d, State=%d, Enabled=%d") {}
    ~VarietyElement_T() override = default;

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    // Rebuilds the list for the current crop and brand and blocks the
    // element while no crop is selected.
    void RefreshScreen(const IPCMessage&) override { Refresh(); }
    void Refresh();

    BDC_ERID GetSelectedVariety() const { return m_variety; }
    void SetSelectedVariety(const BDC_ERID& variety);
    void ClearSelectedVariety();
    bool IsVarietyOffered(const BDC_ERID& variety) const;
    void BuildVarietyList();
    const std::vector<BDC_ERID>& GetVarietyList() const { return m_varietyList; }

private:
    BDC_ERID m_variety;
    std::vector<BDC_ERID> m_varietyList;
};

// An ERID item of the harvest load that names a setup entity.
class LoadCartElement_T : public FDSRUIBaseClass {
public:
    ~LoadCartElement_T() override = default;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    const BDC_ERID& GetLoadCart() const { return m_loadCart; }

private:
    BDC_ERID m_loadCart;
};

class LoadDestinationElement_T : public FDSRUIBaseClass {
public:
    ~LoadDestinationElement_T() override = default;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    const BDC_ERID& GetDestination() const { return m_destination; }

private:
    BDC_ERID m_destination;
};

class ResidueManagementElement_T : public FDSRUIBaseClass {
public:
    ~ResidueManagementElement_T() override = default;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    const BDC_ERID& GetResidueManagement() const { return m_residueManagement; }

private:
    BDC_ERID m_residueManagement;
};

// The cotton module id; twenty blanks mean that there is none.
class ModuleIDElement_T : public FDSRUIBaseClass {
public:
    static constexpr std::size_t NO_MODULE_ID_LENGTH = 20;

    ~ModuleIDElement_T() override = default;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    const std::string& GetModuleID() const { return m_moduleId; }
    void SetModuleID(const std::string& moduleId) { m_moduleId = moduleId; }

private:
    std::string m_moduleId;
};

class TurnoutElement_T : public FDSRUIBaseClass {
public:
    static constexpr float DEFAULT_TURNOUT = 33.0f;

    ~TurnoutElement_T() override = default;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    // Tells the implements a turnout whose whole-number rounding differs
    // from the one they were last told.
    void SendSelectedTurnoutMessage(float turnout);
    float GetTurnout() const { return m_turnout; }
    void SetTurnout(float turnout) { m_turnout = turnout; }
    float GetSentTurnout() const { return m_sentTurnout; }

private:
    float m_turnout = DEFAULT_TURNOUT;
    float m_sentTurnout = 0.0f;
};
