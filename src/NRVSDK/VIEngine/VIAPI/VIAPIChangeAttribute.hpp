#pragma once

#include <cstdint>

#include "VIAPI/VIAPIContext.hpp"

// Change Attribute (0xAF) by object type and attribute: object id, attribute
// id, the value zero-extended to 32 bits. A scale goes as the bits of its
// float. An angle is given in degrees and sent in units of 2 degrees, the
// unit the terminal reads. 0 when handed on, 1 when not.

std::uint32_t VIAPI_ChangeDataMaskBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeDataMaskSoftKeyMask(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeAlarmMaskBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeAlarmMaskSoftKeyMask(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeAlarmMaskPriority(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeAlarmMaskAcousticSignal(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeSoftKeyMaskBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeKeyBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeKeyKeyCode(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeButtonWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeButtonHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeButtonBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeButtonBorderColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeButtonKeyCode(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeButtonOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeInputBooleanBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputBooleanWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputBooleanForegroundColour(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputBooleanVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeInputStringWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputStringHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputStringBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputStringFontAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputStringInputAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputStringOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputStringVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputStringJustification(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeInputNumberWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberFontAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberMinimumValue(std::uint16_t id, std::uint32_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberMaximumValue(std::uint16_t id, std::uint32_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberOffset(std::uint16_t id, std::uint32_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberScale(std::uint16_t id, float value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberNumberOfDecimals(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberFormat(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberJustification(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputNumberOptions2(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeInputListWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputListHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeInputListVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputStringWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputStringHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputStringBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputStringFontAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputStringOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputStringVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputStringJustification(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputNumberWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberBackgroundColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberFontAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberOffset(std::uint16_t id, std::uint32_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberScale(std::uint16_t id, float value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberNumberOfDecimals(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberFormat(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputNumberJustification(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputLineLineAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLineWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLineHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLineLineDirection(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputRectangleLineAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputRectangleWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputRectangleHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputRectangleLineSuppression(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputRectangleFillAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputEllipseLineAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputEllipseWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputEllipseHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputEllipseEllipseType(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputEllipseStartAngle(std::uint16_t id, std::uint16_t degrees, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputEllipseEndAngle(std::uint16_t id, std::uint16_t degrees, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputEllipseFillAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputPolygonWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputPolygonHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputPolygonLineAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputPolygonFillAttributes(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputPolygonPolygonType(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputMeterWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterNeedleColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterBorderColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterArcAndTickColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterNumberOfTicks(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterStartAngle(std::uint16_t id, std::uint16_t degrees, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterEndAngle(std::uint16_t id, std::uint16_t degrees, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterMinimumValue(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterMaximumValue(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputMeterVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputLinearBarGraphWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphTargetLineColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphNumberOfTicks(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphMinimumValue(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphMaximumValue(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphTargetValueVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputLinearBarGraphTargetValue(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeOutputArchedBarGraphWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphHeight(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphTargetLineColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphStartAngle(std::uint16_t id, std::uint16_t degrees, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphEndAngle(std::uint16_t id, std::uint16_t degrees, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphBarGraphWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphMinimumValue(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphMaximumValue(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphTargetValueVariableReference(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeOutputArchedBarGraphTargetValue(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangePictureGraphicWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangePictureGraphicOptions(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangePictureGraphicTransparencyColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeFontAttributesFontColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeFontAttributesFontSize(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeFontAttributesFontType(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeFontAttributesFontStyle(std::uint16_t id, std::uint8_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeLineAttributesLineColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeLineAttributesLineWidth(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeLineAttributesLineArt(std::uint16_t id, std::uint16_t value, VIAPIContext* context);

std::uint32_t VIAPI_ChangeFillAttributesFillType(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeFillAttributesFillColour(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeFillAttributesFillPattern(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
