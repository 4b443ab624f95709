/*
 * Stores an implement's geometry: plain lengths and heights, one permanent control point and two
 * optional points. Lengths and heights pass through BDC_GetValue and BDC_SetValue, while points
 * are reached by pointer or replaced whole. The receiver height has its own accessors but reaches
 * the XML only together with the receiver point.
 */
#pragma once

#include "BDC/BDC_DefinitionValues.hpp"
#include "BDC/BDC_OffsetPoint.hpp"

// Where an implement's control point, receiver and rear connection sit, and
// its length and heights.
class BDC_ImplementOffsets {
public:
    OperationResult GetImplementLength(VariableNumber& value) const { return BDC_GetValue(m_length, value); }
    OperationResult SetImplementLength(const VariableNumber& value) { return BDC_SetValue(m_length, value); }
    OperationResult GetImplementFrontOffset(VariableNumber& value) const { return BDC_GetValue(m_frontOffset, value); }
    OperationResult SetImplementFrontOffset(const VariableNumber& value) { return BDC_SetValue(m_frontOffset, value); }
    // Derives both results from the one stored front offset; no direction is stored beside it.
    OperationResult GetImplementFrontOffsetWithDirection(VariableNumber& magnitude, DefinedTypeValue& direction) const
    {
        return BDC_GetOffsetWithDirection(m_frontOffset, BDC_INLINE_DIRECTION, magnitude, direction);
    }
    // Changes the same m_frontOffset as SetImplementFrontOffset, so the two setters replace each
    // other's value. It must name the same axis constant as the getter for a direction to read
    // back as it was set.
    OperationResult SetImplementFrontOffsetWithDirection(const VariableNumber& magnitude,
                                                         const DefinedTypeValue& direction)
    {
        return BDC_SetOffsetWithDirection(m_frontOffset, BDC_INLINE_DIRECTION, magnitude, direction);
    }
    OperationResult GetVerticalReceiverToCuttingEdgeOffset(VariableNumber& value) const
    {
        return BDC_GetValue(m_receiverToCuttingEdge, value);
    }
    // Works without a receiver point: the height is kept and gets written once that point is
    // present.
    OperationResult SetVerticalReceiverToCuttingEdgeOffset(const VariableNumber& value)
    {
        return BDC_SetValue(m_receiverToCuttingEdge, value);
    }
    OperationResult GetVerticalCuttingEdgeToGroundOffset(VariableNumber& value) const
    {
        return BDC_GetValue(m_cuttingEdgeToGround, value);
    }
    OperationResult SetVerticalCuttingEdgeToGroundOffset(const VariableNumber& value)
    {
        return BDC_SetValue(m_cuttingEdgeToGround, value);
    }

    // The control point has no absent state, so this cannot fail. Edits through the pointer show
    // in the next WriteXML.
    OperationResult GetControlPoint(BDC_OffsetPoint*& point)
    {
        point = &m_controlPoint;
        return BDC_SUCCESS;
    }
    OperationResult SetControlPoint(const BDC_OffsetPoint& point)
    {
        m_controlPoint = point;
        return BDC_SUCCESS;
    }
    // Once true, it stays so unless another whole BDC_ImplementOffsets is assigned over this one.
    bool HasReceiverPoint() const { return m_receiverPointPresent; }
    // Null and 4 when not present.
    OperationResult GetReceiverPoint(BDC_OffsetPoint*& point) { return GetPoint(m_receiverPoint, m_receiverPointPresent, point); }
    // Present, values kept.
    OperationResult CreateReceiverPoint(BDC_OffsetPoint*& point);
    // Replaces the point only; the height in m_receiverToCuttingEdge keeps its value.
    OperationResult SetReceiverPoint(const BDC_OffsetPoint& point);
    bool HasRearConnectionPoint() const { return m_rearPointPresent; }
    OperationResult GetRearConnectionPoint(BDC_OffsetPoint*& point) { return GetPoint(m_rearPoint, m_rearPointPresent, point); }
    OperationResult CreateRearConnectionPoint(BDC_OffsetPoint*& point);
    OperationResult SetRearConnectionPoint(const BDC_OffsetPoint& point);

    // The content of "Offsets".
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

    // The receiver point's offsets, then its height above the cutting edge.
    struct ReceiverPointElement {
        // Both members are references, so an instance must not outlive the offsets object it was
        // built from.
        const BDC_OffsetPoint& point;
        const VariableNumber& receiverToCuttingEdge;
        // Has the same signature as the WriteXML of the other blocks, so WriteBlockElement can
        // take this pair like one of them.
        void WriteXML(QBXMLWRTRElement* element, bool prefix) const;
    };

private:
    // Sets the pointer to null for an absent point, whereas GetBlock in the automation settings
    // leaves it unchanged.
    static OperationResult GetPoint(BDC_OffsetPoint& stored, bool present, BDC_OffsetPoint*& point);
    VariableNumber m_length;
    BDC_OffsetPoint m_controlPoint;
    VariableNumber m_frontOffset;
    BDC_OffsetPoint m_receiverPoint;
    bool m_receiverPointPresent = false;
    BDC_OffsetPoint m_rearPoint;
    bool m_rearPointPresent = false;
    VariableNumber m_receiverToCuttingEdge;
    VariableNumber m_cuttingEdgeToGround;
};
