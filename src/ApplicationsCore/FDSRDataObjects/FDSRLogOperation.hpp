#pragma once

#include <cstdint>

#include "FDSRDataObjects/FDSRControllerParameters.hpp"
#include "FDSRDataObjects/FDSRLoad.hpp"
#include "FDSRDataObjects/FDSRLogOperationAttributes.hpp"
#include "FDSRDataObjects/FDSRLogProductBase.hpp"
#include "FDSRDataObjects/FDSRLogValue.hpp"
#include "OSWrapper/MemoryPartition.hpp"

// One documented operation: its meters, prescription, rate controller,
// product and load. The product and load follow the category (harvest: a
// product use and a harvest load; seeding: a product use; product
// application: a tank mix and an application load) and are placed in the
// partition; either is null when the partition had no room.
class FDSRLogOperation {
public:
    FDSRLogOperation(MemoryPartition* partition, std::int32_t category);
    FDSRLogOperation(const FDSRLogOperation&) = delete;
    // A different category first replaces the product and load.
    FDSRLogOperation& operator=(const FDSRLogOperation& other);
    ~FDSRLogOperation();

    std::int32_t GetCategory() const { return m_category; }
    FDSRLogProductBase* GetProduct() const { return m_product; }
    FDSRLoad* GetLoad() const { return m_load; }
    MemoryPartition* GetPartition() const { return m_partition; }

private:
    void CreateProductAndLoad();
    void ReleaseProductAndLoad();

    MemoryPartition* m_partition;
    std::int32_t m_category;

public:
    FDSRLogValue Meters;
    FDSRLogPrescription Prescription;
    FDSRControllerParameters ControllerParameters;

private:
    FDSRLogProductBase* m_product = nullptr;
    FDSRLoad* m_load = nullptr;

public:
    FDSRLogOperationAttributes Attributes;
};
