#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSRUIBaseClass.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The known rate controllers and the defaults that go with each, and the
// controller parameters of the operation loaded last. A serial controller's
// COM port belongs to the first operation of the log task that names it,
// and only while the serial-port control has lent the port to this task.
class FDSRControllerClass : public FDSRUIBaseClass {
public:
    static constexpr const char* NO_NAME = "----";

    struct CatalogueRow {
        std::uint32_t controllerType;
        std::string make;
        std::string model;
        std::uint32_t modelType;
        bool choiceProductApplication;
        bool choicePlantingSeeding;
        bool channelFixed;
        bool choiceHarvest;
        // Product application, planting and seeding, tillage, other, harvest.
        std::array<bool, 5> supports;
        std::uint32_t defaultChannel;
        // 0 any material, 1 types 1 or 2, 2 types 2 or 3.
        std::uint32_t materialRule;
        bool materialFixed;
        std::uint32_t defaultMaterial;
        VariableNumber defaultMidpoint;
        bool stepSizeFixed;
        std::uint32_t defaultStepSize;

        // By operation category (0 harvest ... 4 tillage).
        bool SupportsCategory(std::int32_t category) const;
    };

    FDSRControllerClass();

    void HandleMessage(const IPCMessage& message) override;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;

    void Reset();
    // The first row of that controller and model type that the current
    // operation's category may choose.
    const CatalogueRow* FindCatalogueRow(std::uint32_t controllerType, std::uint32_t modelType) const;
    std::string GetControllerTypeName(std::uint32_t controllerType) const;
    std::string GetModelName(std::uint32_t modelType) const;
    void ApplyCatalogueDefaults();
    void RefreshLists() const;
    static std::uint32_t SelectMaterialType(std::uint32_t rule, std::uint32_t current, std::uint32_t defaultMaterial,
                                            bool fixed);
    void ApplyDefaultMidpoint();
    void SetStepSize(std::uint32_t stepSize) { m_stepSize = stepSize; }
    bool IsPortUsable(std::uint32_t operationId, std::uint32_t comPort) const;
    void HandlePortAssignment(std::uint32_t comPort, std::uint32_t status);
    bool SupportsPrescription() const;
    bool IsProductMixTemplate(const BDC_ERID& product) const;

    const std::vector<CatalogueRow>& GetCatalogue() const { return m_catalogue; }

    // The operator's choice, as the pages set it.
    void SetController(std::uint32_t controllerType, std::uint32_t modelType, std::uint32_t comPort)
    {
        m_controllerType = controllerType;
        m_modelType = modelType;
        m_comPort = comPort;
    }
    void SetChannel(std::uint32_t channel) { m_channel = channel; }
    void SetMaterialType(std::uint32_t material) { m_materialType = material; }
    void SetMidpoint(const VariableNumber& midpoint) { m_midpoint = midpoint; }

    std::uint32_t GetControllerType() const { return m_controllerType; }
    const std::string& GetControllerTypeNameText() const { return m_controllerTypeName; }
    std::uint32_t GetModelType() const { return m_modelType; }
    const std::string& GetModelNameText() const { return m_modelName; }
    std::uint32_t GetComPort() const { return m_comPort; }
    std::uint32_t GetChannel() const { return m_channel; }
    std::uint32_t GetMaterialType() const { return m_materialType; }
    const VariableNumber& GetMidpoint() const { return m_midpoint; }
    std::uint32_t GetStepSize() const { return m_stepSize; }
    std::uint8_t GetPortAssigned(std::uint32_t comPort) const;

private:
    void BuildCatalogue();
    static bool IsKnownPort(std::uint32_t comPort) { return comPort == 1 || comPort == 2; }

    std::vector<CatalogueRow> m_catalogue;
    std::uint32_t m_controllerType = 0;
    std::string m_controllerTypeName;
    std::uint32_t m_modelType = 0;
    std::string m_modelName;
    std::uint32_t m_comPort = 0;
    std::uint32_t m_channel = 0;
    std::uint32_t m_materialType = 0;
    VariableNumber m_midpoint;
    std::uint32_t m_stepSize = 0;
    std::array<std::uint8_t, 2> m_portAssigned{};
};
