#pragma once

#include <cstdint>
#include <vector>

#include "OBDTool/OBDToolWidgetRules.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIInputList.hpp"
#include "VIObjects/VIInputNumber.hpp"

class COBDToolVIObjects;

// The tool's widgets. They run on the client's terminal-message thread and
// only post tool events or hand a list's button to its lister; the tool's
// task does the work.

// Every button of the tool, of its pool and of its lists: all go to the
// tool's one button handler.
class OVIButton : public VIInputButton {
public:
    // The tool whose buttons are being made: the lists make theirs through
    // the template's constructor, which has no place for it.
    static void SetMaker(COBDToolVIObjects* objects);

    OVIButton(VIObjectPool* pool, std::uint16_t id);
    OVIButton(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
              std::uint8_t backgroundColour, std::uint8_t borderColour, std::uint8_t keyCode, std::uint8_t options,
              const VIChildList& children, const std::vector<VIMacroRef>& macros = {});

    std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                     std::uint8_t keyNumber) override;

private:
    COBDToolVIObjects* m_objects;
};

// The number input of an Input address: the program's value until the
// operator enters one.
class OVIInputNumber : public VIInputNumber {
public:
    OVIInputNumber(VIObjectPool* pool, std::uint16_t id, COBDToolVIObjects* objects);

    // Value and offset from the program: sent unless the operator changed
    // the input. False when nothing was sent.
    bool SetFromProgram(std::uint32_t value, std::int32_t offset);
    std::uint32_t OnValueChanged(std::uint32_t value) override;
    OBDNumberInputState& State() { return m_state; }

private:
    COBDToolVIObjects* m_objects;
    OBDNumberInputState m_state;
};

// The node selection list: a chosen row is posted unless the tool is busy.
class OVIInputList : public VIInputList {
public:
    OVIInputList(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                 std::uint16_t variableReference, std::uint8_t value, std::uint8_t enabled, const VIChildList& items,
                 COBDToolVIObjects* objects);
    std::uint32_t OnValueChanged(std::uint8_t index) override;

private:
    COBDToolVIObjects* m_objects;
};
