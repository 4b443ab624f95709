#pragma once

#include <cstdint>
#include <string>

#include "VTCommon/VTPoolObjRef.hpp"
#include "VTObjects/VTInternalPool.hpp"

class VTInputNumber;

// The terminal's number pad (pool 3202): an input number of any pool that is
// not edited in place is typed here as text and checked against its limits
// on Enter. The screen manager draws the pad's active mask over the dimmed
// screen while it is open.
class VTNumberPad : public VTInternalPool {
public:
    // The objects of NumberPad.iop the pad drives.
    static constexpr std::uint16_t kTextString = 1003;
    static constexpr std::uint16_t kKeypad = 3596;
    static constexpr std::uint16_t kRangeMessage = 1016;
    static constexpr std::uint16_t kRangeMinimum = 1019;
    static constexpr std::uint16_t kRangeMaximum = 1020;
    static constexpr std::uint16_t kRangeAcknowledge = 1023;
    static constexpr std::uint16_t kDecimalSymbol = 21066;
    static constexpr std::uint16_t kDigitButtons[10] = {3632, 3623, 3626, 3629, 3614, 3617, 3620, 3605, 3608, 3611};
    static constexpr std::uint16_t kDecimalKey = 3635;
    static constexpr std::uint16_t kSignKey = 3638;
    static constexpr std::uint16_t kEnterKey = 3641;
    static constexpr std::uint16_t kCancelKey = 3644;
    static constexpr std::uint16_t kBackspaceKey = 3656;
    static constexpr std::uint16_t kClearKey = 5703;
    static constexpr std::uint16_t kWidth = 305;
    static constexpr std::uint16_t kHeight = 410;
    // The typed text never grows past this: the sign position and 15 more.
    static constexpr std::size_t kMaxText = 16;

    VTNumberPad();
    ~VTNumberPad() override;

    std::uint32_t OnEnterRelease() override;
    std::uint32_t OnEsc() override;
    void Refresh() override;
    bool LoadPool() override;
    // A character typed on a connected keyboard; true when the pad took it.
    virtual bool OnCharacterKey(std::uint8_t character);

    void OpenPad(VTInputNumber& number);
    void ShowValue(VTInputNumber& number);
    void ClosePad();
    // Leaves the pad as Cancel does: the number gets its old value back.
    void CancelPad();
    // The input number being edited; null when none is, or it has gone.
    VTInputNumber* GetEditedInputNumber() const;

    // The program-wide pad-open flag.
    static bool IsOpen();
    // The input number it edits; none while it is closed.
    VTPoolObjRef GetTarget() const;
    const std::string& GetTypedText() const { return m_text; }
    std::int8_t GetTypedDecimals() const { return m_typedDecimals; }

private:
    bool NegativePossible(const VTInputNumber& number) const;
    void ShowText();
    void SetValue(double display);
    void ReportRealTime(VTInputNumber& number);
    void ShowKeypad();
    char DecimalSymbol() const;

    std::int8_t m_typedDecimals = 0;
    std::uint8_t m_allowedDecimals = 0;
    std::uint16_t m_editedPoolId = 0xFFFF;
    std::uint16_t m_editedObjectId = 0xFFFF;
    std::uint8_t m_replace = 1;
    // What output string 1003 shows: its own buffer would cut a trailing
    // blank, and the sign position is one.
    std::string m_text;
};
