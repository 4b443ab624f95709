#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "IPC/IClientAssociation.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObject.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "IPC/IPCMessage.hpp"
#include "MappingSupport/GuidanceMappingSupport.hpp"
#include "TestSupport/MessageImage.hpp"
#include "TestSupport/RecordingMapEngine.hpp"
#include "TestSupport/TrackDataPublisher.hpp"

namespace mstest {

using Bytes = std::vector<std::uint8_t>;
using Fix = testsupport::TrackDataPublisher::Fix;

template <typename T>
Bytes Message(std::uint32_t type, std::uint32_t length, std::size_t offset, T value)
{
    return testsupport::MessageImage(type, length, offset, value);
}

// Keeps the type and the body byte of every boolean message the task sends,
// with the receiver's name.
class Journal {
public:
    struct Sent {
        std::string to;
        std::uint32_t type;
        std::uint8_t value;
        bool operator==(const Sent& o) const { return to == o.to && type == o.type && value == o.value; }
    };

    class Client : public IClientAssociation {
    public:
        Client(Journal& journal, const char* name) : m_journal(journal), m_name(name) {}
        std::uint32_t SendMessage(const void* message, std::int32_t, std::uint32_t) override;
        std::uint32_t SendFloat64Message(const std::uint32_t&, const double&, DebugHistory*) override { return 0; }
        std::uint32_t SendFloat32Message(const std::uint32_t&, const float&, DebugHistory*) override { return 0; }
        std::uint32_t SendUInt32Message(const std::uint32_t&, const std::uint32_t&, DebugHistory*) override { return 0; }
        std::uint32_t SendUInt16Message(const std::uint32_t&, const std::uint16_t&, DebugHistory*) override { return 0; }
        std::uint32_t SendUInt8Message(const std::uint32_t&, const std::uint8_t&, DebugHistory*) override { return 0; }
        std::uint32_t SendBoolMessage(const std::uint32_t&, const bool&, DebugHistory*) override { return 0; }
        std::uint32_t SendEventMessage(const std::uint32_t&, DebugHistory*) override { return 0; }

    private:
        Journal& m_journal;
        const char* m_name;
    };

    std::vector<Sent> sent;
    Client ui{*this, "UIKX3Task"};
    Client networkAccess{*this, "GdNetAccessQ"};
};

// Map-logging points as map logging publishes them: a documentation
// configuration whose primary equipment is the virtual one with its sections,
// and run-time data with the machine's and the implement's positions.
class PointPublisher {
public:
    PointPublisher();
    ~PointPublisher();
    // sections of widthMm each, in the field whose id ends in the byte;
    // revision stands for the equipment reference.
    void Configure(std::uint32_t sections, double widthMm, std::uint8_t field, std::int32_t revision);
    void SetSections(bool on);
    Bytes Publish(double latitude, double longitude, float heading, bool mappingActive = true);

private:
    SharedDataRegion m_region;
    MemoryPartition* m_pointPartition = nullptr;
    MemoryPartition* m_configPartition = nullptr;
    MemoryPartition* m_runTimePartition = nullptr;
    MapLoggingPointDataObjectFactory m_factory;
    std::unique_ptr<IPCDataObjectManager> m_points;
    std::unique_ptr<FDSRRunTimeDataObject> m_runTime;
    std::unique_ptr<FDSRConfigDataObject> m_config;
    std::vector<std::uint32_t> m_sectionIds;
};

// A task on the proxy with a recording engine behind it; its senders write
// into the journal.
struct Rig {
    explicit Rig(bool withEngine = true);
    ~Rig();

    void Send(const Bytes& m) { task->ProcessMessage(IPCMessage(m.data(), m.size())); }
    void Drive(const Fix& fix) { Send(data.Publish(fix)); }
    void Mode(std::int32_t mode) { Send(Message(MT_GUIDANCE_TRACKING_MODE, 24, 20, mode)); }
    // What went to the engine since the last call.
    std::vector<MapEngineRequest> Requests() { return engine ? engine->Take() : std::vector<MapEngineRequest>{}; }

    Journal journal;
    Journal::Client sectionControl{journal, "FdBSCQ"};
    std::unique_ptr<testsupport::RecordingMapEngine> engine;
    std::unique_ptr<GuidanceMappingSupport> task;
    testsupport::TrackDataPublisher data;
};

// The requests of one command.
std::vector<MapEngineRequest> Only(const std::vector<MapEngineRequest>& all, std::uint32_t command);
// The full text of a history.
std::string Mapping();
std::string MappingPeriodic();

}  // namespace mstest
