#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSROperationClass.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The planting and seeding operations: crop and tillage practice, and per
// product of a single or dual operation its brand, variety, seeding rate,
// planting depth and seed lot, with the names the tab's summary shows.
class FDSRPlantingSeedingClass : public FDSROperationClass {
public:
    // Product 2 is kept but never loaded or saved.
    static constexpr std::size_t PRODUCTS = 3;

    struct Product {
        BDC_ERID brand;
        std::string brandName;
        BDC_ERID variety;
        std::string varietyName;
        VariableNumber seedingRate;
        VariableNumber plantingDepth;
        std::string seedLot;
    };

    FDSRPlantingSeedingClass(FDSRPrescriptionClass* prescription, FDSRControllerClass* controller);

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    void RefreshScreen(const IPCMessage& message) override;
    void UpdateSummaryScreen(std::uint32_t tabIndex, const FDSRTabRecord& tab) override;
    void UpdatePeriodicValues(std::uint32_t operationId, std::uint32_t controllerType) override;

    std::uint32_t GetCrop() const { return m_crop; }
    const std::string& GetCropName() const { return m_cropName; }
    bool IsDual() const { return m_dual != 0; }
    const BDC_ERID& GetTillagePractice() const { return m_tillagePractice; }
    const DefinedTypeValue& GetRateBasis() const { return m_rateBasis; }
    const Product& GetProduct(std::size_t index) const { return m_products.at(index); }
    Product& GetProduct(std::size_t index) { return m_products.at(index); }
    void SetCrop(std::uint32_t crop) { m_crop = crop; }
    void SetDual(bool dual) { m_dual = dual ? 1 : 0; }
    void SetTillagePractice(const BDC_ERID& practice) { m_tillagePractice = practice; }

private:
    void Reset();
    // The products the operation documents: the second only when dual.
    std::uint32_t ProductsInUse() const { return m_dual != 0 ? 2 : 1; }
    void LoadProduct(const class FDSRConfigDataObjectReader& reader, std::uint32_t operationId, std::uint32_t index);
    void CheckProductNames(std::uint32_t index);
    bool SaveProduct(class FDSRConfigDataObjectWriter& writer, std::uint32_t operationId, std::uint32_t index,
                     bool changed);

    std::uint32_t m_crop = 0;
    std::string m_cropName;
    std::uint32_t m_dual = 0;
    DefinedTypeValue m_rateBasis;
    BDC_ERID m_tillagePractice;
    std::array<Product, PRODUCTS> m_products;
};
