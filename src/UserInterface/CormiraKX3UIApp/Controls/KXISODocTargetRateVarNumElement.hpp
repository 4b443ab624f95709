#pragma once

#include <cstdint>
#include <string>

#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UINumericField.hpp"
#include "UISupport/UIRefusalRetry.hpp"

class UIEnableDisableResponseEvent;
class UIHandlerRouter;
class UINumberChangeEvent;
class UINumberChangeResponseEvent;
class UnitOfMeasure;

// The value input of the target rate (Input Number 7288). It keeps the rate
// as a number of a representation in the unit the rate control chose; with
// no unit chosen the operator's entry stays a plain number.
class KXISODocTargetRateVarNumElement : public UINumericField {
public:
    static constexpr std::uint16_t kObjectId = 7288;

    explicit KXISODocTargetRateVarNumElement(UIHandlerRouter* router);
    ~KXISODocTargetRateVarNumElement() override;
    KXISODocTargetRateVarNumElement(const KXISODocTargetRateVarNumElement&) = delete;
    KXISODocTargetRateVarNumElement& operator=(const KXISODocTargetRateVarNumElement&) = delete;

    using UINumericField::SetValue;
    // Shown in the field's unit (the representation's unit of the current
    // system while none is set), with that unit's decimals and range.
    void SetValue(const VariableNumber& number) override;
    // Sends raw value, decimals, offset and scale where they differ from what
    // the terminal has (all of them the first time).
    virtual void ApplyNumericValue(const UINumericValue& value);
    // In the shown unit. Each limit goes as the raw value that the current
    // decimals give it; nothing goes when that cannot be worked out.
    void SetRange(double minimum, double maximum);
    void SetUnit(UnitOfMeasure* unit);
    void SetEnabled(bool enabled) { m_enabling.SetValue(enabled); }

    void Draw(const UINumericValue& value) override { ApplyNumericValue(value); }
    void Refresh() override;

    void OnNumberChange(UINumberChangeEvent* event);
    void OnNumberChangeResponse(UINumberChangeResponseEvent* event);
    void OnEnableDisableResponse(UIEnableDisableResponseEvent* event);

    const VariableNumber& GetNumber() const { return m_number; }
    UnitOfMeasure* GetUnit() const { return GetDisplayedUnitOfMeasure(); }
    // (offset + raw) x scale of what the terminal shows.
    double GetPlainValue() const { return GetNumericValue().GetValue(); }
    bool HasUnit() const { return m_hasUnit; }
    void SetHasUnit(bool hasUnit) { m_hasUnit = hasUnit; }

private:
    UIHandlerRouter* m_router;
    std::uint32_t m_delegates[3];
    UIBooleanDisposition m_enabling;
    VariableNumber m_number;
    UIRefusalRetry m_retry;
    double m_lastMaximum = 0.0;
    double m_lastMinimum = 0.0;
    std::uint32_t m_lastMaximumRaw = 0;
    std::uint32_t m_lastMinimumRaw = 0;
    bool m_rangeSent = false;
    bool m_hasUnit = false;
    bool m_valueSet = false;
    // What the range was last worked out for.
    std::string m_rangedSystem;
    const UnitOfMeasure* m_rangedUnit = nullptr;
};
