#pragma once

#include "FileSystem/FSFiles.hpp"
#include "MappingEngine/MELayer.hpp"
#include "MappingEngine/MESectionCellGrid.hpp"
#include "MappingEngine/METhumbnail.hpp"

#include <memory>
#include <string>

// Pauses the pump around file work so that the renderer gets the processor.
using MEFileWorkPause = void (*)(std::uint32_t ms);

// Where the machine has worked: the coverage of one implement as a section
// cell grid, with its thumbnail. Stored per farm and field as
// StoredMaps\<farm>\<field>\<name>_Sec<N>.pth: the coverage record, then the
// thumbnail record.
class MEPathLayer : public MELayer {
public:
    static constexpr std::uint32_t kFileWorkPauseMs = 100;

    MEPathLayer() = default;

    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
    std::int32_t GetLayerType() const override { return ME_LAYER_PATH; }
    void Dump() const override;
    void OnSetLegend(const MapEngineRequest& request, MapEngineReply& reply) override;
    void OnClearLayer(const MapEngineRequest& request, MapEngineReply& reply) override;
    void OnLoadLayer(const MapEngineRequest& request, MapEngineReply& reply) override;
    void OnStoreLayer(const MapEngineRequest& request, MapEngineReply& reply) override;
    void OnStoredLayerExists(const MapEngineRequest& request, MapEngineReply& reply) override;
    void InvalidateThumbnail() override { m_thumbnail.MarkForRedraw(); }

    MESectionCellGrid* GetGrid() { return m_grid.get(); }
    METhumbnail& GetThumbnail() { return m_thumbnail; }

    // Null restores the 100 ms sleep.
    static void SetFileWorkPause(MEFileWorkPause pause);
    // Where a test stops a store's safe write; empty for none.
    static void SetWriteHook(FSSafeWriteHook hook);

private:
    void Create(const MapEngineRequest& request, MapEngineReply& reply, bool sectional);
    void AddPoint(const MapEngineRequest& request, MapEngineReply& reply);
    void ChangeSections(const MapEngineRequest& request, MapEngineReply& reply);
    void EndLine(MapEngineReply& reply);
    std::int32_t FillPercentage() const;
    // The folder of the request's farm and field, made when asked; empty
    // (and logged) when a tag or the layer's name cannot name a file.
    std::string Folder(const MapEngineRequest& request, bool create) const;
    std::string FileName() const;

    std::unique_ptr<MESectionCellGrid> m_grid;
    METhumbnail m_thumbnail;
    // A file that failed to load: set aside before a store replaces it.
    std::string m_damagedPath;
};
