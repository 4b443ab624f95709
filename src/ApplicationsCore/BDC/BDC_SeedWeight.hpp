/*
 * Declares the stored form of a lot's seed figures: four separate numbers behind the getter and
 * setter interface, plus their XML output.
 */
#pragma once

#include "BDC/BDC_SeedWeightInterface.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class QBXMLWRTRElement;

// How heavy and how many the seeds of one lot are.
class BDC_SeedWeight : public BDC_SeedWeightInterface {
public:
    OperationResult GetSeedsPerContainer(VariableNumber* value) const override;
    OperationResult SetSeedsPerContainer(const VariableNumber& value) override;
    OperationResult GetSeedsPerWeight(VariableNumber* value) const override;
    OperationResult SetSeedsPerWeight(const VariableNumber& value) override;
    OperationResult GetWeightPerContainer(VariableNumber* value) const override;
    OperationResult SetWeightPerContainer(const VariableNumber& value) override;
    OperationResult GetWeightPer1000Seed(VariableNumber* value) const override;
    OperationResult SetWeightPer1000Seed(const VariableNumber& value) override;

    // "SeedWeight", always, with the valid values as children.
    OperationResult WriteXML(QBXMLWRTRElement* parent, bool prefix) const;

private:
    // The four are kept as given and none is worked out from another: 50 seeds per weight and 20
    // weight per container do not make the first field 1000; it keeps whatever was last set.
    VariableNumber m_seedsPerContainer;
    VariableNumber m_seedsPerWeight;
    VariableNumber m_weightPerContainer;
    VariableNumber m_weightPer1000Seed;
};
