#pragma once

#include <array>
#include <cstdint>

#include "BDC/BDC_EntityReplicationNamedType.hpp"
#include "BDC/BDC_SequenceFunction.hpp"

class BDC_InclusionList;

// A named sequence of up to 20 machine functions played at a boundary. Its
// delete operation takes it out of the root before it is destroyed.
class BDC_SequenceDefinition : public BDC_EntityReplicationNamedType {
public:
    static constexpr std::uint32_t kMaxFunctions = 20;

    BDC_SequenceDefinition(const std::string& name, const BDC_ERID& erid);
    ~BDC_SequenceDefinition() override = default;

    // 1 when the sequence is full.
    OperationResult AddFunction(const BDC_SequenceFunction& function);
    // The later functions move down one place; 5 for an index out of range.
    OperationResult RemoveFunction(std::uint32_t index);
    // The records keep their contents.
    OperationResult ClearFunctions();
    // Changes through the pointer change the sequence; 4 out of range.
    OperationResult GetFunction(std::uint32_t index, BDC_SequenceFunction*& function);
    std::uint32_t GetFunctionCount() const { return m_count; }

    // "Sequence": 0, or 1 when the element cannot be opened (or is left out).
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    std::array<BDC_SequenceFunction, kMaxFunctions> m_functions;
    std::uint32_t m_count = 0;
};
