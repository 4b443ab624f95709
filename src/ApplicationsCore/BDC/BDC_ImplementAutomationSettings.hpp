/*
 * Stores the values for turn automation together with two optional boundary blocks. Plain values
 * pass through BDC_GetValue and BDC_SetValue, whose results go straight back to the caller, while
 * boundary blocks are handed out as pointers into this object. A block has to be created or set
 * before its getter gives it out. Reset drops both blocks by clearing their flags.
 */
#pragma once

#include <cstdint>

#include "BDC/BDC_BoundarySequence.hpp"
#include "BDC/BDC_DefinitionValues.hpp"

// What automated headland turns need of an implement.
class BDC_ImplementAutomationSettings {
public:
    // The skip pattern has representation 1026 before a value is set; the coverage settings get no
    // representation here.
    BDC_ImplementAutomationSettings() { m_skipPattern.SetRepresentation(1026); }

    OperationResult GetSkipPattern(DefinedTypeValue& value) const { return BDC_GetValue(m_skipPattern, value); }
    // The result is that of BDC_SetValue, so a caller that must know whether the value was taken
    // has to test it.
    OperationResult SetSkipPattern(const DefinedTypeValue& value) { return BDC_SetValue(m_skipPattern, value); }
    OperationResult GetTurnRadius(VariableNumber& value) const { return BDC_GetValue(m_turnRadius, value); }
    OperationResult SetTurnRadius(const VariableNumber& value) { return BDC_SetValue(m_turnRadius, value); }
    OperationResult GetHeadlandCoverageSetting(DefinedTypeValue& value) const
    {
        return BDC_GetValue(m_headlandCoverage, value);
    }
    OperationResult SetHeadlandCoverageSetting(const DefinedTypeValue& value)
    {
        return BDC_SetValue(m_headlandCoverage, value);
    }
    OperationResult GetPassableCoverageSetting(DefinedTypeValue& value) const
    {
        return BDC_GetValue(m_passableCoverage, value);
    }
    OperationResult SetPassableCoverageSetting(const DefinedTypeValue& value)
    {
        return BDC_SetValue(m_passableCoverage, value);
    }
    OperationResult GetEndTurnOffset(VariableNumber& value) const { return BDC_GetValue(m_endTurnOffset, value); }
    OperationResult SetEndTurnOffset(const VariableNumber& value) { return BDC_SetValue(m_endTurnOffset, value); }
    std::uint8_t GetNumberOfSkippedTracks() const { return m_skippedTracks; }
    // The count is 8 bits wide and holds 0 to 255. A wider argument is converted on the way in, so
    // 256 would arrive as 0.
    void SetNumberOfSkippedTracks(std::uint8_t tracks) { m_skippedTracks = tracks; }

    // True after a create or an accepted set, until Reset. The block may still hold values while
    // this is false.
    bool HasHeadlandSequences() const { return m_headlandPresent; }
    // 4 when not present (out unchanged).
    OperationResult GetHeadlandSequences(BDC_BoundarySequence*& block) { return GetBlock(m_headland, m_headlandPresent, block); }
    // Present, values kept.
    OperationResult CreateHeadlandSequences(BDC_BoundarySequence*& block);
    // 5 when both references are set and neither resolves.
    OperationResult SetHeadlandSequences(const BDC_BoundarySequence& block)
    {
        // The flag goes along by reference so that SetBlock can raise it only when it accepts the
        // block.
        return SetBlock(m_headland, m_headlandPresent, block);
    }
    bool HasPassableSequences() const { return m_passablePresent; }
    // The pointer leads to the member itself, so edits through it need no set call afterwards. It
    // still points there after Reset, although the block then no longer counts.
    OperationResult GetPassableSequences(BDC_BoundarySequence*& block) { return GetBlock(m_passable, m_passablePresent, block); }
    OperationResult CreatePassableSequences(BDC_BoundarySequence*& block);
    OperationResult SetPassableSequences(const BDC_BoundarySequence& block)
    {
        return SetBlock(m_passable, m_passablePresent, block);
    }
    // Skip pattern without member, no boundary sequences, no skipped tracks;
    // the other values stay.
    OperationResult Reset();

    // The sequences of the present boundary blocks, Headland first.
    void CollectReferences(BDC_InclusionList* list) const;
    // Attributes and content of "ImplementAutomationSettings".
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    // Absence leaves the pointer untouched, so callers must test the result before they use it.
    static OperationResult GetBlock(BDC_BoundarySequence& stored, bool present, BDC_BoundarySequence*& block);
    static OperationResult SetBlock(BDC_BoundarySequence& stored, bool& present, const BDC_BoundarySequence& block);

    DefinedTypeValue m_skipPattern;
    VariableNumber m_turnRadius;
    DefinedTypeValue m_headlandCoverage;
    DefinedTypeValue m_passableCoverage;
    BDC_BoundarySequence m_headland;
    BDC_BoundarySequence m_passable;
    // The two flags are independent: either block can be present without the other.
    bool m_headlandPresent = false;
    bool m_passablePresent = false;
    std::uint8_t m_skippedTracks = 0;
    VariableNumber m_endTurnOffset;
};
