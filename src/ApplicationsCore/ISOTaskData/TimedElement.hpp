#pragma once

#include <array>
#include <cstdint>

#include "ISOTaskData/DesignatedElement.hpp"

// What a time and an allocation stamp share: a start, a stop, a duration
// and a kind (A to D), the kind written only when it is not Derived's
// kTypeNotSet. Derived gives kType, kCode, kTable, kTypeNotSet and
// kTypeName, the ISO name of its kind.
template <typename Derived>
class TimedElement : public TableElement<Derived> {
public:
    static ElementAttributeTable<Derived> Attributes()
    {
        using Kind = ElementAttributeKind;
        static const std::array<ElementAttribute<Derived>, 4> kRows{{
            {.letter = "A", .isoName = "Start", .column = "Start", .kind = Kind::DateTime, .required = false,
             .refType = 0, .limit = 0, .dateTime = &TimedElement::m_start},
            {.letter = "B", .isoName = "Stop", .column = "Stop", .kind = Kind::DateTime, .required = false,
             .refType = 0, .limit = 0, .dateTime = &TimedElement::m_stop},
            {.letter = "C", .isoName = "Duration", .column = "Duration", .kind = Kind::UInt32, .required = false,
             .refType = 0, .limit = 0, .uint32 = &TimedElement::m_duration, .minimum = 0, .maximum = 4294967294.0},
            {.letter = "D", .isoName = Derived::kTypeName, .column = "Type", .kind = Kind::Scalar, .required = true,
             .refType = 0, .limit = Derived::kTypeNotSet, .scalar = &TimedElement::m_type},
        }};
        return kRows;
    }

    void SetStart(const DateTime& start) { m_start = {start, true}; }
    OptionalValue<DateTime> GetStart() const { return m_start; }
    void SetStop(const DateTime& stop) { m_stop = {stop, true}; }
    OptionalValue<DateTime> GetStop() const { return m_stop; }
    void SetDuration(std::uint32_t seconds) { m_duration = {seconds, true}; }
    OptionalValue<std::uint32_t> GetDuration() const { return m_duration; }
    void SetType(std::int32_t type) { m_type = type; }
    std::int32_t GetType() const { return m_type; }

protected:
    TimedElement() = default;

    OptionalValue<DateTime> m_start;
    OptionalValue<DateTime> m_stop;
    OptionalValue<std::uint32_t> m_duration;
    std::int32_t m_type = Derived::kTypeNotSet;
};
