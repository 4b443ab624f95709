/*
 * Keeps an ordered run of functions in a fixed array, where the count alone says which records are
 * in use. Adding, removing and reading work on the records below the count, and WriteXML writes
 * them in that order.
 */
#include "BDC/BDC_SequenceDefinition.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_SequenceDefinition::BDC_SequenceDefinition(const std::string& name, const BDC_ERID& erid)
    : BDC_EntityReplicationNamedType(name, erid, nullptr)
{
}

OperationResult BDC_SequenceDefinition::AddFunction(const BDC_SequenceFunction& function)
{
    if (m_count >= kMaxFunctions)
        return BDC_MEMORY_ALLOCATION_ERROR;
    m_functions[m_count++] = function;
    return BDC_SUCCESS;
}

OperationResult BDC_SequenceDefinition::RemoveFunction(std::uint32_t index)
{
    if (index >= m_count)
        return BDC_INVALID_ARGS;
    // With A, B, C, D and index 1, C and D move down to give A, C, D; the old last record stays
    // behind, beyond the count.
    for (std::uint32_t i = index; i + 1 < m_count; ++i)
        m_functions[i] = m_functions[i + 1];
    --m_count;
    return BDC_SUCCESS;
}

OperationResult BDC_SequenceDefinition::ClearFunctions()
{
    m_count = 0;
    return BDC_SUCCESS;
}

OperationResult BDC_SequenceDefinition::GetFunction(std::uint32_t index, BDC_SequenceFunction*& function)
{
    if (index >= m_count)
        return BDC_NO_DATA_FOUND;
    // Points into the array, so a later removal can put another function behind the same pointer.
    function = &m_functions[index];
    return BDC_SUCCESS;
}

OperationResult BDC_SequenceDefinition::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "Sequence", prefix))
        return BDC_MEMORY_ALLOCATION_ERROR;
    WriteXMLAttributes(element.Get());
    for (std::uint32_t i = 0; i < m_count; ++i)
        m_functions[i].WriteXML(element.Get(), prefix);
    element->Close();
    return BDC_SUCCESS;
}
