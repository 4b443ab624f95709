#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "CSDR/ImplementOffsetSettings.hpp"
#include "CSDR/ImplementReceiverPointSettings.hpp"
#include "CSDR/ImplementWidthSettings.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// One implement of the current equipment: what it is, its geometry and
// widths, and where its control point lies from the machine's receiver.
class Implement {
public:
    Implement() = default;
    virtual ~Implement() = default;
    Implement(const Implement&) = default;
    Implement& operator=(const Implement&) = default;

    BDC_ERID GetImplementTypeERID() const { return m_typeERID; }
    std::uint32_t GetImplementTypeRefID() const { return m_typeValue; }
    std::string GetImplementTypeString() const { return m_typeName; }
    BDC_ERID GetImplementModelERID() const { return m_modelERID; }
    BDC_ERID GetImplementNameERID() const { return m_implementERID; }
    ImplementOffsetSettings GetImplementOffsetSettings() const { return m_offsets; }
    ImplementReceiverPointSettings GetImplementReceiverPointSettings() const { return m_receiverPoint; }
    ImplementWidthSettings GetImplementWidthSettings() const { return m_widths; }
    VariableNumber GetTotalLateralOffset() const { return m_totalLateralOffset; }
    DefinedTypeValue GetTotalLateralOffsetType() const { return m_totalLateralOffsetType; }
    VariableNumber GetTotalInlineOffset() const { return m_totalInlineOffset; }
    DefinedTypeValue GetTotalInlineOffsetType() const { return m_totalInlineOffsetType; }
    VariableNumber GetCutWidthIncrement() const { return m_cutWidthIncrement; }

    void SetImplementTypeERID(BDC_ERID erid) { m_typeERID = erid; }
    void SetImplementTypeRefID(std::uint32_t value) { m_typeValue = value; }
    void SetImplementTypeString(std::string name) { m_typeName = std::move(name); }
    void SetImplementModelERID(BDC_ERID erid) { m_modelERID = erid; }
    void SetImplementNameERID(BDC_ERID erid) { m_implementERID = erid; }
    void SetImplementOffsetSettings(ImplementOffsetSettings value) { m_offsets = value; }
    void SetImplementReceiverPointSettings(ImplementReceiverPointSettings value) { m_receiverPoint = value; }
    void SetImplementWidthSettings(ImplementWidthSettings value) { m_widths = value; }
    void SetTotalLateralOffset(VariableNumber value) { m_totalLateralOffset = value; }
    void SetTotalLateralOffsetType(DefinedTypeValue value) { m_totalLateralOffsetType = value; }
    void SetTotalInlineOffset(VariableNumber value) { m_totalInlineOffset = value; }
    void SetTotalInlineOffsetType(DefinedTypeValue value) { m_totalInlineOffsetType = value; }
    void SetCutWidthIncrement(VariableNumber value) { m_cutWidthIncrement = value; }

private:
    BDC_ERID m_typeERID;
    std::uint32_t m_typeValue = 0;
    std::string m_typeName;
    BDC_ERID m_modelERID;
    BDC_ERID m_implementERID;
    ImplementOffsetSettings m_offsets;
    ImplementReceiverPointSettings m_receiverPoint;
    ImplementWidthSettings m_widths;
    VariableNumber m_totalLateralOffset;
    DefinedTypeValue m_totalLateralOffsetType;
    VariableNumber m_totalInlineOffset;
    DefinedTypeValue m_totalInlineOffsetType;
    // Kept across power cycles with the implement; never published.
    VariableNumber m_cutWidthIncrement;
};
