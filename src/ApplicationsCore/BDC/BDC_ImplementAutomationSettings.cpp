/*
 * Keeps the headland and passable boundary blocks behind present flags and writes the automation
 * settings as XML. Getters and setters of both blocks share GetBlock and SetBlock, so both follow
 * one rule for absence and rejection. The flags decide which blocks CollectReferences and WriteXML
 * pass on, and stored values outlive a cleared flag.
 */
#include "BDC/BDC_ImplementAutomationSettings.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

OperationResult BDC_ImplementAutomationSettings::GetBlock(BDC_BoundarySequence& stored, bool present,
                                                          BDC_BoundarySequence*& block)
{
    if (!present)
        return BDC_NO_DATA_FOUND;
    block = &stored;
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementAutomationSettings::SetBlock(BDC_BoundarySequence& stored, bool& present,
                                                          const BDC_BoundarySequence& block)
{
    // Tested before the copy, so a rejected block leaves the stored one and its flag as they were.
    if (block.BothReferencesFail())
        return BDC_INVALID_ARGS;
    stored = block;
    present = true;
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementAutomationSettings::CreateHeadlandSequences(BDC_BoundarySequence*& block)
{
    // The flag has to be set first, since the getter gives out the block only while it is set.
    m_headlandPresent = true;
    return GetHeadlandSequences(block);
}

OperationResult BDC_ImplementAutomationSettings::CreatePassableSequences(BDC_BoundarySequence*& block)
{
    m_passablePresent = true;
    return GetPassableSequences(block);
}

OperationResult BDC_ImplementAutomationSettings::Reset()
{
    // The same representation the constructor gives.
    m_skipPattern.SetRepresentation(1026);
    m_headlandPresent = false;
    m_passablePresent = false;
    m_skippedTracks = 0;
    return BDC_SUCCESS;
}

void BDC_ImplementAutomationSettings::CollectReferences(BDC_InclusionList* list) const
{
    if (m_headlandPresent)
        m_headland.CollectReferences(list);
    if (m_passablePresent)
        m_passable.CollectReferences(list);
}

void BDC_ImplementAutomationSettings::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    element->AddUIntAttribute("numberOfSkippedTracks", m_skippedTracks);
    WriteDefinedTypeValueElement(element, "dtSkipPattern", m_skipPattern, prefix);
    WriteVariableNumberElement(element, "vrTurnRadius", m_turnRadius, prefix);
    WriteDefinedTypeValueElement(element, "dtHeadlandCoverageSetting", m_headlandCoverage, prefix);
    WriteDefinedTypeValueElement(element, "dtPassableCoverageSetting", m_passableCoverage, prefix);
    const std::string name = MakeElementName("BoundarySequences", prefix);
    QBXMLWRTRElement sequences;
    // The element is opened even when neither block is present, so it can come out without
    // children. If opening fails, both blocks are left out and the end turn offset is still
    // written. Close comes first because that offset belongs to the outer element.
    if (element->AddChildElement(name.c_str(), &sequences) == 0) {
        if (m_headlandPresent)
            WriteBlockElement(&sequences, "Headland", m_headland, prefix);
        if (m_passablePresent)
            WriteBlockElement(&sequences, "Passable", m_passable, prefix);
        sequences.Close();
    }
    WriteVariableNumberElement(element, "vrEndTurnOffset", m_endTurnOffset, prefix);
}
