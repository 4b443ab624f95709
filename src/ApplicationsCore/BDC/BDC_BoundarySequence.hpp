#pragma once

#include "BDC/BDC_DefinitionValues.hpp"
#include "BDC/BDC_EntityReference.hpp"

class BDC_InclusionList;
class BDC_SequenceDefinition;

// The sequences an implement plays when it enters and leaves a boundary, and
// how far before it each starts. The references resolve on demand through
// the setup root.
class BDC_BoundarySequence {
public:
    // Set (a defined ERID) and naming an entity of the setup data now.
    bool HasEnterSequence() const { return IsResolving(m_enter); }
    bool HasExitSequence() const { return IsResolving(m_exit); }
    // 4 unless set and resolving; else the root's sequence lookup.
    OperationResult GetEnterSequence(BDC_SequenceDefinition*& sequence) { return GetSequence(m_enter, sequence); }
    OperationResult GetExitSequence(BDC_SequenceDefinition*& sequence) { return GetSequence(m_exit, sequence); }
    OperationResult SetEnterSequence(const BDC_SequenceDefinition* sequence);
    OperationResult SetExitSequence(const BDC_SequenceDefinition* sequence);
    OperationResult SetEnterSequenceRef(const BDC_ERID& erid) { return m_enter.SetERID(erid); }
    OperationResult SetExitSequenceRef(const BDC_ERID& erid) { return m_exit.SetERID(erid); }
    const BDC_ERID& EnterSequenceRef() const { return m_enter.ERID(); }
    const BDC_ERID& ExitSequenceRef() const { return m_exit.ERID(); }
    OperationResult GetEnterDistance(VariableNumber& value) const { return BDC_GetValue(m_enterDistance, value); }
    OperationResult SetEnterDistance(const VariableNumber& value) { return BDC_SetValue(m_enterDistance, value); }
    OperationResult GetExitDistance(VariableNumber& value) const { return BDC_GetValue(m_exitDistance, value); }
    OperationResult SetExitDistance(const VariableNumber& value) { return BDC_SetValue(m_exitDistance, value); }

    // Both set references fail to resolve (an unset one counts as resolved).
    bool BothReferencesFail() const;
    // The resolving sequences, enter before exit.
    void CollectReferences(BDC_InclusionList* list) const;
    // Each pair only while its sequence resolves: the reference, then its distance.
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    static bool IsResolving(const BDC_EntityReference& reference);
    static OperationResult GetSequence(BDC_EntityReference& reference, BDC_SequenceDefinition*& sequence);

    BDC_EntityReference m_enter;
    VariableNumber m_enterDistance;
    BDC_EntityReference m_exit;
    VariableNumber m_exitDistance;
};
