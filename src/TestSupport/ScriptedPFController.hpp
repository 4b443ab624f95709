#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport/ScriptedNode.hpp"

struct CANFrame;

namespace testsupport {

// What the controller tells of itself and how it plays its side.
struct PFControllerConfig {
    std::uint8_t address = 0x80;
    std::uint64_t name = 0;  // 0: an implement NAME of the helper's own
    std::string applicationVersion = "01.00";
    std::string bootVersion = "01.00";
    std::string partNumber = "00010";
    std::uint16_t kind = 8;
    // Language table entries: number and installed version.
    std::vector<std::pair<std::uint16_t, std::string>> languages;
    // Answers the given program record (counted from 1) with failure bytes
    // d1 and d2 in place of "ready"; 0: never.
    unsigned failAt = 0;
    std::uint8_t failD1 = 3;
    std::uint8_t failD2 = 1;
    bool silent = false;    // answers the query but no session frame
    bool bootMode = false;  // answers the query with 0x19 0x07 alone
    unsigned maxQueries = 0;  // answers only so many status queries (0: all)
    std::string storePath;  // the program records, appended as they complete
};

// A controller on the far side of the bus, on a controller of its own: it
// answers the display's status query with its information and plays the
// controller's side of the data sessions on 0xEF00. One at a time.
class ScriptedPFController {
public:
    ScriptedPFController() = default;
    ~ScriptedPFController() { Stop(); }
    ScriptedPFController(const ScriptedPFController&) = delete;
    ScriptedPFController& operator=(const ScriptedPFController&) = delete;

    bool Start(const CANControllerConfig& bus, const PFControllerConfig& config, int receiverInstance,
               std::uint8_t busIndex = 1);
    void Stop();
    ScriptedNode& Node() { return m_node; }

    // Every frame the display sent it, in order.
    std::vector<std::array<std::uint8_t, 8>> Frames() const;
    // The program and language records as they arrived.
    std::vector<std::string> Records() const;
    std::vector<std::string> LanguageRecords() const;
    int Queries() const { return m_queries.load(); }
    bool SawStart() const;
    // What the size frame announced (0 without one).
    std::uint32_t AnnouncedSize() const { return m_size.load(); }

private:
    static void OnFrame(const std::uint8_t* data, const CANFrame* frame);
    void Handle(const std::uint8_t (&d)[8], std::uint8_t source);
    void Answer(std::uint8_t destination, std::initializer_list<std::uint8_t> bytes);
    void AnswerQuery(std::uint8_t destination);
    void StoreRecord(const std::string& record);

    ScriptedNode m_node;
    PFControllerConfig m_config;
    mutable std::mutex m_lock;
    std::vector<std::array<std::uint8_t, 8>> m_frames;
    std::vector<std::string> m_records;
    std::vector<std::string> m_languageRecords;
    std::string m_current;
    std::uint32_t m_languageSum = 0;
    std::atomic<int> m_queries{0};
    std::atomic<std::uint32_t> m_size{0};
    bool m_started = false;
};

}  // namespace testsupport
