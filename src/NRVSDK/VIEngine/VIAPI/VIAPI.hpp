#pragma once

#include <cstdint>

#include "VIAPI/VIAPIContext.hpp"

// One builder per ECU-to-VT command of ISO 11783-6 and of the display's own
// terminal. Each lays out its fields (little-endian; unused bytes of an
// 8-byte command are 0xFF) and sends at once through the client context:
// 0 when the command was handed on, 1 when not. Arguments wider than their
// field are cut to it. A size packs the width in its low and the height in
// its high 16 bits; a position x low, y high.

// Technical data and versions.
std::uint32_t VIAPI_EndOfObjectPool(VIAPIContext* context);
std::uint32_t VIAPI_GetMemory(std::uint32_t size, VIAPIContext* context);
std::uint32_t VIAPI_GetNumberOfSoftKeys(VIAPIContext* context);
std::uint32_t VIAPI_GetTextFontData(VIAPIContext* context);
std::uint32_t VIAPI_GetHardware(VIAPIContext* context);
std::uint32_t VIAPI_GetVersions(VIAPIContext* context);
std::uint32_t VIAPI_StoreVersion(const std::uint8_t* label7, VIAPIContext* context);
std::uint32_t VIAPI_LoadVersion(const std::uint8_t* label7, VIAPIContext* context);
std::uint32_t VIAPI_DeleteVersion(const std::uint8_t* label7, VIAPIContext* context);
std::uint32_t VIAPI_DeleteObjectPool(VIAPIContext* context);
std::uint32_t VIAPI_WorkingSetMaintenance(VIAPIContext* context);

// Object commands.
std::uint32_t VIAPI_HideObject(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_ShowObject(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_EnableObject(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_DisableObject(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_SelectInputObject(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_FocusInputObject(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_ESC(VIAPIContext* context);
std::uint32_t VIAPI_ControlAudioSignal(std::uint8_t activations, std::uint16_t frequencyHz, std::uint16_t onTimeMs,
                                       std::uint16_t offTimeMs, VIAPIContext* context);
std::uint32_t VIAPI_SetAudioVolume(std::uint8_t volume, VIAPIContext* context);
// dx and dy from -127 to +128, sent as 0 to 255.
std::uint32_t VIAPI_ChangeChildLocation(std::uint16_t parentId, std::uint16_t childId, std::int32_t dx, std::int32_t dy,
                                        VIAPIContext* context);
std::uint32_t VIAPI_ChangeSize(std::uint16_t id, std::uint32_t size, VIAPIContext* context);
std::uint32_t VIAPI_ChangeSizeExtended(std::uint16_t id, std::uint32_t size, std::uint8_t extra, VIAPIContext* context);
std::uint32_t VIAPI_ChangeBackgroundColour(std::uint16_t id, std::uint8_t colour, VIAPIContext* context);
std::uint32_t VIAPI_ChangeNumericValue8(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeNumericValueShort(std::uint16_t id, std::uint16_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeNumericValue(std::uint16_t id, std::uint32_t value, VIAPIContext* context);
std::uint32_t VIAPI_ChangeEndPoint(std::uint16_t id, std::uint32_t size, std::uint8_t direction, VIAPIContext* context);
std::uint32_t VIAPI_ChangeFontAttributes(std::uint16_t id, std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                         std::uint8_t style, VIAPIContext* context);
std::uint32_t VIAPI_ChangeLineAttributes(std::uint16_t id, std::uint8_t colour, std::uint8_t width, std::uint16_t art,
                                         VIAPIContext* context);
std::uint32_t VIAPI_ChangeFillAttributes(std::uint16_t id, std::uint8_t type, std::uint8_t colour, std::uint16_t pattern,
                                         VIAPIContext* context);
std::uint32_t VIAPI_ChangeActiveMask(std::uint16_t workingSetId, std::uint16_t maskId, VIAPIContext* context);
std::uint32_t VIAPI_ChangeSoftKeyMask(std::uint8_t maskType, std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                      VIAPIContext* context);
std::uint32_t VIAPI_ChangePriority(std::uint16_t alarmMaskId, std::uint8_t priority, VIAPIContext* context);
std::uint32_t VIAPI_ChangeListItem(std::uint16_t listId, std::uint8_t index, std::uint16_t objectId,
                                   VIAPIContext* context);
std::uint32_t VIAPI_ChangeAttribute(std::uint16_t id, std::uint8_t attributeId, std::uint32_t value,
                                    VIAPIContext* context);

// The display's own attributes and commands.
std::uint32_t VIAPI_ChangeAttribute203(std::uint16_t id, std::uint16_t labelVariableId, VIAPIContext* context);
std::uint32_t VIAPI_ChangeAttribute205(std::uint16_t maskId, std::uint16_t objectId, std::uint8_t letter,
                                       VIAPIContext* context);
std::uint32_t VIAPI_ChangeAttribute209(std::uint16_t id, bool group, VIAPIContext* context);
std::uint32_t VIAPI_ChangeAttribute211(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_ChangeAttribute212(std::uint16_t id, bool shortcut, VIAPIContext* context);
std::uint32_t VIAPI_SendProprietary65(std::uint8_t regionId, std::uint16_t objectId, VIAPIContext* context);
std::uint32_t VIAPI_SendProprietary66(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_EnqueueDequeueMCAlarmShort(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_EnqueueDequeueMCAlarm(std::uint8_t action, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                          std::uint16_t d, VIAPIContext* context);

// Answers to the terminal's activations and events.
std::uint32_t VIAPI_SoftKeyActivationResponse(std::uint8_t code, std::uint16_t keyId, std::uint16_t parentId,
                                              std::uint8_t keyNumber, VIAPIContext* context);
std::uint32_t VIAPI_ButtonActivationResponse(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                             std::uint8_t keyNumber, VIAPIContext* context);
std::uint32_t VIAPI_PointingEventResponse(std::uint32_t position, VIAPIContext* context);
std::uint32_t VIAPI_SelectInputObjectResponse(std::uint16_t id, std::uint8_t selected, VIAPIContext* context);
std::uint32_t VIAPI_VTESCResponse(std::uint16_t id, VIAPIContext* context);
std::uint32_t VIAPI_VTChangeNumericValueResponse8(std::uint16_t id, std::uint8_t value, VIAPIContext* context);
std::uint32_t VIAPI_VTChangeNumericValueResponse(std::uint16_t id, std::uint32_t value, VIAPIContext* context);
std::uint32_t VIAPI_VTChangeActiveMaskResponse(std::uint16_t maskId, VIAPIContext* context);
std::uint32_t VIAPI_VTChangeSoftKeyMaskResponse(std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                                VIAPIContext* context);
std::uint32_t VIAPI_AuxiliaryAssignmentType2Response(std::uint8_t a, std::uint8_t b, std::uint16_t objectId,
                                                     VIAPIContext* context);

// Long commands.
std::uint32_t VIAPI_ChangeChildPosition(std::uint16_t parentId, std::uint16_t childId, std::uint16_t x, std::uint16_t y,
                                        VIAPIContext* context);
// Lays 0xB3, id, length and the text into the caller's buffer of bufferSize
// bytes and sends length + 5 bytes; 1 (nothing sent) when they do not fit or
// the length exceeds the 16-bit field.
std::uint32_t VIAPI_ChangeStringValue(std::uint8_t* buffer, std::uint32_t bufferSize, std::uint16_t id,
                                      const char* text, std::uint32_t length, VIAPIContext* context);
