#pragma once

#include "TestSupport/ScriptedTaskControllerClient.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A boom sprayer of another maker as an ISO 11783-10 task controller client:
// it uploads its device description to the display's task controller and
// activates it, then behaves as such an implement does. It reports what the
// task controller asks for, at the time interval or on change it was given,
// applies the set values it gets (the condensed work state switches its
// sections, the setpoint is its rate), and counts its totals (area, time,
// volume) while it works. It works from the activation on, and stops
// working after workSeconds when that is not 0.
//
// The client's own thread answers single requests at once; everything else
// happens in Tick, which its owner calls on one thread.
class IsoSprayerPeer {
public:
    struct Options {
        unsigned sections = 5;
        std::int32_t widthMm = 3000;
        std::uint32_t workSeconds = 0;
        // Ground speed the totals are counted at.
        double speedMps = 2.0;
    };
    // Element numbers of the description.
    static constexpr std::uint16_t kDeviceElement = 0;
    static constexpr std::uint16_t kBoomElement = 1;
    static constexpr std::uint16_t kFirstSectionElement = 2;

    IsoSprayerPeer(ScriptedTaskControllerClient& client, Options options);

    // Claims, waits for the task controller, announces the working set and
    // uploads and activates the description. The failed step's text in
    // `failure` when false.
    bool Connect(std::string* failure);
    void Tick(std::uint32_t ms);
    // The task controller's commands and set values since the last call, one
    // line each with the eight bytes.
    std::vector<std::string> TakeCommands();
    // Byte 4 of the task controller's last status, -1 before one came.
    int StatusByte4();

    bool SectionOn(unsigned section);
    std::int32_t Value(std::uint16_t element, std::uint16_t ddi);

private:
    struct Subscription {
        std::int32_t intervalMs = 0;
        std::int32_t elapsedMs = 0;
        bool onChange = false;
        bool sent = false;
        std::int32_t lastSent = 0;
    };
    using Key = std::pair<std::uint16_t, std::uint16_t>;

    void Read();
    void Apply(const ScriptedTaskControllerClient::Bytes& message);
    void Work(std::uint32_t ms);
    void Report(std::uint32_t ms);

    ScriptedTaskControllerClient& m_client;
    Options m_options;
    std::size_t m_read = 0;
    std::vector<std::string> m_commands;
    int m_statusByte4 = -1;
    std::map<Key, Subscription> m_subscriptions;
    std::uint64_t m_workedMs = 0;
    double m_areaM2 = 0.0;
    double m_volumeMl = 0.0;
};

}  // namespace testsupport
