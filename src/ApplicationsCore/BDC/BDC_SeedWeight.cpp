/*
 * Stores four seed figures and writes them under one XML element. A setter replaces its own value
 * and touches none of the others, so nothing here keeps the four consistent with each other. The
 * getters share CopyOut, which holds their null check.
 */
#include "BDC/BDC_SeedWeight.hpp"

#include <string>

#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {

// Hands out a copy, so that changing it leaves the stored value alone; a null output gives 1 and
// copies nothing.
OperationResult CopyOut(const VariableNumber& stored, VariableNumber* value)
{
    if (value == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    *value = stored;
    return BDC_SUCCESS;
}

}  // namespace

OperationResult BDC_SeedWeight::GetSeedsPerContainer(VariableNumber* value) const
{
    return CopyOut(m_seedsPerContainer, value);
}

OperationResult BDC_SeedWeight::SetSeedsPerContainer(const VariableNumber& value)
{
    m_seedsPerContainer = value;
    return BDC_SUCCESS;
}

OperationResult BDC_SeedWeight::GetSeedsPerWeight(VariableNumber* value) const
{
    return CopyOut(m_seedsPerWeight, value);
}

OperationResult BDC_SeedWeight::SetSeedsPerWeight(const VariableNumber& value)
{
    m_seedsPerWeight = value;
    return BDC_SUCCESS;
}

OperationResult BDC_SeedWeight::GetWeightPerContainer(VariableNumber* value) const
{
    return CopyOut(m_weightPerContainer, value);
}

OperationResult BDC_SeedWeight::SetWeightPerContainer(const VariableNumber& value)
{
    m_weightPerContainer = value;
    return BDC_SUCCESS;
}

OperationResult BDC_SeedWeight::GetWeightPer1000Seed(VariableNumber* value) const
{
    return CopyOut(m_weightPer1000Seed, value);
}

OperationResult BDC_SeedWeight::SetWeightPer1000Seed(const VariableNumber& value)
{
    m_weightPer1000Seed = value;
    return BDC_SUCCESS;
}

OperationResult BDC_SeedWeight::WriteXML(QBXMLWRTRElement* parent, bool prefix) const
{
    const std::string name = MakeElementName("SeedWeight", prefix);
    QBXMLWRTRElement element;
    // Without a parent, or when the child cannot be added, the element is left out and the answer
    // is still success.
    if (parent == nullptr || parent->AddChildElement(name.c_str(), &element) != 0)
        return BDC_SUCCESS;
    // The prefix flag goes on to the children too, so that they are named in the same way as the
    // element around them.
    WriteVariableNumberElement(&element, "vrSeedsPerContainer", m_seedsPerContainer, prefix);
    WriteVariableNumberElement(&element, "vrSeedsPerWeight", m_seedsPerWeight, prefix);
    WriteVariableNumberElement(&element, "vrWeightPerContainer", m_weightPerContainer, prefix);
    WriteVariableNumberElement(&element, "vrWeightPer1000Seed", m_weightPer1000Seed, prefix);
    element.Close();
    return BDC_SUCCESS;
}
