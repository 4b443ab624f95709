#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "DiagnosticEngines/OBDNE.hpp"
#include "TestSupport/ScriptedNode.hpp"

namespace testsupport {

// One diagnostic address of a node and the value behind it.
struct DiagNodeAddress {
    OBDNE_AddressRecord record{};
    std::string text;         // for a text address
    std::int32_t number = 0;  // otherwise
};

struct DiagNodeTable {
    std::vector<DiagNodeAddress> addresses;
    std::vector<OBDNE_FaultRecord> faults;
};

// The node's table as a small text file, one item a line ('#' starts a
// comment):
//   ADDRESS TYPE LEVEL CLASS FLAGS WIDTH VALUE   (LEVEL "-" for none; VALUE
//                                                 the rest of the line for a text)
//   fault SPN FMI LAMP LATCH DELAYMS [BLANKMS]
// False with the line and what is wrong with it in error.
bool ParseDiagNodeTable(std::istream& in, DiagNodeTable& table, std::string& error);

// The node's answers to the identification requests: ECU identification
// (64965) and software identification (65242) as "*"-separated texts sent as
// they stand (the software one after its field-count byte), the diagnostic
// protocol byte (64818) and the certification bytes (64834). What is not set
// is not answered.
struct DiagNodeIdentification {
    std::string ecu;
    std::string software;
    int protocol = -1;
    std::vector<std::uint8_t> certification;
    bool Any() const { return !ecu.empty() || !software.empty() || protocol >= 0 || !certification.empty(); }
};

// A controller on the bus that the node engine makes diagnosable: its
// faults are switched by commands, its values are read and written by
// tools, and every diagnostic frame it sends and every change of its
// session goes to the line sink. One per process (the engine is one).
class DiagNode {
public:
    using LineSink = std::function<void(const std::string&)>;
    explicit DiagNode(LineSink sink);
    ~DiagNode();
    DiagNode(const DiagNode&) = delete;
    DiagNode& operator=(const DiagNode&) = delete;

    // The node's own stack on the bus, claiming address with the NAME given
    // as its 64-bit number (0: an implement's NAME of the tool's own).
    bool StartNode(const CANControllerConfig& controller, std::uint8_t bus, std::uint8_t address,
                   int receiverInstance, std::uint64_t name = 0);
    bool IsClaimed() const { return m_node.IsClaimed(); }
    std::uint8_t Address() const { return m_node.Address(); }
    // Once claimed: the engine over the node, with the table; the engine's
    // result code.
    int StartEngine(const std::string& tla, const DiagNodeTable& table);
    // Before StartEngine: the identification answers it gives.
    void SetIdentification(const DiagNodeIdentification& identification) { m_identification = identification; }
    void Stop();

    // "on SPN FMI", "off SPN FMI" or "set ADDRESS VALUE" (the value a tool
    // reads next; for a text address the rest of the line): the answer line.
    std::string Command(const std::string& line);
    // A tool's DM11 from requester: every switched fault is switched off,
    // and a line says so.
    void EndSwitchedFaults(std::uint8_t requester);
    // The value behind an address now (a tool may have written it).
    DiagNodeAddress ValueOf(std::uint32_t address) const;

    ScriptedNode& Node() { return m_node; }
    void Print(const std::string& line);
    void PrintSession();

private:
    friend struct DiagNodeCallbacks;
    static constexpr const char* kUsage =
        "error: commands are \"on SPN FMI\", \"off SPN FMI\" and \"set ADDRESS VALUE\"";
    std::string SetValue(std::istringstream& words);
    ScriptedNode m_node;
    ISO_NAME m_name{};
    LineSink m_sink;
    std::mutex m_printLock;
    mutable std::mutex m_lock;  // the table and the switches
    DiagNodeTable m_table;
    std::vector<bool> m_switched;
    std::unique_ptr<DiagStackPort> m_port;
    DiagNodeIdentification m_identification;
    int m_lastState = -1;
    int m_lastEngineering = -1;
};

}  // namespace testsupport
