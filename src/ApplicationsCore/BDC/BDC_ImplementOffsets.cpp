/*
 * Manages the two optional offset points and writes all offsets as XML. The receiver and rear
 * connection points count only while their flags are set, and creating one shows whatever values
 * it last held. The control point has no flag and is passed to the writer each time.
 */
#include "BDC/BDC_ImplementOffsets.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

OperationResult BDC_ImplementOffsets::GetPoint(BDC_OffsetPoint& stored, bool present, BDC_OffsetPoint*& point)
{
    point = present ? &stored : nullptr;
    return present ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_ImplementOffsets::CreateReceiverPoint(BDC_OffsetPoint*& point)
{
    // Raised before the getter runs, because GetPoint gives null without it.
    m_receiverPointPresent = true;
    return GetReceiverPoint(point);
}

OperationResult BDC_ImplementOffsets::SetReceiverPoint(const BDC_OffsetPoint& point)
{
    m_receiverPoint = point;
    m_receiverPointPresent = true;
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementOffsets::CreateRearConnectionPoint(BDC_OffsetPoint*& point)
{
    m_rearPointPresent = true;
    return GetRearConnectionPoint(point);
}

OperationResult BDC_ImplementOffsets::SetRearConnectionPoint(const BDC_OffsetPoint& point)
{
    m_rearPoint = point;
    m_rearPointPresent = true;
    return BDC_SUCCESS;
}

void BDC_ImplementOffsets::ReceiverPointElement::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    point.WriteXML(element, prefix);
    WriteVariableNumberElement(element, "vrImplementVerticalReceiverToCuttingEdgeOffset", receiverToCuttingEdge,
                               prefix);
}

void BDC_ImplementOffsets::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    // The order of these calls sets the order of the child elements.
    WriteVariableNumberElement(element, "vrImplementLength", m_length, prefix);
    WriteBlockElement(element, "ControlPoint", m_controlPoint, prefix);
    WriteVariableNumberElement(element, "vrImplementFrontOffset", m_frontOffset, prefix);
    // The temporary ties the point to the separately stored height by reference and lasts until
    // this call ends. While the point is absent the height is not written either, even if it was
    // set.
    if (m_receiverPointPresent)
        WriteBlockElement(element, "ReceiverPoint", ReceiverPointElement{m_receiverPoint, m_receiverToCuttingEdge},
                          prefix);
    if (m_rearPointPresent)
        WriteBlockElement(element, "RearConnectionPointOffset", m_rearPoint, prefix);
    WriteVariableNumberElement(element, "vrImplementVerticalCuttingEdgeToGroundOffset", m_cuttingEdgeToGround,
                               prefix);
}
