#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "IPC/IPCMessage.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ImplementInterfaces/ImplementInterfacesTask.hpp"
#include "MapBasedControl/MBCRateDataObject.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "RS232_Implements/RS232_Implement.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// An implement that writes down every call the manager makes of it.
class RecordingImplement : public ImplementBase {
public:
    explicit RecordingImplement(std::string name = "implement") : Name(std::move(name)) { BusType = IMPLEMENT_BUS_CAN; }

    void RestartConfiguration() override { Calls.push_back("RestartConfiguration"); }
    void SendPrescriptionRate(ImplementMeter*, double) override {}
    int SetUnitSystem(const char* name, bool notify) override
    {
        Calls.push_back(std::string("SetUnitSystem ") + name + (notify ? " notify" : ""));
        return ImplementBase::SetUnitSystem(name, notify);
    }
    void OnSelectedCrop(const std::uint8_t*) override { Calls.push_back("OnSelectedCrop"); }
    void OnDocumentationNotice(const std::uint8_t*, std::uint32_t type) override
    {
        Calls.push_back("OnDocumentationNotice " + std::to_string(type));
    }
    void OnSetupDataChange(const std::uint8_t* message) override
    {
        std::uint32_t type = 0;
        std::memcpy(&type, message, 4);
        Calls.push_back("OnSetupDataChange " + std::to_string(type));
    }
    void ApplyPrescriptionRates(MBCRateDataObject*) override { Calls.push_back("ApplyPrescriptionRates"); }
    void HandleSectionCommand(const std::uint8_t* command) override
    {
        Calls.push_back("HandleSectionCommand");
        SectionCommands.emplace_back(command, command + 76);
    }
    void OnSectionControlStateChange() override { Calls.push_back("OnSectionControlStateChange"); }
    void SetLookAheadTimes(float off, float on) override
    {
        Calls.push_back("SetLookAheadTimes " + std::to_string(off) + " " + std::to_string(on));
    }
    void HandleCANMessage(CAN_MessageBase* message) override
    {
        Calls.push_back("HandleCANMessage");
        Frames.push_back(*message);
    }
    void HandleRS232Message(RS232_MessageBase* message) override
    {
        Calls.push_back("HandleRS232Message " + std::to_string(message->GetLength()));
    }
    void OnTimer(std::uint32_t id) override { Calls.push_back("OnTimer " + std::to_string(id)); }
    void ProcessSections() override { Calls.push_back("ProcessSections"); }
    void PublishRuntimeData() override { Calls.push_back("PublishRuntimeData"); }
    void PublishRuntimeSpeed() override { Calls.push_back("PublishRuntimeSpeed"); }

    bool Called(const std::string& call) const
    {
        return std::find(Calls.begin(), Calls.end(), call) != Calls.end();
    }

    std::string Name;
    std::vector<std::string> Calls;
    std::vector<Bytes> SectionCommands;
    std::vector<CAN_MessageBase> Frames;
};

// A serial controller as far as the manager sees one.
class RecordingSerial : public RS232_Implement {
public:
    using RS232_Implement::RS232_Implement;
    void RestartConfiguration() override { ++Restarts; }
    void Reset() override { ImplementBase::Reset(); }
    bool CreateMeters() override { return true; }
    bool CheckConfiguration() override { return true; }
    void SendPrescriptionRate(ImplementMeter*, double) override {}
    int Restarts = 0;
};

// Every serial row and the crop sensor make recording controllers; the two
// harvest machines are recording implements named "combine" and "cotton".
ImplementCreationTable RecordingCreationTable();
// The same with a recording combine as the current harvest machine.
ImplementCreationTable RecordingCreationTableWithCombine();
// The cotton harvester the last recording table made.
RecordingImplement* LastCotton();

// The task's operations called on the test's thread, one message at a time,
// as its loop would call them.
class Probe : public ImplementInterfacesTask {
public:
    using ImplementInterfacesTask::ImplementInterfacesTask;
    using ImplementInterfacesTask::InitializeTask;
    using ImplementInterfacesTask::ProcessMessage;
    using ImplementInterfacesTask::Terminate;
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
};

// The program's ISO stack on the virtual bus with the implement node (the
// display services' function) claimed at 0xD2 on bus 1, display services
// running, a queue standing for field documentation ("FdFDSRQ") and one for
// the consumers of what the task publishes, and the task initialised on the
// test's thread.
class TaskFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // What the task's manager creates its implements from.
    virtual ImplementCreationTable CreationTable() const { return RecordingCreationTable(); }

    ImplementManager& Manager() { return m_task->GetImplementManager(); }
    std::uint32_t TaskQueue() const { return m_task->GetQueueId(); }

    void Process(const void* bytes, std::size_t size) { m_task->ProcessMessage(IPCMessage(bytes, size)); }
    template <typename T> void Process(const T& message) { Process(&message, sizeof message); }
    void ProcessBytes(const Bytes& bytes) { Process(bytes.data(), bytes.size()); }
    void Start();
    void Stop();
    // Moves the clock on and hands the task every message now in its queue.
    void Advance(std::uint32_t ms);
    void Pump();
    // A message of type with the body bytes after the header.
    static Bytes Message(std::uint32_t type, const Bytes& body, std::size_t size = 0);

    std::vector<Bytes> Drain(std::uint32_t queue);
    std::vector<Bytes> Published() { return Drain(m_consumer); }
    std::vector<Bytes> ToFieldDocumentation();

    // Registers and keeps a recording implement.
    RecordingImplement& AddRecording(std::string name = "implement");
    RecordingImplement* FindRecording(const std::string& name) const;

    // Documentation objects as field documentation and map-based control
    // hand them over.
    void SendConfiguration(FDSRConfigDataObject& configuration);
    void SendRuntimeRequest(FDSRRunTimeDataObject& runTime);
    void SendRates(MBCRateDataObject& rates);

    std::string History() const;

    std::unique_ptr<Probe> m_task;
    ISOReceiverHandle m_receiver = nullptr;
    std::uint8_t m_node = 254;
    std::uint32_t m_consumer = 0;
    std::uint32_t m_fieldDocumentation = 0;
    SharedDataRegion m_region;
    MemoryPartition* m_configPart = nullptr;
    MemoryPartition* m_ratePart = nullptr;
    std::vector<std::unique_ptr<RecordingImplement>> m_recordings;
    std::uint32_t m_changeCount = 100;
};
