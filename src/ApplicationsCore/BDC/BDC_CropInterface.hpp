/*
 * The abstract face of a crop: its varieties, its moisture, yield and weight values, and its
 * legacy id. Varieties are addressed by ERID and values travel as VariableNumber, with an
 * OperationResult telling whether a call worked. The setup-file reader gets a crop through this
 * type and adds varieties by it.
 */
#pragma once

#include <vector>

#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_NamedStateType.hpp"

// Names are enough here, since these types appear only behind pointers and references.
class BDC_CropVariety;
class BDC_CropVarietyInterface;
class VariableNumber;

class BDC_CropInterface : public BDC_NamedStateType {
public:
    using BDC_NamedStateType::BDC_NamedStateType;
    virtual OperationResult NewVariety(const std::string& name, BDC_ERID& erid) = 0;
    // The setup-file reader releases its pending variety into this call, so ownership goes with
    // the pointer.
    virtual OperationResult AddVariety(BDC_CropVariety* variety) = 0;
    virtual OperationResult DeleteVariety(const BDC_ERID& erid) = 0;
    // Variable-number getters copy without checking; setters stamp.
    virtual OperationResult GetMinimumMoisture(VariableNumber& value) const = 0;
    // Minimum and maximum are set by separate calls, so between the two a crop can hold a new
    // minimum beside an old maximum.
    virtual OperationResult SetMinimumMoisture(const VariableNumber& value) = 0;
    virtual OperationResult GetMaximumMoisture(VariableNumber& value) const = 0;
    virtual OperationResult SetMaximumMoisture(const VariableNumber& value) = 0;
    virtual OperationResult GetMinimumYield(VariableNumber& value) const = 0;
    virtual OperationResult SetMinimumYield(const VariableNumber& value) = 0;
    virtual OperationResult GetMaximumYield(VariableNumber& value) const = 0;
    virtual OperationResult SetMaximumYield(const VariableNumber& value) = 0;
    // In memory only.
    virtual bool GetAuxiliaryFlag() const = 0;
    virtual OperationResult SetAuxiliaryFlag(bool flag) = 0;
    virtual OperationResult GetVarietyList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetVariety(const BDC_ERID& erid, BDC_CropVarietyInterface*& variety) const = 0;
    virtual OperationResult GetVarietyBrandList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetVarietiesOfBrand(const BDC_ERID& brand, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetCropWeight(VariableNumber& value) const = 0;
    virtual OperationResult SetCropWeight(const VariableNumber& value) = 0;
    virtual OperationResult GetStandardPayableMoisture(VariableNumber& value) const = 0;
    virtual OperationResult SetStandardPayableMoisture(const VariableNumber& value) = 0;
    // 4 when the crop is no harvest-monitor crop (-1).
    virtual OperationResult GetLegacyId(std::int32_t& legacyId) const = 0;
};
