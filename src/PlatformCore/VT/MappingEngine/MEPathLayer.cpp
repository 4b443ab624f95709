#include "MappingEngine/MEPathLayer.hpp"

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/NonRecursiveDirectorySearcher.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kMaxSeries = 16;

void SleepPause(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::atomic<MEFileWorkPause> g_pause{&SleepPause};
std::mutex g_hookMutex;
FSSafeWriteHook g_writeHook;

// One set of series buffers for all path layers: requests run one at a time.
struct Series {
    float values[kMaxSeries] = {};
    std::int32_t count = 0;
    MESectionCellGrid::LegendEntry legend[kMaxSeries] = {};
    std::int32_t legendCount = 0;
};
Series g_series;

void Pause() { g_pause.load()(MEPathLayer::kFileWorkPauseMs); }

// The name becomes a file stem and is matched as "<name>*": nothing in it
// may reach another folder or widen the match.
bool IsStoredName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    for (const char* bad : {"\\", "/", ":", "..", "*", "?"})
        if (std::strstr(name, bad) != nullptr)
            return false;
    return true;
}

// What a store leaves beside the files, and what the loaders never take.
bool IsSideFile(const std::string& name)
{
    return name.find(".bad-") != std::string::npos ||
           (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0);
}

}  // namespace

void MEPathLayer::SetFileWorkPause(MEFileWorkPause pause) { g_pause = pause != nullptr ? pause : &SleepPause; }

void MEPathLayer::SetWriteHook(FSSafeWriteHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookMutex);
    g_writeHook = std::move(hook);
}

void MEPathLayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    const std::uint32_t command = request.command;
    if (command == ME_CMD_CREATE_PATH_LAYER || command == ME_CMD_CREATE_SECTIONAL_PATH_LAYER) {
        Create(request, reply, command == ME_CMD_CREATE_SECTIONAL_PATH_LAYER);
        return;
    }
    if (command == ME_CMD_SET_LAYER_NAME) {
        MELayer::HandleMessage(request, reply);
        return;
    }
    if (!m_grid) {
        if (command != ME_CMD_STORED_LAYER_EXISTS)
            reply.status |= MEP_EC_FAILED;
        else
            reply.result = 0;
        return;
    }
    switch (command) {
    case ME_CMD_END_LINE: EndLine(reply); break;
    case ME_CMD_SET_SINGLE_COLOUR_MODE:
        m_grid->SetSingleColourMode(request.U8(16) != 0);
        if (MEMapEngine* engine = MEMapEngine::GetEngine())
            engine->UpdateActivePathLayers();
        break;
    case ME_CMD_SET_PATH_WIDTH:
        if (!m_grid->SetSingleSectionWidth(request.F32(16)))
            reply.status |= MEP_EC_FAILED;
        break;
    case ME_CMD_ADD_POINT: AddPoint(request, reply); break;
    case ME_CMD_MOVE_POINT:
        m_grid->SetLivePosition(request.F32(16), request.F32(20), request.U8(32) != 0, request.F32(24),
                                request.F32(28));
        break;
    case ME_CMD_SET_LEGEND: OnSetLegend(request, reply); break;
    case ME_CMD_CHANGE_SECTIONS: ChangeSections(request, reply); break;
    case ME_CMD_GET_FILL_PERCENTAGE: reply.result = FillPercentage(); break;
    case ME_CMD_SET_SHOW_MARKS:
        m_grid->SetShowMarks(request.U8(16) != 0);
        m_thumbnail.MarkForRedraw();
        break;
    default: MELayer::HandleMessage(request, reply); break;
    }
}

void MEPathLayer::Create(const MapEngineRequest& request, MapEngineReply& reply, bool sectional)
{
    MESectionCellGrid::Sections sections;
    sections.swathWidth = request.F32(16);
    std::uint8_t colour;
    float cellSize;
    std::int32_t cells, intervals, points;
    if (!sectional) {
        sections.count = 1;
        sections.left[0] = 0.0f;
        sections.right[0] = 1.0f;
        colour = request.U8(20);
        cellSize = request.F32(24);
        cells = request.I32(28);
        intervals = request.I32(32);
        points = request.I32(36);
    } else {
        sections.count = request.I32(20);
        if (sections.count < 1 || sections.count > MESectionCellGrid::kMaxSections) {
            reply.status |= MEP_EC_FAILED;
            return;
        }
        for (std::int32_t j = 0; j < sections.count; ++j) {
            sections.left[j] = request.F32(24 + 8 * j) / sections.swathWidth;
            sections.right[j] = request.F32(28 + 8 * j) / sections.swathWidth;
        }
        colour = request.U8(152);
        cellSize = request.F32(156);
        cells = request.I32(160);
        intervals = request.I32(164);
        points = request.I32(168);
    }
    auto grid = std::make_unique<MESectionCellGrid>(sections, colour, cellSize, cells, intervals, points);
    if (!grid->IsUsable()) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    m_grid = std::move(grid);
}

