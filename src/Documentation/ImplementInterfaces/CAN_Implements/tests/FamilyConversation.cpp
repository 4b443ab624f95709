#include "FamilyConversation.hpp"

#include <sstream>

std::string DescribeMeters(const ImplementBase& implement)
{
    std::ostringstream out;
    for (const auto& meter : implement.GetMeterList()) {
        out << "| " << meter->MeterNumber << " kind " << meter->Kind << " rep " << meter->Representation << " "
            << meter->UnitDomainId;
        if (!meter->Sections.empty()) {
            out << " sections";
            for (const auto& section : meter->Sections)
                out << " " << section->Width.GetSourceValue() << "@" << section->Offsets.LateralOffset.GetSourceValue();
        }
        bool first = true;
        for (const auto& totals : implement.GetTotalsList()) {
            if (totals->MeterId != static_cast<std::int32_t>(meter->MeterId))
                continue;
            out << (first ? " totals " : ",") << totals->Kind;
            first = false;
        }
        out << " ";
    }
    return out.str();
}

std::vector<std::uint8_t> SectionCommandRecord(std::uint32_t implementId, std::uint32_t meterId,
                                               const std::vector<std::uint8_t>& states)
{
    std::vector<std::uint8_t> record(76, 0);
    std::memcpy(record.data(), &implementId, 4);
    std::memcpy(record.data() + 4, &meterId, 4);
    record[8] = static_cast<std::uint8_t>(states.size());
    record[9] = 1;
    std::copy(states.begin(), states.end(), record.begin() + 10);
    return record;
}

void FamilyConversation::ReceiveStructure(std::uint8_t source, std::uint8_t set, std::vector<std::uint8_t> data)
{
    while (data.size() % 4 != 0)
        data.push_back(0);
    const auto frames = static_cast<std::uint8_t>(data.size() / 4);
    const std::uint8_t id = data.at(0);
    Receive(source, {set, 11, id, 0, frames, 0, 0, 0}, 5);
    std::uint32_t sum = 0;
    for (std::uint8_t f = 0; f < frames; ++f) {
        Receive(source, {set, 11, id, static_cast<std::uint8_t>(f + 1), data[4 * f], data[4 * f + 1], data[4 * f + 2],
                         data[4 * f + 3]});
        for (int b = 0; b < 4; ++b)
            sum += data[4 * f + b];
    }
    Receive(source, {set, 11, id, 0xFF, static_cast<std::uint8_t>(sum), static_cast<std::uint8_t>(sum >> 8),
                     static_cast<std::uint8_t>(sum >> 16), static_cast<std::uint8_t>(sum >> 24)});
}
