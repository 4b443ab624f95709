#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/PositionElement.hpp"

// A time (TIM) of a task: one period with its start, stop, duration and
// kind, the values logged in it and at most one position.
class TimeElement : public TableElement<TimeElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_TIM_ELEMENT_TYPE;
    static constexpr char kCode[] = "TIM";
    static constexpr const char* kTable = TASKDATA_TIM_ELEMENT_TABLE;
    static constexpr std::int32_t kTypeNotSet = 8;

    TimeElement() = default;

    static ElementAttributeTable<TimeElement> Attributes();
    void Validate(bool& ok) override;

    void SetStart(const DateTime& start) { m_start = {start, true}; }
    OptionalValue<DateTime> GetStart() const { return m_start; }
    void SetStop(const DateTime& stop) { m_stop = {stop, true}; }
    OptionalValue<DateTime> GetStop() const { return m_stop; }
    void SetDuration(std::uint32_t seconds) { m_duration = {seconds, true}; }
    OptionalValue<std::uint32_t> GetDuration() const { return m_duration; }
    void SetType(std::int32_t type) { m_timeType = type; }
    std::int32_t GetType() const { return m_timeType; }

    // The time keeps what it holds.
    void SetPosition(std::unique_ptr<PositionElement> position) { m_position.Set(std::move(position)); }
    PositionElement* GetPosition() const { return m_position.Get(); }
    std::vector<DataLogValueElement*> GetDataLogValues() const { return m_values.Get(); }
    void AddDataLogValue(std::unique_ptr<DataLogValueElement> value) { m_values.Add(std::move(value)); }
    void LoadPosition() { m_position.Load(GetElementId()); }
    void LoadDataLogValues() { m_values.Load(GetElementId()); }

    void LoadOwnedChildren()
    {
        LoadPosition();
        LoadDataLogValues();
    }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const
    {
        m_position.Write(element);
        m_values.Write(element);
    }

private:
    OptionalValue<DateTime> m_start;
    OptionalValue<DateTime> m_stop;
    OptionalValue<std::uint32_t> m_duration;
    std::int32_t m_timeType = kTypeNotSet;
    SingleOwnedChild<PositionElement> m_position;
    OwnedChildren<DataLogValueElement> m_values;
};
