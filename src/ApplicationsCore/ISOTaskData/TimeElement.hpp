#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/TimedElement.hpp"
#include "ISOTaskData/PositionElement.hpp"

// A time (TIM) of a task: one period with its start, stop, duration and
// kind, the values logged in it and at most one position.
class TimeElement : public TimedElement<TimeElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_TIM_ELEMENT_TYPE;
    static constexpr char kCode[] = "TIM";
    static constexpr const char* kTable = TASKDATA_TIM_ELEMENT_TABLE;
    // No type of any version: stored for a type never given, never written.
    static constexpr std::int32_t kTypeNotSet = 0;
    static constexpr char kTypeName[] = "TimeType";

    TimeElement() = default;

    void Validate(bool& ok) override;

    // The time keeps what it holds.
    // A start and a stop position may stand under one time: this one
    // replaces all it holds; the getter gives the first.
    void SetPosition(std::unique_ptr<PositionElement> position) { m_position.Replace(std::move(position)); }
    PositionElement* GetPosition() const { return m_position.First(); }
    std::vector<PositionElement*> GetPositions() const { return m_position.Get(); }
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
    OwnedChildren<PositionElement> m_position;
    OwnedChildren<DataLogValueElement> m_values;
};