void MEPathLayer::EndLine(MapEngineReply& reply)
{
    if (!m_grid->EndRun()) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    if (m_grid->GetSteps() > 0) {
        const MEPoint last = m_grid->GetLastPosition();
        m_thumbnail.ReportPosition(m_grid->GetSteps(), last.x, last.y);
    }
}

void MEPathLayer::AddPoint(const MapEngineRequest& request, MapEngineReply& reply)
{
    const float x = request.F32(16);
    const float y = request.F32(20);
    const float headingX = request.F32(24);
    const float headingY = request.F32(28);
    const bool headingGiven = request.U8(32) != 0;
    const float width = request.F32(36);
    const float value = request.F32(40);
    const std::int32_t count = request.I32(44);
    const std::int32_t index = request.I32(48);
    const std::uint32_t mark = request.U32(52);

    m_extent.TakeIn(x, y);
    m_thumbnail.ReportPosition(m_grid->GetSteps(), x, y);
    if (width != 0.0f)
        m_grid->SetSingleSectionWidth(width);
    if (count < 1) {
        if (!m_grid->AddPoint(x, y, 1, &value, headingGiven, headingX, headingY, mark))
            reply.status |= MEP_EC_FAILED;
        return;
    }
    if (count > static_cast<std::int32_t>(kMaxSeries) || index < 0 || index >= count) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    g_series.values[index] = value;
    g_series.count = count;
    if (index + 1 != count)
        return;
    if (!m_grid->AddPoint(x, y, count, g_series.values, headingGiven, headingX, headingY, mark))
        reply.status |= MEP_EC_FAILED;
}

void MEPathLayer::OnSetLegend(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (!m_grid) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    const std::int32_t index = request.I32(16);
    const std::int32_t count = request.I32(20);
    if (count > static_cast<std::int32_t>(kMaxSeries) || index < 0 || index >= count) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    g_series.legend[index] = {request.F32(24), request.F32(28), request.U8(32)};
    g_series.legendCount = count;
    if (index + 1 != count)
        return;
    if (m_grid->SetLegend(g_series.legend, count))
        m_thumbnail.MarkForRedraw();
    else
        reply.status |= MEP_EC_FAILED;
}

void MEPathLayer::ChangeSections(const MapEngineRequest& request, MapEngineReply& reply)
{
    const float width = request.F32(16);
    const std::int32_t count = request.I32(20);
    if (count < 1 || count > MESectionCellGrid::kMaxSections) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    if (count != m_grid->GetSectionCount()) {
        m_grid->Clear();
        m_thumbnail.Clear();
        m_extent = MEExtent{};
    }
    MESectionCellGrid::SectionEdge edges[MESectionCellGrid::kMaxSections];
    for (std::int32_t j = 0; j < count; ++j)
        edges[j] = {request.F32(24 + 8 * j), request.F32(28 + 8 * j)};
    if (!m_grid->SetSections(width, count, edges))
        reply.status |= MEP_EC_FAILED;
}

std::int32_t MEPathLayer::FillPercentage() const
{
    auto percent = [](std::int64_t used, std::int64_t capacity) {
        return capacity > 0 ? static_cast<std::int32_t>(used * 100 / capacity) : 0;
    };
    return std::max({percent(m_grid->GetSteps(), m_grid->GetPointCapacity()),
                     percent(m_grid->GetCellsUsed(), m_grid->GetCellCapacity()),
                     percent(m_grid->GetIntervalsUsed(), m_grid->GetIntervalCapacity())});
}

void MEPathLayer::OnClearLayer(const MapEngineRequest&, MapEngineReply&)
{
    m_extent = MEExtent{};
    m_grid->Clear();
    m_thumbnail.Clear();
}

std::string MEPathLayer::FileName() const
{
    char name[kNameSize + 32];
    std::snprintf(name, sizeof name, "%s_Sec%d.pth", GetName(), static_cast<int>(m_grid->GetSectionCount()));
    return name;
}

