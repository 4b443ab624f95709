#pragma once

#include <array>
#include <cstdint>

#include "BDC/BDC_MachineType.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIIntegerUnionDisposition.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UINumberInputField.hpp"

// The easy-start step after the machine: where the GPS receiver sits on the
// machine, how far the non-steering axle is from the implement connection,
// on which side the receiver is and which axle does not steer, with a
// picture of the machine that shows what the numbers mean. Leaving the step
// commits it and appends the implement steps.
class KXMachineOffsets : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 2979;
    static constexpr std::uint16_t kAxleOffset = 4431;
    static constexpr std::uint16_t kLateralOffset = 2981;
    static constexpr std::uint16_t kInlineOffset = 3500;
    static constexpr std::uint16_t kKitOffset1 = 4588;
    static constexpr std::uint16_t kKitOffset2 = 4593;
    static constexpr std::uint16_t kDerivedDistance = 4462;
    static constexpr std::uint16_t kAxleButton = 3223;
    static constexpr std::uint16_t kSideButton = 3238;
    static constexpr std::uint16_t kPicture = 3506;

    explicit KXMachineOffsets(UIHandlerRouter* router);
    ~KXMachineOffsets() override;

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;
    void CommitWizardValues() override;
    // The basic setup's defaults, committed.
    bool CommitBasicValues();

    // The variant of the machine's picture: bit 0 the receiver not on the
    // lateral side, bit 1 the non-steering axle, bit 2 a self-propelled
    // connection.
    std::uint16_t GetPictureVariant() const;
    // The picture of a machine type and variant; 0xFFFF for a type without
    // pictures.
    static std::uint16_t PictureOf(MachineType_E type, std::uint16_t variant);
    // The connection to receiver distance, in inches.
    static double DerivedDistance(double axleOffset, double inlineOffset, bool selfPropelled);
    void UpdatePicture();
    bool IsLocked() const;

    UINumberInputField& GetAxleOffsetField() { return m_axleOffset; }
    UINumberInputField& GetLateralOffsetField() { return m_lateralOffset; }
    UINumberInputField& GetInlineOffsetField() { return m_inlineOffset; }
    UINumberInputField& GetKitOffset1Field() { return m_kitOffset1; }
    UINumberInputField& GetKitOffset2Field() { return m_kitOffset2; }
    UINumberField& GetDerivedDistanceField() { return m_derivedDistance; }
    bool IsAxleChangeable() const { return m_axleChangeable; }

    // What the commit routines send, taken from the fields when the step
    // commits: the axle to connection offset, the receiver's lateral and
    // inline offsets, the two steering-kit offsets, the lateral side and the
    // non-steering axle.
    VariableNumber axleToConnection, lateral, inlineOffset, value4, value5;
    bool lateralFlag = true;
    bool axleFlag = true;

private:
    void TakeFieldValues();
    void OnAxleButton(UIButtonActivationEvent* event);
    void OnSideButton(UIButtonActivationEvent* event);
    void OnOffsetChanged(UINumberChangeEvent* event);

    UINumberInputField m_axleOffset;
    UINumberInputField m_lateralOffset;
    UINumberInputField m_inlineOffset;
    UINumberInputField m_kitOffset1;
    UINumberInputField m_kitOffset2;
    UINumberField m_derivedDistance;
    bool m_axleChangeable = true;
    UIGenericPopupPage m_axlePopup;
    UIBooleanDisposition m_lockDisposition;
    UIIntegerUnionDisposition m_pictureDisposition;
    std::array<std::uint32_t, 4> m_delegates{};
};
