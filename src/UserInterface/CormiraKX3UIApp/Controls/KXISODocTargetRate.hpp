#pragma once

#include <cstdint>
#include <vector>

#include "CormiraKX3UIApp/Controls/KXISODocTargetRateVarNumElement.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIListField.hpp"

class UIHandlerRouter;
class UINumberChangeEvent;
class UnitOfMeasure;

// The target rate of the documentation page: a unit list (7290) of every
// unit the offered kinds of rate have in the operator's unit system, and the
// value input (7288). Another unit of the same kind converts the value; a
// unit of another kind starts again at 0. The page reads and sets the rate
// as a TaskDataDisplayRecord.
class KXISODocTargetRate {
public:
    static constexpr std::uint16_t kUnitListId = 7290;
    // Entry 0 of the list is "no unit".
    static constexpr std::uint8_t kUnitListOptions = UIListField::kLeadingEntry;

    explicit KXISODocTargetRate(UIHandlerRouter* router);
    virtual ~KXISODocTargetRate();
    KXISODocTargetRate(const KXISODocTargetRate&) = delete;
    KXISODocTargetRate& operator=(const KXISODocTargetRate&) = delete;

    // The possible kinds of rate, as representation domain tags.
    void SetRepresentations(const std::vector<std::uint16_t>& tags);
    // record.flag becomes the list index shown.
    void SetFromRecord(TaskDataDisplayRecord& record);
    void SetValue(const VariableNumber& number);
    void GetRecord(TaskDataDisplayRecord& record);
    void RefreshUnits();
    void SetUnitListEnabled(bool enabled) { m_unitListEnabling.SetValue(enabled); }
    void SetValueEnabled(bool enabled) { m_value.SetEnabled(enabled); }

    void OnUnitSelected(UINumberChangeEvent* event);

    std::uint16_t GetUnitListId() const { return kUnitListId; }
    std::uint16_t GetValueInputId() const { return KXISODocTargetRateVarNumElement::kObjectId; }
    // The representation of a unit of the list (0 first); 0 when none.
    std::uint32_t RepresentationOfUnit(std::size_t unitIndex) const;
    const std::vector<UnitOfMeasure*>& GetUnits() const { return m_units; }
    std::uint8_t GetListIndex() const { return m_listIndex; }
    std::uint32_t GetRepresentationTag() const { return m_representationTag; }
    UIListField& GetUnitList() { return m_unitList; }
    KXISODocTargetRateVarNumElement& GetValueInput() { return m_value; }

private:
    // The units of one representation that made it into the list: they end
    // before cumulativeCount. A representation that resolves to no units
    // has no entry, so the entries stay with their own representation.
    struct Span {
        std::uint16_t cumulativeCount;
        std::uint32_t tag;
    };

    void RebuildUnitList();
    // The list index of the representation's default unit of the current
    // system among its own units; -1 when there is none.
    int DefaultUnitIndex(std::uint32_t tag) const;
    void SelectListIndex(std::uint8_t index);
    void ShowPlain(std::uint8_t decimals, double value);
    void ShowInUnit(VariableNumber number, UnitOfMeasure* unit);

    UIHandlerRouter* m_router;
    std::uint32_t m_unitListHandle = UIHandlerKey::kNoHandle;
    UIBooleanDisposition m_unitListEnabling;
    UIListField m_unitList;
    std::vector<UnitOfMeasure*> m_units;
    std::uint8_t m_listIndex = 0;
    std::uint32_t m_representationTag = 0;
    std::vector<std::uint16_t> m_representations;
    std::vector<Span> m_spans;
    KXISODocTargetRateVarNumElement m_value;
};