std::string MEPathLayer::Folder(const MapEngineRequest& request, bool create) const
{
    char farm[MAP_ENGINE_TAG_LENGTH + 1];
    char field[MAP_ENGINE_TAG_LENGTH + 1];
    request.Text(16, MAP_ENGINE_TAG_LENGTH, farm);
    request.Text(80, MAP_ENGINE_TAG_LENGTH, field);
    if (!IsStoredName(GetName())) {
        DebugPrintf("MEPathLayer: the layer name '%s' cannot name a stored map\n", GetName());
        return "";
    }
    if (!FSCheckPathPart(farm, "farm tag") || !FSCheckPathPart(field, "field tag"))
        return "";
    std::string folder = FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "StoredMaps", nullptr);
    if (folder.empty())
        return "";
    folder += std::string("\\") + farm + "\\" + field;
    if (create && !FSCreateDirectoryTree(folder.c_str(), false))
        return "";
    return folder;
}

void MEPathLayer::OnStoreLayer(const MapEngineRequest& request, MapEngineReply& reply)
{
    Pause();
    bool ok = false;
    if (const std::string folder = Folder(request, true); !folder.empty()) {
        const std::string path = folder + "\\" + FileName();
        MEMemorySink sink;
        if (m_grid->Store(sink) && m_thumbnail.Store(sink)) {
            if (!m_damagedPath.empty() && m_damagedPath == path && FSPathExists(path.c_str())) {
                const std::string kept = FSSetAsideDamagedFile(path.c_str());
                DebugPrintf("MEPathLayer: %s did not load; kept as %s\n", path.c_str(), kept.c_str());
            }
            m_damagedPath.clear();
            FSSafeWriteHook hook;
            {
                std::lock_guard<std::mutex> guard(g_hookMutex);
                hook = g_writeHook;
            }
            ok = FSWriteFileSafely(path.c_str(), (path + ".tmp").c_str(), sink.Bytes().data(), sink.Bytes().size(),
                                   hook) == FSSafeWriteResult::Written;
        }
    }
    Pause();
    if (!ok)
        reply.status |= MEP_EC_FAILED;
}

void MEPathLayer::OnLoadLayer(const MapEngineRequest& request, MapEngineReply& reply)
{
    Pause();
    // Reading a whole field's coverage takes a while: the operator sees the
    // terminal is busy.
    VTGALWin32::BusyCursor(true);
    bool ok = false;
    if (const std::string folder = Folder(request, false); !folder.empty()) {
        const std::string path = folder + "\\" + FileName();
        std::vector<std::uint8_t> bytes;
        if (std::FILE* file = FSOpenFile(path.c_str(), "rb")) {
            std::uint8_t chunk[65536];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
                bytes.insert(bytes.end(), chunk, chunk + n);
            std::fclose(file);
            MEByteSource source(bytes.data(), bytes.size());
            if (!m_grid->Load(source)) {
                reply.status |= MEP_EC_INCOMPATIBLE_FILE;
                m_thumbnail.Clear();
                m_extent = MEExtent{};
                m_damagedPath = path;
            } else {
                if (m_damagedPath == path)
                    m_damagedPath.clear();
                if (m_thumbnail.Load(source)) {
                    const MEExtent extent = m_grid->GetExtent();
                    m_extent = extent;
                    ok = true;
                }
            }
        }
    }
    VTGALWin32::BusyCursor(false);
    Pause();
    if (!ok)
        reply.status |= MEP_EC_FAILED;
}

void MEPathLayer::OnStoredLayerExists(const MapEngineRequest& request, MapEngineReply& reply)
{
    reply.result = 0;
    Pause();
    const std::string folder = Folder(request, true);
    if (!folder.empty()) {
        std::list<std::string> names;
        NonRecursiveDirectorySearcher searcher;
        const std::string pattern = std::string(GetName()) + "*";
        if (searcher.ListNames(folder.c_str(), names, pattern.c_str()))
            for (const std::string& name : names)
                if (!IsSideFile(name))
                    reply.result = 1;
    }
    Pause();
    if (folder.empty())
        reply.status |= MEP_EC_FAILED;
}

void MEPathLayer::Draw(MEView& view, VTGALWin32& surface)
{
    if (m_grid && view.GetDoPolygonRender()) {
        m_grid->Draw(view, surface);
        m_grid->DrawLiveStep(view, surface);
    }
    m_thumbnail.Draw(view, surface, m_grid.get());
}

void MEPathLayer::Dump() const
{
    MELayer::Dump();
    if (m_grid)
        m_grid->Dump();
    m_thumbnail.Dump();
}
