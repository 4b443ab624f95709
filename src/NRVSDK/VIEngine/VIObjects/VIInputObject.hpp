#pragma once

#include <cstdint>

#include "VIAPI/VIObject.hpp"

// What the input fields share: enable, escape and select, and the
// terminal's own reports of selection and escape by the operator.
class VIInputObject : public VIObject {
public:
    using VIObject::VIObject;

    virtual std::uint32_t EnableDisable(bool enable);
    virtual std::uint32_t Escape();
    virtual std::uint32_t OnEnableDisableResponse(std::uint8_t enabled, std::uint8_t errorCode);
    virtual std::uint32_t OnEscapeResponse(std::uint8_t errorCode);
    // The operator left the field with ESC.
    virtual std::uint32_t OnEsc(std::uint8_t errorCode);
    virtual std::uint32_t OnActivateInputObjectResponse(std::uint8_t selected, std::uint8_t errorCode);
    // The field gained (true) or lost the focus.
    virtual std::uint32_t OnSelect(bool selected);
    // Select Input Object for data input.
    virtual std::uint32_t ActivateInputObject();
    // Select Input Object for the focus only.
    virtual std::uint32_t FocusInputObject();
};
