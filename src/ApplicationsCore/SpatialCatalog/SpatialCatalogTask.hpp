#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "IPC/IPCMessage.hpp"
#include "SpatialCatalog/SpatialCatalogFiles.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"

// The current setup data task names the field whose catalog is wanted; the
// catalog task answers with the same id once it is loaded.
constexpr std::uint32_t MT_SPATIAL_CATALOG_LOAD_FIELD = 0x020100A4;
constexpr std::uint32_t MT_SPATIAL_CATALOG_FIELD_LOADED = 0x020100A5;

struct SpatialCatalogFieldMessage {
    IPCMessageHeader header;
    std::uint8_t fieldId[16];  // the raw id; all zero for no field
};
static_assert(offsetof(SpatialCatalogFieldMessage, fieldId) == 20);
static_assert(sizeof(SpatialCatalogFieldMessage) == 36);

// Owns the program's spatial catalog and ties it to the rest of the system:
// it keeps what every catalog file states about its writer (node, session,
// setup data, code page), loads a field's catalog files when the current
// setup data task changes the field, saves every file when the apps data
// are unloaded (once no task holds an item any more) and clears the catalog
// when no apps data are loaded. Other tasks reach the catalog through the
// manager, in their own threads; only these messages come here.
class SpatialCatalogTask : public IPCAppsDataStatusTaskBase {
public:
    SpatialCatalogTask();
    ~SpatialCatalogTask() override;

    SpatialCatalogSystem& Catalog() { return m_catalog; }

    // How often the unload looks again whether every item is released.
    static constexpr std::uint32_t kReleasePollMs = 50;

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Quit() override;
    bool AcceptMessage(const IPCMessage* message) override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;
    void AppsDataNotLoaded() override;

private:
    void LoadField(const IPCMessage& message);
    // Waits, in polls of kReleasePollMs, until no task holds an item. Other
    // messages that arrive meanwhile are put back behind the queue's
    // content; a quit ends the wait (false) and is put back too.
    bool WaitUntilAllItemsReleased();

    ClientAssociation m_answer;
    // Before the catalog: the catalog saves its files through it when it
    // is destroyed.
    SpatialCatalogFiles m_files;
    SpatialCatalogSystem m_catalog;
};

// The task's thread function (row 1/4400 "tSpCatlog").
void SpatialCatalogTaskBody(void* argument);
// Sets the task's enabled bit and spawns its row: 0, or SC_FAIL.
std::uint32_t StartSpatialCatalogTask();
