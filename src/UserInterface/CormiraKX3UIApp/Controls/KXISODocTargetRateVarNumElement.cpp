#include "CormiraKX3UIApp/Controls/KXISODocTargetRateVarNumElement.hpp"

#include <cmath>

#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UINumberDraw.hpp"

namespace {

using Input = kx3::PoolObject<kx3::VTType::InputNumber>;

// value / scale + 0.5 - offset, truncated; false when that is no raw value.
bool RawOf(const UINumericValue& numeric, double value, std::uint32_t& raw)
{
    const double scale = numeric.GetScaleAsDouble();
    if (scale == 0.0)
        return false;
    const double r = value / scale + 0.5 - numeric.GetOffset();
    if (!std::isfinite(r))
        return false;
    // Past the raw range the terminal's ends stand for the limit.
    raw = r <= 0.0 ? 0u : r >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r);
    return true;
}

}  // namespace

KXISODocTargetRateVarNumElement::KXISODocTargetRateVarNumElement(UIHandlerRouter* router)
    : UINumericField(kObjectId, 0xFFFF, 0),
      m_router(router),
      m_delegates{
          router->AddHandler(this, &KXISODocTargetRateVarNumElement::OnNumberChange, kObjectId, UI_ANY_ID),
          router->AddHandler(this, &KXISODocTargetRateVarNumElement::OnNumberChangeResponse, kObjectId, UI_ANY_ID),
          router->AddHandler(this, &KXISODocTargetRateVarNumElement::OnEnableDisableResponse, kObjectId, UI_ANY_ID)}
{
    m_enabling.AddEnableObject(true, kObjectId);
    m_enabling.AddDisableObject(false, kObjectId);
}

KXISODocTargetRateVarNumElement::~KXISODocTargetRateVarNumElement()
{
    for (std::uint32_t handle : m_delegates)
        m_router->RemoveHandler(handle);
}

void KXISODocTargetRateVarNumElement::SetValue(const VariableNumber& number)
{
    if (!number.IsValid())
        return;
    m_number = number;
    const std::string system = UIGetGlobalUnitOfMeasureSystem();
    UnitOfMeasure* unit = GetDisplayedUnitOfMeasure();
    // A number of another kind than the field's unit shows in its own
    // representation's unit of the system.
    if (unit == nullptr || m_number.SetTargetUnitOfMeasure(unit) != 0) {
        VariableRepresentation* representation = m_number.GetVariableRepresentation();
        unit = representation != nullptr ? representation->GetUnitOfMeasureForSystem(system) : nullptr;
        if (unit != nullptr && m_number.SetTargetUnitOfMeasure(unit) == 0)
            SetDisplayedUnitOfMeasure(unit);
    }
    const auto decimals = static_cast<std::uint8_t>(std::max<std::int16_t>(0, m_number.GetDecimals()));
    ApplyNumericValue(UINumericValue(decimals, m_number.GetValue(), 0));
    // The raw limits depend on the unit's decimals as much as on the system.
    if (system != m_rangedSystem || GetDisplayedUnitOfMeasure() != m_rangedUnit) {
        double minimum = 0.0;
        double maximum = 0.0;
        if (m_number.GetPresentationRange(GetDisplayedUnitOfMeasure(), minimum, maximum))
            SetRange(minimum, maximum);
        m_rangedSystem = system;
        m_rangedUnit = GetDisplayedUnitOfMeasure();
    }
    m_valueSet = true;
}

void KXISODocTargetRateVarNumElement::ApplyNumericValue(const UINumericValue& value)
{
    UIDrawNumber(kObjectId, UINumberAttributes::InputNumber(), IsDrawn(), LastSent(), value);
    SetDrawn(true);
}

void KXISODocTargetRateVarNumElement::SetRange(double minimum, double maximum)
{
    // Compared as raw values too: the same limit in a unit of other
    // decimals is another raw value.
    const UINumericValue& numeric = GetNumericValue();
    std::uint32_t raw = 0;
    if (RawOf(numeric, minimum, raw) && (!m_rangeSent || minimum != m_lastMinimum || raw != m_lastMinimumRaw)) {
        UIManager::ChangeInputNumberMinValue(Input{kObjectId}, raw);
        m_lastMinimum = minimum;
        m_lastMinimumRaw = raw;
    }
    if (RawOf(numeric, maximum, raw) && (!m_rangeSent || maximum != m_lastMaximum || raw != m_lastMaximumRaw)) {
        UIManager::ChangeInputNumberMaxValue(Input{kObjectId}, raw);
        m_lastMaximum = maximum;
        m_lastMaximumRaw = raw;
    }
    m_rangeSent = true;
}

void KXISODocTargetRateVarNumElement::SetUnit(UnitOfMeasure* unit)
{
    if (unit == nullptr || m_number.SetTargetUnitOfMeasure(unit) != 0)
        return;
    SetDisplayedUnitOfMeasure(unit);
    const VariableNumber number = m_number;
    SetValue(number);
}

void KXISODocTargetRateVarNumElement::Refresh()
{
    if (!m_valueSet || !m_number.IsValid())
        return;
    const VariableNumber number = m_number;
    SetValue(number);
}

void KXISODocTargetRateVarNumElement::OnNumberChange(UINumberChangeEvent* event)
{
    // The terminal shows the entry already: stored first, showing it again
    // sends nothing unless the unit's decimals moved it.
    LastSent().SetRawValue(event->GetValue());
    if (!m_hasUnit)
        return;
    const double value = GetNumericValue().FromRawValue(event->GetValue());
    const Representation* representation = m_number.GetRepresentation();
    VariableNumber number;
    if (representation != nullptr &&
        number.SetValueWithUnit(representation->GetDomainTag(), GetDisplayedUnitOfMeasure(), value) == 0)
        SetValue(number);
}

void KXISODocTargetRateVarNumElement::OnNumberChangeResponse(UINumberChangeResponseEvent* event)
{
    m_retry.OnValueResponse(kObjectId, *event, false);
}

void KXISODocTargetRateVarNumElement::OnEnableDisableResponse(UIEnableDisableResponseEvent* event)
{
    m_retry.OnEnableDisableResponse(kObjectId, *event);
}
