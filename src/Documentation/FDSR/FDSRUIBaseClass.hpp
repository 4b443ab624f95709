#pragma once

#include <cstdint>

class IPCMessage;

// Base of the documentation objects that stand between the documentation
// configuration and the documentation pages. Each mirrors the part of the
// configuration that belongs to one operation id: it loads it, corrects it
// against the setup data and writes back only what differs. All of them run
// on the documentation task's thread.
class FDSRUIBaseClass {
public:
    FDSRUIBaseClass() = default;
    FDSRUIBaseClass(const FDSRUIBaseClass&) = delete;
    FDSRUIBaseClass& operator=(const FDSRUIBaseClass&) = delete;
    virtual ~FDSRUIBaseClass() = default;

    virtual void HandleMessage(const IPCMessage&) {}
    virtual void Initialize() {}
    virtual void LoadFromConfigRecord(std::uint32_t /*operationId*/) {}
    // True when the configuration changed.
    virtual bool SaveToConfigRecord(std::uint32_t /*operationId*/, bool /*publish*/) { return false; }
    virtual void RefreshScreen(const IPCMessage&) {}
    // A load followed by a save that never publishes.
    virtual void RefreshConfigData(std::uint32_t operationId)
    {
        LoadFromConfigRecord(operationId);
        SaveToConfigRecord(operationId, false);
    }
    virtual void OnTimer() {}

protected:
    // Asks the documentation task to publish the configuration.
    static void Publish();
    // The shown tab's summary first, so that it matches what is published.
    static void RefreshSummaryAndPublish();
};
