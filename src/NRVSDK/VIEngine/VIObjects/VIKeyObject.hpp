#pragma once

#include <cstdint>

#include "VIObjects/VIParentObject.hpp"

// What soft keys and buttons share: enable, activate, and the operator's
// press, release and hold of them.
class VIKeyObject : public VIParentObject {
public:
    using VIParentObject::VIParentObject;

    virtual std::uint32_t EnableDisable(bool enable);
    virtual std::uint32_t ActivateInputObject();
    virtual std::uint32_t OnEnableDisableResponse(std::uint8_t enabled, std::uint8_t errorCode);
    virtual std::uint32_t OnActivateInputObjectResponse(std::uint8_t errorCode);
    virtual std::uint32_t OnKeyPressed(std::uint16_t objectId, std::uint16_t parentId, std::uint8_t keyCode);
    virtual std::uint32_t OnKeyReleased(std::uint16_t objectId, std::uint16_t parentId, std::uint8_t keyCode);
    virtual std::uint32_t OnKeyHeld(std::uint16_t objectId, std::uint16_t parentId, std::uint8_t keyCode);

protected:
    // The hook of the activation code: 0 released, 1 pressed, 2 held;
    // nothing for any other code (3 is an aborted press).
    void CallActivationHook(std::uint8_t code, std::uint16_t parentId, std::uint8_t keyCode);
};
