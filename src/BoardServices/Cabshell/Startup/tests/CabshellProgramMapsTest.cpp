// The guidance and field maps, the run page's map and the boundary pages.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

namespace {

// The map page as the display's own application shows it: a client of the
// display's terminal with a NAME of the display's maker, so that its pool is
// a proprietary one, whose first data mask holds the picture the map is
// drawn into.
class MapPageClient {
public:
    static constexpr std::uint16_t kMask = 1000;
    static constexpr std::uint16_t kPicture = 2000;
    static constexpr std::uint16_t kWidth = 472;
    static constexpr std::uint16_t kHeight = 359;
    static constexpr std::uint8_t kHomePage = 18;

    MapPageClient()
    {
        // A platform row nothing else starts.
        m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 3400, TASKDB_NO_INDEX, 100);
    }
    ~MapPageClient()
    {
        if (m_connected) {
            VIAPI_StopClient(&m_client.GetContext());
            VIAPI_WaitForShutdown(&m_client.GetContext());
        }
        if (m_receiver != nullptr)
            ISOCloseClientMsgReceiver(m_receiver);
    }
    MapPageClient(const MapPageClient&) = delete;
    MapPageClient& operator=(const MapPageClient&) = delete;

    // Claims an address, sends the pool and has the terminal accept it.
    bool Connect()
    {
        if (m_receiver == nullptr)
            return false;
        VIAPIContext& c = m_client.GetContext();
        VIAPIBoundCallbacks<MapPageClient>::Install(&c);
        std::snprintf(c.pumpName, sizeof c.pumpName, "%s", "MapPageClient");
        VIConnection connection;
        connection.SetContext(&c);
        connection.SetArbitraryAddressCapable(1);
        connection.SetIndustryGroup(2);
        connection.SetFunction(130);
        connection.SetManufacturerCode(33);
        connection.SetIdentityNumber(4343);
        connection.SetPreferredAddress(0x31);
        connection.SetCANChannel(1);
        connection.SetMemorySize(0x40000);
        m_pool.SetVI(&m_client);
        m_client.SetObjectPool(&m_pool);
        m_client.Connect(connection, ISOGetClientMsgQueue(m_receiver));
        m_connected = true;
        if (c.state.load() != VIAPIState::StartupRequestsSent)
            return false;
        std::vector<vtpoolwriter::Bytes> records = vtpoolwriter::ImplementPool({{kPicture, 4, 60}});
        records.push_back(vtpoolwriter::PictureGraphic(kPicture)
                              .Width(kWidth)
                              .Pixels(kWidth, kHeight, vtpoolwriter::Bytes(std::size_t(kWidth) * kHeight, 0)));
        const vtpoolwriter::Bytes pool = vtpoolwriter::Join(records);
        m_pool.AppendPoolData(pool.data(), std::uint32_t(pool.size()));
        m_client.TransferPoolAndWait(&m_pool, true);
        return testsupport::WaitFor([&] { return m_client.Heard(0x12) == kPoolAccepted; }, 60s);
    }

    // The page on the first home page and the home key: in front once a
    // render pass has drawn its mask. The user interface's first current
    // setup update brings its run page: the page comes after it.
    bool BringHome(const testsupport::TempDir& dir)
    {
        if (!testsupport::WaitFor([] { return UITraceCurrentSetupUpdates() > 0; }, 60s))
            return false;
        VIAPI_SendProprietary65(kHomePage, kMask, &m_client.GetContext());
        const auto inFront = [] {
            VT& vt = TheVT();
            vt.MessageLock().Take();
            const VTObjectPool* front = vt.GetActivePool();
            const bool shown = front != nullptr && front->IsProprietaryPool() &&
                               vt.GetActivePoolId() < ISO_NODE_TABLE_SIZE && vt.GetActiveMaskId() == kMask;
            vt.MessageLock().Give();
            return shown;
        };
        return testsupport::WaitFor([&] { return inFront() || (RunShellbridge(dir, "--board key home"), false); },
                                    60s, 2s);
    }

    // Has the terminal draw the map into the picture at its next render.
    void ShowMap(std::int16_t mapId)
    {
        VIAPI_ChangeAttribute(kPicture, 201, std::uint16_t(mapId), &m_client.GetContext());
    }

private:
    // ISO 11783-6 End of Object Pool response without errors.
    static inline const Bytes kPoolAccepted = {0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};

    class Client : public VI {
    public:
        std::uint32_t HandleMessage(VTMessage* message) override
        {
            {
                std::lock_guard lock(m_lock);
                m_seen.emplace_back(message->GetBuffer(), message->GetBuffer() + message->GetMessageLength());
            }
            return VI::HandleMessage(message);
        }
        Bytes Heard(std::uint8_t code)
        {
            std::lock_guard lock(m_lock);
            for (const Bytes& m : m_seen)
                if (!m.empty() && m[0] == code)
                    return m;
            return {};
        }

    private:
        std::mutex m_lock;
        std::vector<Bytes> m_seen;
    };

    ISOReceiverHandle m_receiver = nullptr;
    Client m_client;
    VIObjectPool m_pool;
    bool m_connected = false;
};

// The guidance mapping support task's layers.
const char* const kGuidanceMapLayers[] = {"GuidanceGridLayer",          "GuidanceABLineLayer",
                                          "GuidanceRecordedLineLayer",  "GuidancePredictedLineLayer",
                                          "GuidanceExtensionLineLayer", "GuidanceCircleLayer",
                                          "Vehicle",                    "GuidanceIcon",
                                          "CoverageLayer"};

// What a moving map page does with "GuidanceMap": makes it with the
// picture's size, adds its layers, bottom first, and follows the vehicle and
// its heading across the ground shown. Null when the engine does not answer
// or a layer is missing.
MEPMap* MakeTheGuidanceMap(std::initializer_list<const char*> layers, float widthMetres, std::string& missing)
{
    MappingEngineProxyAPI* proxy = MappingEngineProxyAPI::GetInstance();
    MEPMap* map = proxy->CreateMap(MapPageClient::kWidth, MapPageClient::kHeight, "GuidanceMap");
    if (map == nullptr)
        return nullptr;
    std::int32_t order = 0;
    for (const char* name : layers) {
        Layer* layer = proxy->FindLayerByName(name);
        if (layer == nullptr || !map->AddLayerToMap(*layer, order++))
            missing += std::string(name) + " ";
    }
    auto* vehicle = dynamic_cast<MovingIconLayer*>(proxy->FindLayerByName("Vehicle"));
    if (vehicle == nullptr || !vehicle->FollowIconPosition(map->GetMapId(), 0) ||
        !vehicle->FollowIconHeading(map->GetMapId(), 0))
        missing += "vehicle to follow ";
    map->SetViewMode(1);
    map->SetScreenWidth(widthMetres);
    return missing.empty() && proxy->Synchronize() ? map : nullptr;
}

// The map's picture in the device's own snapshot, where the terminal draws
// the data mask's picture (the side panels and their focus are the
// terminal's, not the map's).
testsupport::PaletteImage MapPicture(const testsupport::PaletteImage& screen)
{
    constexpr int kLeft = 160 + 4, kTop = 60;
    testsupport::PaletteImage picture;
    picture.width = MapPageClient::kWidth;
    picture.height = MapPageClient::kHeight;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(screen.At(kLeft + x, kTop + y));
    return picture;
}

// The device's own snapshot until its map picture equals the golden image,
// the map drawn anew before each.
void ExpectMapMatchesGolden(const testsupport::TempDir& dir, MapPageClient& page, const MEPMap& map,
                            const std::string& golden)
{
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] {
        page.ShowMap(map.GetMapId());
        return SnapshotScreen(dir, &screen) && MatchesGolden(MapPicture(screen), golden);
    }, 120s);
    ASSERT_EQ(screen.pixels.size(), 800u * 480u) << "no snapshot";
    ExpectScreenMatchesGolden(MapPicture(screen), golden);
}

// The origin of the field's local frame the map coordinates last fixed, as
// their history says it: "Reference Longitude/Latitude, " and both values
// (a temporary one is "TempReference").
bool LoggedOrigin(double& longitude, double& latitude)
{
    const std::string text = testsupport::HistoryText(MapCoordinates::History());
    const std::string key = ":: Reference Longitude/Latitude, ";
    const auto at = text.rfind(key);
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at + key.size(), "%lf, %lf", &longitude, &latitude) == 2;
}

}  // namespace

// A sprayer's pass north beside a saved line: the test, as the map page,
// shows "GuidanceMap" with the guidance mapping support task's layers of
// straight tracking in a picture of its own proprietary pool; the device's
// snapshot shows the line and its parallels, the pass's coverage behind the
// boom, the guidance triangle and the vehicle. The field's origin is kept in
// its map context.
TEST_F(MapPageProgram, TheGuidanceMapShowsTheLineItsParallelsAndTheMachine)
{
    // The machine stands 2 m east of the field's south edge until the map's
    // coordinates follow the field; then the guidance pages save a line
    // north through the corner. Once the sprayer's sections are on (its
    // controller reports them on) the machine rolls until the map logging
    // points are mapped, then drives north beside the line at 15 km/h, a fix
    // every 0.83 m, each once its point reached the mapping support task,
    // and stands at the end.
    FieldDrive drive(receiver, "GdMapSupportQ", true);
    const fieldtest::Metres start{2.0, -20.0};
    ASSERT_TRUE(drive.Stand(start)) << "the receiver's fixes never reached the map\n" << running->Output();
    ASSERT_TRUE(FixUntilTheMapsFollowAField(drive, start, 0.0)) << testsupport::HistoryText(MapCoordinates::History());
    ASSERT_NO_FATAL_FAILURE(SaveALineNorth({0.0, 0.0}));
    ASSERT_TRUE(drive.RollUntilMapped(start, 0.0, 8.099))
        << testsupport::HistoryText(ImplementInterfacesLog()) << testsupport::HistoryText(MapLoggingLog())
        << sprayer->Log();
    AtTheWallClocksPace();

    // The console shows the nine layers the task made.
    ASSERT_EQ(RunShellbridge(dir, "GDMappingHelp").status, 0);
    for (const char* layer : kGuidanceMapLayers)
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return running->Output().find(std::string("\nLayer ") + layer + "\n") != std::string::npos; }, 10s))
            << layer;

    for (double north = start.north; north <= 30.0; north += 0.8333)
        ASSERT_TRUE(drive.At({2.0, north}, 0.0, 8.099)) << north;
    for (int fix = 0; fix < 3; ++fix)
        ASSERT_TRUE(drive.At({2.0, 30.0}, 0.0, 0.0));
    drive.Unsubscribe();

    MapPageClient page;
    ASSERT_TRUE(page.Connect()) << running->Output();
    ASSERT_TRUE(page.BringHome(dir)) << running->Output();
    std::string missing;
    // The layers of straight tracking but the grid (drawn from the field's
    // origin, wherever the first fixed conversion put it), the vehicle and
    // its heading followed across 60 m.
    MEPMap* map = MakeTheGuidanceMap({"CoverageLayer", "GuidanceABLineLayer", "Vehicle", "GuidanceIcon"},
                                     60.0f, missing);
    ASSERT_NE(map, nullptr) << missing;
    ExpectMapMatchesGolden(dir, page, *map, "guidance_map.png");

    double longitude = 0.0, latitude = 0.0, loggedLongitude = 0.0, loggedLatitude = 0.0;
    ASSERT_TRUE(LoggedOrigin(loggedLongitude, loggedLatitude)) << testsupport::HistoryText(MapCoordinates::History());
    ASSERT_TRUE(StoredOrigin(farm.fields[0], longitude, latitude));
    EXPECT_NEAR(longitude, loggedLongitude, 1e-7);
    EXPECT_NEAR(latitude, loggedLatitude, 1e-7);
}

// A field selected as the setup pages select it and its exterior recorded as
// the boundary pages ask for it, driven around a 200 x 300 m rectangle with
// a sprayer spraying; on along the south edge and a pass north on a line
// near the west edge: the test, as the map page, shows the boundary layers
// with the coverage and the guidance layers on "GuidanceMap" round the
// machine near the south-west corner, and the device's snapshot shows that
// corner of the boundary, the coverage of the headland and of the pass, the
// line and its parallels and the machine.
TEST_F(MapPageProgram, TheFieldMapShowsTheRecordedBoundaryTheLineAndTheCoverage)
{
    HurryThroughTheDetection();
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    MapPageClient page;
    ASSERT_TRUE(page.Connect()) << running->Output();
    ASSERT_TRUE(page.BringHome(dir)) << running->Output();
    // The boundaries under the guidance layers of straight tracking, over
    // 150 m round the machine and turned with it: the field's south-west
    // corner with 105 m of its south edge and 87 m of its west edge.
    std::string missing;
    MEPMap* map = MakeTheGuidanceMap({"CoverageLayer", "ExteriorBoundaryLayer",
                                      "InteriorPassableBoundaryLayer", "InteriorImpassableBoundaryLayer",
                                      "GuidanceABLineLayer", "Vehicle", "GuidanceIcon"},
                                     150.0f, missing);
    ASSERT_NE(map, nullptr) << missing;
    ExpectMapMatchesGolden(dir, page, *map, "field_map.png");
}

namespace {

// Where the run pages' buttons are, as touches of the screen.
std::string RunPageButton(std::uint16_t id)
{
    switch (id) {
    case 2073: return TouchAt(8 + 28, 124 + 28);     // record
    case 1469: return TouchAt(416 + 28, 124 + 20);   // zoom in
    case 2104: return TouchAt(416 + 28, 256 + 20);   // view toggle
    default: return "";
    }
}

// What the record button's icon pointer points at.
std::uint16_t PointerValue(std::uint16_t poolId, std::uint16_t pointerId)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    VTObjectPool* display = vt.GetObjectPool(poolId);
    const auto* pointer = display != nullptr ? dynamic_cast<const VTPointer*>(display->FindObject(pointerId)) : nullptr;
    const std::uint16_t value = pointer != nullptr ? pointer->GetValue() : 0;
    vt.MessageLock().Give();
    return value;
}

std::uint16_t RecordIcon(std::uint16_t poolId) { return PointerValue(poolId, kx3::cormira::RecordIconPointer); }

// The record button's icon on the screen: what the blink may change.
bool InTheRecordIcon(int x, int y) { return x >= 160 + 8 && x < 160 + 8 + 56 && y >= 124 && y < 124 + 56; }

// The pixels at which two screens differ.
std::vector<std::pair<int, int>> Differences(const testsupport::PaletteImage& a, const testsupport::PaletteImage& b)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                out.emplace_back(x, y);
    return out;
}

// A float of the stored view settings, NaN when missing.
float StoredViewValue(const std::filesystem::path& file, const char* section, const char* key)
{
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = line == std::string("[") + section + "]";
            continue;
        }
        const auto equals = line.find('=');
        if (inSection && equals != std::string::npos) {
            std::string name = line.substr(0, equals);
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            if (name == key)
                return std::strtof(line.c_str() + equals + 1, nullptr);
        }
    }
    return std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

TEST_F(MapRunPageProgram, TheRunPageDrawsTheFieldMapItsViewsAndTheRecordedCoverage)
{
    HurryThroughTheDetection();
    namespace pool = kx3::cormira;
    // While the receiver is silent only the program's own timers (the loss
    // of the fixes, the page's redraw) stand between a drive's end and its
    // picture.
    constexpr unsigned kSilentPace = 16;
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (InFront(pool::KXCormiraMain)) {
        ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    }
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::PerspectiveHomePage); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // The focus as the run page got it: on zoom in after the main page's run
    // button, on the side panel's Home when the run page was the first screen
    // drawn, as with the display's other pages. That page is taken before or,
    // on a busy machine, after the fixes are lost, as the other always is.
    HurryWhileTheReceiverIsSilent(kSilentPace);
    ExpectSnapshotMatchesGolden(dir, std::vector<std::string>{"run_page_field_map.png",
                                                              "run_page_field_map_home_focused.png",
                                                              "run_page_field_map_home_focused_fixes_lost.png"});
    AtTheWallClocksPace();

    // The finger stays on zoom in for a second, the operator's hold, then
    // the view toggle.
    ASSERT_NO_FATAL_FAILURE(touch(RunPageButton(1469) + " down"));
    std::this_thread::sleep_for(1s);
    ASSERT_NO_FATAL_FAILURE(touch(RunPageButton(1469) + " up"));
    ASSERT_NO_FATAL_FAILURE(touch(RunPageButton(2104)));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::FixedHomePage); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "run_page_fixed_view.png");

    // The manual source, and the machine on north along the line: its
    // record button can be used once the machine moves, and its release
    // starts recording. While the machine keeps its speed on one spot, two
    // snapshots differ only in the record button's blinking icon.
    const std::uint32_t recordingSource = MsgQFindByName("AcRcSQ");
    ASSERT_NE(recordingSource, 0u);
    ASSERT_TRUE(IPCMessageSender::SendUInt32Message(recordingSource, 0x02010042, 1, -1, 0));
    {
        FieldDrive drive(receiver, "GdMapSupportQ", true, 2, drivenTenths);
        double north = 30.0;
        const auto driveTo = [&](double end) {
            for (; north <= end; north += 0.8333)
                ASSERT_TRUE(drive.At({30.0, north}, 0.0, 8.099)) << north;
        };
        ASSERT_NO_FATAL_FAILURE(driveTo(35.0));
        EXPECT_EQ(RecordIcon(RunPageMessagePool()), pool::RecordIdleIcon.id);
        // A release before the task has told the button usable does nothing,
        // and every one until its report asks for recording on: touched
        // again at each fix until the icon shows recording.
        ASSERT_TRUE(testsupport::WaitFor([&] {
            if (RecordIcon(RunPageMessagePool()) != pool::RecordIdleIcon.id)
                return true;
            touch(RunPageButton(2073));
            drive.At({30.0, north}, 0.0, 8.099);
            north += 0.8333;
            return false;
        }, 60s)) << "in front " << ActiveMask() << "\n" << testsupport::HistoryText(RecordingSourceLog())
                  << testsupport::HistoryText(KXRecordingControl::GetHistory())
                  << testsupport::HistoryText(KXMappingCoordinator::GetRecordingHistory());
        // On to 60 m, past the recording's first metres and short of the
        // end, the fixes are taken on the hurried clock.
        for (const double from = north; north <= 60.0; north += 0.8333) {
            const bool away = north > from + 2.5 && north + 2.5 <= 60.0;
            ASSERT_TRUE(away ? HurriedAt(drive, {30.0, north}, 0.0, 8.099) : drive.At({30.0, north}, 0.0, 8.099))
                << north;
        }
        // The map picture is redrawn on the page's own timer, so a snapshot
        // right after the last move may still show the machine's earlier
        // pose: the first one counts once a further fix at the same spot
        // changes nothing outside the record icon.
        testsupport::PaletteImage first, second;
        const auto onlyTheIconChanged = [](const testsupport::PaletteImage& a, const testsupport::PaletteImage& b) {
            for (const auto& [x, y] : Differences(a, b))
                if (!InTheRecordIcon(x, y))
                    return false;
            return true;
        };
        ASSERT_TRUE(testsupport::WaitFor([&] {
            testsupport::PaletteImage earlier;
            return SnapshotScreen(dir, &earlier) && drive.At({30.0, 60.0}, 0.0, 8.099) &&
                   SnapshotScreen(dir, &first) && onlyTheIconChanged(earlier, first);
        }, 60s));
        // On a busy machine a redraw of the map may still come late after
        // that: the icon must change on its own between two pictures, the
        // next picture compared with the last whenever something else moved.
        std::vector<std::pair<int, int>> outside;
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                if (!drive.At({30.0, 60.0}, 0.0, 8.099) || !SnapshotScreen(dir, &second))
                    return false;
                const std::vector<std::pair<int, int>> changed = Differences(first, second);
                if (changed.empty())
                    return false;
                if (onlyTheIconChanged(first, second))
                    return true;
                outside = changed;
                first = second;
                return false;
            },
            60s))
            << "the record icon never changed alone; the last change outside it began at "
            << (outside.empty() ? -1 : outside.front().first) << "," << (outside.empty() ? -1 : outside.front().second);
        // Standing, the machine records no more; the coverage of the pass
        // is drawn.
        for (int fix = 0; fix < 3; ++fix)
            ASSERT_TRUE(drive.At({30.0, 60.0}, 0.0, 0.0));
        drive.Unsubscribe();
    }
    HurryWhileTheReceiverIsSilent(kSilentPace);
    ExpectSnapshotMatchesGolden(dir, "run_page_recorded_coverage.png");

    // The hold zoomed the perspective view step by step; its zoom is kept.
    const std::filesystem::path settings = FSHostPath(FSGetPath(1, 0, "KX3Applications", "GlobalSettings.sdm"));
    ASSERT_EQ(running->Stop(), 0) << running->Output();
    running.reset();
    const float zoom = StoredViewValue(settings, "Perspective", "ZoomLevel");
    EXPECT_GT(zoom, 1.1f * 1.1f);
    EXPECT_LE(zoom, 20.0f);
}

// A field's exterior recorded from the pages, as an operator records it on
// the screen: the field quick change, its boundary button, next on the
// offsets step (the exterior, none recorded yet), then the run page's record
// key; round a 100 x 60 m field, then complete and yes. The boundary is
// stored in the field's folder, and the field step, where the operator ends
// so that another boundary can be chosen, shows it on its map.
TEST_F(BoundaryPagesProgram, AnExteriorRecordedFromThePagesIsStoredAndShownOnTheFieldStep)
{
    ASSERT_TRUE(InFrontSoon(kx3::cormira::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(StandAt(field[0]));
    ASSERT_NO_FATAL_FAILURE(Touch(MainPageButton(1, 1)));
    ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
    ASSERT_NO_FATAL_FAILURE(RecordRound(field, 10.0));
    ASSERT_TRUE(testsupport::WaitFor([&] { return StoredShapes() > 0; }, 60s, 100ms))
        << testsupport::HistoryText(BR_DebugHistory());
    drive->Unsubscribe();
    ExpectSnapshotMatchesGolden(dir, "ui_field_page_exterior_boundary.png");
}

// After the exterior, an interior named on the terminal's keyboard in the
// interior list's new entry is recorded round a pond without a question;
// chosen again, the offsets step asks before it is recorded anew.
TEST_F(BoundaryPagesProgram, AnInteriorNamedOnTheKeyboardIsRecordedAndChosenAgainAsksFirst)
{
    constexpr std::uint16_t kInteriorList = 3341, kListX = 116 + 92, kListY = 116;
    ASSERT_TRUE(InFrontSoon(kx3::cormira::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(StandAt(field[0]));
    ASSERT_NO_FATAL_FAILURE(Touch(MainPageButton(1, 1)));
    ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
    ASSERT_NO_FATAL_FAILURE(RecordRound(field, 10.0));
    ASSERT_TRUE(testsupport::WaitFor([&] { return StoredShapes() > 0; }, 60s, 100ms));
    const std::uintmax_t exteriorShapes = StoredShapes();
    ASSERT_TRUE(RecordingTaskHandledAll());

    // The interior kind opens; the list's new entry takes a typed name.
    ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
    VT& vt = TheVT();
    ASSERT_TRUE(testsupport::WaitFor(InteriorListDrawn, 30s)) << FrontListChoice(kx3::cormira::BoundaryKindList.id);
    ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(kListX, kListY + 18)));
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(kListX, kListY + 36 + 36 + 18)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
    for (char c : std::string("pond"))
        ASSERT_NO_FATAL_FAILURE(Touch(KeyboardKey(c)));
    ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 40"));  // the keyboard's accept
    ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kInteriorList) == "pond"; }, 30s))
        << FrontListChoice(kInteriorList);
    ASSERT_NO_FATAL_FAILURE(RecordRound({{30, 20}, {50, 20}, {50, 40}, {30, 40}}, 5.0));
    ASSERT_TRUE(testsupport::WaitFor([&] { return StoredShapes() > exteriorShapes; }, 60s, 100ms))
        << testsupport::HistoryText(BR_DebugHistory());
    drive->Unsubscribe();
    ASSERT_TRUE(RecordingTaskHandledAll());

    // Chosen again (the list opens on the boundary last recorded), next asks.
    ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kInteriorList) == "pond"; }, 30s))
        << FrontListChoice(kInteriorList);
    ASSERT_TRUE(NextOffered()) << FrontPointer(2896);
    // The key takes a touch once a render pass has drawn it offered.
    ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 200"));
    ASSERT_TRUE(InFrontSoon(kx3::cormira::GenericPopupMask)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "ui_boundary_overwrite_interior.png");
}

namespace {

// A word from the test to a process forked from it, once: the child waits
// for it, and learns of the test's end when the pipe closes without one.
class ForkedStartSignal {
public:
    ForkedStartSignal()
    {
        if (::pipe(m_fds.data()) != 0)
            m_fds = {-1, -1};
    }
    ~ForkedStartSignal()
    {
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    ForkedStartSignal(const ForkedStartSignal&) = delete;
    ForkedStartSignal& operator=(const ForkedStartSignal&) = delete;

protected:
    // In the test, once the child is forked.
    void CloseTheChildsEnd()
    {
        if (m_fds[0] >= 0)
            ::close(m_fds[0]);
        m_fds[0] = -1;
    }
    bool Go(unsigned word)
    {
        const bool sent = m_fds[1] >= 0 && ::write(m_fds[1], &word, sizeof word) == ssize_t(sizeof word);
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
        m_fds[1] = -1;
        return sent;
    }
    // In the child.
    std::optional<unsigned> AwaitGo()
    {
        ::close(m_fds[1]);
        unsigned word = 0;
        ssize_t got = -1;
        do
            got = ::read(m_fds[0], &word, sizeof word);
        while (got < 0 && errno == EINTR);
        return got == ssize_t(sizeof word) ? std::optional<unsigned>(word) : std::nullopt;
    }

private:
    std::array<int, 2> m_fds{-1, -1};
};

// The display program started again in a process of its own, so that its
// clock can hurry through the waits of the start that end only on the
// program's own timers: the emulator's search for an older display, the
// performance monitor's for a tractor controller and the implement
// detection, after which the run page loads the field's stored coverage. At
// the pace asked from the boot until that coverage is loaded, then at the
// wall clock's pace, as its console notes. The process is forked before
// the test's own program first runs (a process that ran it cannot boot it
// again) and waits until Start. The machine stands where the drive left
// it: the program's own process sends the fixes, every 200 ms of the
// program's clock, so that hurried they still come as often as a standing
// receiver gives them. The boot's own waits keep the wall clock.
class StandingRestartedCabshell : private ForkedStartSignal, public RunningCabshell {
public:
    StandingRestartedCabshell(const testsupport::TempDir& dir, const std::filesystem::path& root, unsigned pace,
                              testsupport::PtyPair& line, fieldtest::Metres at)
        : RunningCabshell(dir, {}, [&, root, pace, at] {
              const std::optional<unsigned> firstTenth = AwaitGo();
              if (!firstTenth)
                  ::_exit(0);
              CabshellOptions options;
              options.dataRoot = root.string();
              options.contentFolder = NRV_CONTENT_DIR;
              options.generatedFolder = NRV_GENERATED_CONTENT_DIR;
              std::atomic<bool> done{false};
              std::thread pacer([&] { Stand(LogPath(), pace, line, at, *firstTenth, done); });
              const int status = CabshellRun(options);
              done = true;
              pacer.join();
              std::fflush(nullptr);
              ::_exit(status);
          })
    {
        CloseTheChildsEnd();
    }

    // The program starts, its receiver's first fix of that tenth.
    bool Start(unsigned firstTenth) { return Go(firstTenth); }

    static constexpr const char* kAtTheWallClocksPace = "test: the restarted program's clock at the wall clock's pace\n";

private:
    // In the child.
    static void Stand(const std::filesystem::path& console, unsigned pace, testsupport::PtyPair& line,
                      fieldtest::Metres at, unsigned tenth, const std::atomic<bool>& done)
    {
        const auto settled = [&] {
            const std::string log = testsupport::ReadFileBytes(console);
            std::size_t loads = 0;
            for (std::size_t found = log.find("CLM: LoadLayer"); found != std::string::npos;
                 found = log.find("CLM: LoadLayer", found + 1))
                ++loads;
            return log.find("KXD4E: pool transfer completed") != std::string::npos &&
                   log.find("BPM: No TECU found") != std::string::npos &&
                   log.find(";IsS=1)") != std::string::npos && loads >= 2;
        };
        if (!testsupport::WaitFor(
                [&] {
                    return done || testsupport::ReadFileBytes(console).find("SystemManager: Boot completed") !=
                                       std::string::npos;
                },
                180s, 5ms) ||
            done)
            return;
        PacedClock clock(pace);
        bool hurried = true;
        const std::uint32_t start = TimerServiceGetTimestamp();
        auto looked = std::chrono::steady_clock::now();
        for (std::uint32_t due = 0; !done; due += 200) {
            line.Send(NmeaFix(fieldtest::At(at), tenth, 0.0, 0.0));
            tenth += 2;
            line.Receive();
            while (!done && TimerServiceGetTimestamp() - start < due + 200) {
                std::this_thread::sleep_for(1ms);
                if (hurried && std::chrono::steady_clock::now() - looked >= 20ms) {
                    looked = std::chrono::steady_clock::now();
                    if (settled()) {
                        clock.SetPace(1);
                        hurried = false;
                        [[maybe_unused]] const ssize_t written =
                            ::write(2, kAtTheWallClocksPace, std::strlen(kAtTheWallClocksPace));
                    }
                }
            }
        }
    }
};

// The field map's drive from the main page (the agreement confirmed on the
// screen), on a farm with a second field beside the one driven.
class LeftMapProgram : public BoundaryPagesProgram {
protected:
    void SetUp() override
    {
        restarted = std::make_unique<StandingRestartedCabshell>(dir, dir.Path() / "root", kPace, receiver,
                                                                fieldtest::Metres{30.0, 30.0});
        BoundaryPagesProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        setup->NewField(farm.farm, "South 40", otherField);
    }
    BDC_ERID otherField;
    // The program's start after the drive, forked while this process has
    // not run its own yet.
    std::unique_ptr<StandingRestartedCabshell> restarted;
};

// Where the map engine keeps a field's stored layers: under the undefined
// farm, as the map support and the coordinator name them.
std::filesystem::path StoredLayersFolder(const BDC_ERID& field)
{
    return FSHostPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "StoredMaps", nullptr) + "\\" +
                      BDC_UUID(BDC_ERID()).ToString(false) + "\\" + BDC_UUID(field).ToString(false));
}

// The pool name the layout manager stores for a pool of the terminal.
std::string PoolNameOnTheTerminal(std::uint16_t poolId)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* pool = vt.GetObjectPool(poolId);
    return pool != nullptr ? vt.GetPoolName(*pool) : std::string();
}

// The working set object of a pool of the terminal.
std::uint16_t WorkingSetObjectOf(std::uint16_t poolId)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* pool = vt.GetObjectPool(poolId);
    return pool != nullptr ? pool->GetWorkingSetObjectId() : 0xFFFF;
}

// A pool's masks that the layout page offers for the left column.
std::vector<std::uint16_t> LeftColumnPanes(std::uint16_t poolId)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    std::vector<std::uint16_t> masks;
    VTObjectPool* pool = vt.GetObjectPool(poolId);
    for (std::uint16_t height : {480, 400})
        if (const auto* ids = pool != nullptr ? pool->GetPanes().GetPaneList(160, height, VT_TYPE_DATA_MASK) : nullptr)
            masks.insert(masks.end(), ids->begin(), ids->end());
    return masks;
}

bool DirectoryHasFiles(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            return true;
    return false;
}

// The screen with the golden image's pixels in place of the left column's
// small map picture (picture 5992 at the column's top). While the display's
// own run page is in front the small map is not redrawn, so beside the run
// page after a start it keeps whatever it drew while another working set's
// home page came first: nothing, the machine before the first fix reached
// the map, or the machine before the stored coverage was loaded.
testsupport::PaletteImage BesideTheSmallMap(const testsupport::PaletteImage& actual, const std::string& name)
{
    constexpr int kPictureWidth = 160, kPictureHeight = 218;
    testsupport::PaletteImage golden;
    testsupport::PaletteImage shown = actual;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + name, golden) ||
        golden.width != shown.width || golden.height != shown.height || shown.width < kPictureWidth ||
        shown.height < kPictureHeight)
        return shown;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            shown.pixels[std::size_t(y) * std::size_t(shown.width) + std::size_t(x)] = golden.At(x, y);
    return shown;
}

// The settings page's display settings, beside the left column.
constexpr onscreen::ScreenRect kSettingsPage{160, 0, 640, 380};

// Whether a part of the screen is as in the golden image.
bool AsInTheGolden(const testsupport::PaletteImage& screen, const std::string& name, const onscreen::ScreenRect& part)
{
    testsupport::PaletteImage golden;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + name, golden) ||
        golden.width != screen.width || golden.height != screen.height || part.right > screen.width ||
        part.bottom > screen.height)
        return false;
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            if (screen.At(x, y) != golden.At(x, y))
                return false;
    return true;
}

}  // namespace

// After a day's setup, the field's drive (its exterior recorded, the
// sprayer's coverage, a pass on a saved line): the key off puts the display
// to sleep, the key on boots it warm and the stop ends it in order, none of
// them waiting out a time-out; the field's boundary and coverage are kept.
TEST_F(MapPageProgram, AfterTheFieldsDriveTheKeyCycleAndTheStopWaitForNoTimeOut)
{
    HurryThroughTheDetection();
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    AtTheWallClocksPace();
    const auto logged = [&](const std::string& text, std::size_t from) {
        return testsupport::WaitFor([&] { return running->Output().find(text, from) != std::string::npos; }, 120s);
    };
    std::size_t seen = running->Output().size();
    EXPECT_EQ(RunShellbridge(dir, "--board ignition off").out, "Board: ignition switched off\n");
    ASSERT_TRUE(logged("SystemState: proceed to sleep", seen)) << running->Output().substr(seen);
    seen = running->Output().size();
    EXPECT_EQ(RunShellbridge(dir, "--board ignition on").status, 0);
    ASSERT_TRUE(logged("SystemManager: Boot completed, Apps Data loaded (warm boot count = 1).\n", seen))
        << running->Output().substr(seen);
    EXPECT_EQ(running->Stop(), 0) << running->Output();
    const std::string log = running->Output();
    running.reset();
    for (const char* waited : {"timeout waiting", "timed out", "still running at exit", "still initialised"})
        EXPECT_EQ(log.find(waited), std::string::npos) << waited << " in\n" << log;

    const std::filesystem::path folder = dir.Path() / "root/NAND Flash/apps/NRV" / ERIDToText(farm.fields[0], false);
    const std::string catalog = testsupport::ReadFileBytes(folder / "ImportExport.SpatialCatalog");
    EXPECT_NE(catalog.find("<Boundary "), std::string::npos) << folder << "\n" << catalog;
    const std::filesystem::path coverage = StoredLayersFolder(farm.fields[0]);
    EXPECT_TRUE(DirectoryHasFiles(coverage)) << coverage;
}

// After the field map's drive the operator clears every coverage map but the
// current field's through the map settings (settings soft key, "Clear
// Coverage Maps", all but the current field, yes): the map support hears the
// clear and the other field's stored layers go; curved tracks chosen, the
// small map's tracking-mode icon shows them. Then, with the left column
// assigned to the display's small map (mask 5991) and the terminal's settings
// on the first custom home page, the program starts again: the run page
// still draws the current field's coverage, and beside the settings page the
// left column shows the small map with the field, the machine and the
// curved-track icon; home again brings the run page back, the small map
// beside it as it was last drawn.
TEST_F(LeftMapProgram, TheLeftColumnShowsTheSmallMapAndAClearKeepsOnlyTheCurrentFieldsCoverage)
{
    namespace pool = kx3::cormira;
    HurryThroughTheDetection();
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    ASSERT_TRUE(InFrontSoon(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    const std::uint16_t displayPoolId = RunPageMessagePool();
    const std::string displayPool = PoolNameOnTheTerminal(displayPoolId);
    ASSERT_FALSE(displayPool.empty());
    // The small map is the display's one candidate for the left column; the
    // page manager's own left-region masks are not offered.
    EXPECT_EQ(LeftColumnPanes(displayPoolId), std::vector<std::uint16_t>{pool::KXLeftMapDataMask.id});
    const std::uint16_t settingsWorkingSet = WorkingSetObjectOf(VT_POOL_USER_SETTINGS);
    ASSERT_NE(settingsWorkingSet, 0xFFFF);

    // A stored layer of the other field's from an earlier day (never read:
    // only the current field's layers are loaded).
    const std::filesystem::path other = StoredLayersFolder(otherField);
    std::filesystem::create_directories(other);
    testsupport::WriteFileBytes(other / "CoverageLayer.dat", std::string(64, '\x5A'));

    const std::string mapKey = "--board touch 760 200", popupYes = TouchAt(82, 432);
    ExpectEachStepBringsItsMask(
        dir, {
                 {"guidance settings", MainPageGuidanceSettingsButton(), pool::KXGuidanceSettings},
                 {"map soft key", mapKey, pool::KXMapSettings},
                 {"clear coverage maps", TouchAt(240, 120), pool::ClearCoveragePopup},
                 {"all but the current field's", TouchAt(240, 268), pool::GenericPopupMask, 3387},
             });
    // Enter after the touch that opened the question clears nothing: the
    // question stays, or No closes it and it is asked again; then Yes.
    ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board key enter").status, 0);
    EXPECT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    EXPECT_TRUE(WaitForQueuesToEmpty({"UIKX3Task", "GdMapSupportQ"}, 30s));
    EXPECT_EQ(testsupport::HistoryText(GuidanceMappingPeriodicLog()).find("ProcessMessage: MT_MAPPING_CLEAR_DATA"),
              std::string::npos);
    if (!InFront(pool::GenericPopupMask)) {
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXMapSettings); }, 30s));
        ExpectEachStepBringsItsMask(
            dir, {
                     {"clear coverage maps", TouchAt(240, 120), pool::ClearCoveragePopup},
                     {"all but the current field's", TouchAt(240, 268), pool::GenericPopupMask, 3387},
                 });
    }
    ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, popupYes).status, 0);
    EXPECT_TRUE(WaitUntilLogged(
        {"GdMapSupportQ"},
        [] {
            return testsupport::HistoryText(GuidanceMappingPeriodicLog()).find("ProcessMessage: MT_MAPPING_CLEAR_DATA") !=
                   std::string::npos;
        },
        60s))
        << testsupport::HistoryText(GuidanceMappingPeriodicLog());
    EXPECT_TRUE(testsupport::WaitFor([&] { return !std::filesystem::exists(other); }, 60s)) << other;

    // Curved tracks chosen as the guidance pages choose them: the small map's
    // tracking-mode icon shows them, and the choice is kept for the next start.
    constexpr std::uint16_t kLeftTrackingModeIcon = 6145, kCurvedTrackIcon = 6001;
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 3.0, -1, 0));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return PointerValue(displayPoolId, kLeftTrackingModeIcon) == kCurvedTrackIcon; }, 30s))
        << PointerValue(displayPoolId, kLeftTrackingModeIcon);

    // The stop stores the current field's coverage.
    ASSERT_EQ(running->Stop(), 0) << running->Output();
    running.reset();
    const std::filesystem::path current = StoredLayersFolder(farm.fields[0]);
    EXPECT_TRUE(DirectoryHasFiles(current)) << current;

    const std::filesystem::path layout = dir.Path() / "root/NAND Flash/sys/DATA/LayoutManager/LayoutManager.sdm";
    std::filesystem::create_directories(layout.parent_path());
    testsupport::WriteFileBytes(layout, "[LeftPage00]\nPane00Pool = \"" + displayPool +
                                            "\"\nPane00Mask = 5991\n[CustomPage00]\nPane00Pool = \"" +
                                            std::to_string(VT_POOL_USER_SETTINGS) + "\"\nPane00Mask = " +
                                            std::to_string(settingsWorkingSet) + "\nIsIncluded = 1\n");

    // The machine stands where the drive left it.
    ASSERT_TRUE(restarted->Start(drivenTenths));
    StandingRestartedCabshell& cabshell = *restarted;
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed", 180s)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    const auto standingSnapshotMatches = [&](const std::vector<std::string>& goldens) {
        testsupport::PaletteImage screen;
        const bool matched = testsupport::WaitFor(
            [&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, MatchedGolden(screen, goldens)); },
            120s);
        if (!matched)
            ExpectScreenMatchesGolden(screen, MatchedGolden(screen, goldens));
        return matched;
    };
    // The run page draws the current field's coverage; the small map beside
    // it shows what the start's timing left there, and is looked at beside
    // the settings page below, where it is redrawn.
    const std::string runPage = "left_map_run_page_after_the_clear.png",
                      besideTheSettingsPage = "left_map_beside_the_settings_page.png";
    testsupport::PaletteImage runPageScreen;
    ASSERT_TRUE(cabshell.WaitFor(StandingRestartedCabshell::kAtTheWallClocksPace, 120s)) << cabshell.Log();
    // The terminal shows the first home page with content when the start
    // ends, and after the application data notice the pool it belongs to:
    // when the display's pool was accepted only after those (at
    // ThreadSanitizer's pace), the settings page came first and keeps the
    // screen; home brings the run page, as the operator would, once the
    // terminal is seen to show the settings page.
    const bool runPageMatched = testsupport::WaitFor(
        [&] {
            if (!SnapshotScreen(dir, &runPageScreen))
                return false;
            if (MatchesGolden(BesideTheSmallMap(runPageScreen, runPage), runPage))
                return true;
            if (AsInTheGolden(runPageScreen, besideTheSettingsPage, kSettingsPage) &&
                RunShellbridge(dir, "--board key home").status == 0)
                testsupport::WaitFor(
                    [&] {
                        return SnapshotScreen(dir, &runPageScreen) &&
                               !AsInTheGolden(runPageScreen, besideTheSettingsPage, kSettingsPage);
                    },
                    60s);
            return false;
        },
        120s);
    if (!runPageMatched)
        ExpectScreenMatchesGolden(BesideTheSmallMap(runPageScreen, runPage), runPage);
    EXPECT_TRUE(runPageMatched) << cabshell.Log();
    EXPECT_FALSE(std::filesystem::exists(other));
    // Home: the settings pool's main page, the small map beside it.
    ASSERT_EQ(RunShellbridge(dir, "--board key home").status, 0);
    EXPECT_TRUE(standingSnapshotMatches({besideTheSettingsPage})) << cabshell.Log();
    // Home again: the run page, and beside it the small map as it was last
    // drawn beside the settings page.
    ASSERT_EQ(RunShellbridge(dir, "--board key home").status, 0);
    EXPECT_TRUE(standingSnapshotMatches({"left_map_run_page_beside_the_drawn_small_map.png"})) << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The run page in front with the keys, as the terminal's status names them.
bool TheRunPageShowsKeys(std::uint16_t keys)
{
    return testsupport::WaitFor(
        [keys] { return InFront(kx3::cormira::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == keys; }, 30s);
}

}  // namespace

// The run page's guidance keys on the display's own terminal, with a
// receiver's capture played through a pseudo-terminal on the first serial
// port. With no tracking mode chosen yet, shift left explains that the track
// cannot be shifted. In straight mode, with a line added through the business
// logic, the operator sets A where the machine stands and B where it stands
// some 15 m on: the soft keys follow each step of the line (its A key, then
// its B keys until the line is saved, then the base keys again), as the
// terminal's status reports them, and the line is in the catalogue.
TEST(CabshellProgram, TheRunPagesSoftKeysDefineAStraightLineWhereTheReceiverDrives)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    std::vector<std::string> epochs;
    std::vector<std::pair<double, double>> decoded;
    ASSERT_NO_FATAL_FAILURE(ReadTheCapture("garmin15x.log", epochs, decoded));
    ASSERT_GE(epochs.size(), 5u);
    testsupport::TempDir dir("runkeys");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    std::string catalog;
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(dir));
        ASSERT_TRUE(TheRunPageShowsKeys(pool::RunPageSoftKeys)) << testsupport::HistoryText(DisplayServicesHistory());
        VT& vt = TheVT();
        vt.MessageLock().Take();
        const std::uint16_t displayPool = vt.GetActivePoolId();
        vt.MessageLock().Give();

        // Shift left while no tracking mode is chosen; its Ok closes it.
        ASSERT_EQ(RunShellbridge(dir, kFirstSoftKey).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::GenericPopupMask); }, 30s))
            << testsupport::HistoryText(DisplayServicesHistory());
        ExpectSnapshotMatchesGolden(dir, "ui_shift_disabled_for_mode.png");
        ASSERT_EQ(RunShellbridge(dir, TouchAt(82, 432)).status, 0);
        ASSERT_TRUE(TheRunPageShowsKeys(pool::RunPageSoftKeys)) << testsupport::HistoryText(DisplayServicesHistory());

        // What the track selection page sends: straight tracking, a new line.
        const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
        ASSERT_NE(logic, 0u);
        ASSERT_TRUE(
            GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
        ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK,
                                                                  0, BDC_ERID(), "North", -1, 0));

        // The capture round after round until the line's keys are in front
        // and the message area says the line is being recorded: the position
        // is good for guidance (the port opens some time after the boot).
        PacedReceiver paced(receiver);
        const auto drive = [&](std::size_t from, std::size_t to, const std::function<bool()>& until, int rounds) {
            return DriveUntil(paced, epochs, decoded, from, to, until, rounds);
        };
        const std::size_t last = epochs.size() - 1;
        EXPECT_TRUE(drive(0, last, [&] {
            return SoftKeyMaskInTheStatus() == pool::StraightLineAddedSoftKeys &&
                   RunPageMessage(displayPool) == pool::RunPageMessage2226;
        }, 40)) << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);

        // A where the first fix is, the receiver standing there until the
        // keys of B and the message that A is set are in front.
        ASSERT_TRUE(paced.Send(epochs[0], decoded[0].first, decoded[0].second, 5s));
        ASSERT_EQ(RunShellbridge(dir, kFirstSoftKey).status, 0);
        EXPECT_TRUE(drive(0, 0, [&] {
            return SoftKeyMaskInTheStatus() == pool::StraightASetSoftKeys &&
                   RunPageMessage(displayPool) == pool::RunPageMessage2275;
        }, 100)) << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);
        EXPECT_TRUE(InFront(pool::PerspectiveHomePage)) << vt.GetActiveMaskId();

        // On to the last fix, and B there: the B keys stay until the line is
        // saved, then the base keys come back and the message is gone.
        for (std::size_t i = 1; i <= last; ++i)
            paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s);
        ASSERT_EQ(SoftKeyMaskInTheStatus(), pool::StraightASetSoftKeys.id);
        ASSERT_EQ(RunShellbridge(dir, kFirstSoftKey).status, 0);
        EXPECT_TRUE(drive(last, last, [&] { return SoftKeyMaskInTheStatus() == pool::RunPageSoftKeys; }, 100))
            << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);
        // The shift key took B's place: Enter presses nothing, the keys and
        // the line stay.
        ASSERT_NO_FATAL_FAILURE(ExpectEnterChangesNothing(dir, pool::PerspectiveHomePage));
        EXPECT_EQ(SoftKeyMaskInTheStatus(), pool::RunPageSoftKeys.id);
        // The line's messages are gone; the base state says "Reverse" only
        // when the course between the capture's rounds made the receiver's
        // course-based direction assume it.
        EXPECT_TRUE(RunPageMessage(displayPool) == 0xFFFF ||
                    RunPageMessage(displayPool) == pool::TransmissionReverse.id)
            << RunPageMessage(displayPool);
        EXPECT_TRUE(InFront(pool::PerspectiveHomePage)) << vt.GetActiveMaskId();
        paced.Unsubscribe();
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }
    // The line, saved in the catalogue file of the field in use (in its
    // folder beside the global one), not in the global one.
    const std::filesystem::path apps = dir.Path() / "root/NAND Flash/apps/NRV";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(apps))
        if (entry.path().filename() == "ImportExport.SpatialCatalog" && entry.path().parent_path() != apps)
            catalog += testsupport::ReadFileBytes(entry.path());
    EXPECT_NE(catalog.find("<ABLine "), std::string::npos) << catalog;
    EXPECT_NE(catalog.find(" name=\"North\""), std::string::npos) << catalog;
    EXPECT_EQ(testsupport::ReadFileBytes(apps / "Global.SpatialCatalog").find(" name=\"North\""), std::string::npos);
}

// The run page's way back to the main page and on to the guidance line,
// on the display's own terminal with a complete setup: the base state's
// shortcut key brings the shortcuts, whose Home shows the main page; the
// main page's run button brings the run page back with its base keys, and
// the shortcuts' line key opens the guidance line's quick change on the
// track step. Each soft key mask is read back from the terminal's status.
TEST(CabshellProgram, TheRunPagesShortcutsLeadToTheMainPageAndBackAndToTheGuidanceLine)
{
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("runshortcuts");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(dir));
    const auto touch = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0);
    };
    ASSERT_TRUE(TheRunPageShowsKeys(pool::RunPageSoftKeys)) << testsupport::HistoryText(DisplayServicesHistory());
    // No soft key has the focus as the run page opens: a stray Enter moves
    // no line.
    {
        VT& vt = TheVT();
        vt.MessageLock().Take();
        const VTPoolObjRef focus = vt.GetFocusObject();
        const VTObjectPool* display = vt.GetObjectPool(focus.GetPoolId());
        const VTObject* focused = display != nullptr ? display->FindObject(focus.GetObjectId()) : nullptr;
        const bool onAKey = focused != nullptr && focused->GetType() == VT_TYPE_KEY;
        vt.MessageLock().Give();
        EXPECT_FALSE(onAKey) << focus.GetObjectId();
    }

    // The shortcut key is the base keys' last, at the foot of the left column;
    // Home is the shortcuts' first, the line key their second.
    const std::string shortcutKey = "--board touch 680 360";
    const std::string homeKey = kFirstSoftKey;
    const std::string lineKey = "--board touch 760 120";
    ASSERT_NO_FATAL_FAILURE(touch(shortcutKey));
    ASSERT_TRUE(TheRunPageShowsKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(homeKey));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCormiraMain); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());

    ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    ASSERT_TRUE(TheRunPageShowsKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(shortcutKey));
    ASSERT_TRUE(TheRunPageShowsKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(lineKey));
    EXPECT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXGuidanceTrackSelection); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The pixels of the run page's map picture in the coverage's colour, the
// record button's icon aside (it may take that colour as it blinks).
std::size_t CoveragePixels(const testsupport::PaletteImage& screen)
{
    constexpr std::uint8_t kCoverageColour = 104;
    std::size_t pixels = 0;
    for (int y = 120; y < 480; ++y)
        for (int x = 164; x < 636; ++x)
            if (screen.At(x, y) == kCoverageColour && !InTheRecordIcon(x, y))
                ++pixels;
    return pixels;
}

}  // namespace

// The field quick change on the root of the field map's drive, reached
// from the run page as the operator reaches it: the run page shows the
// drive's coverage and keeps the recording keys; their map key, the map
// keys' shortcut key and the shortcuts' Home show the main page, whose field
// quick change shows the field's recorded boundary and its area on the field
// step's map.
TEST_F(MapRunPageProgram, AfterADriveTheRunPagesShortcutsLeadToTheFieldQuickChangeWhichShowsTheFieldsBoundary)
{
    HurryThroughTheDetection();
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kFieldList = 2811;
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    const auto touch = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
    };
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (InFront(pool::KXCormiraMain)) {
        ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    }
    const auto keys = [](std::uint16_t mask) {
        return testsupport::WaitFor(
            [mask] { return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == mask; }, 60s);
    };
    // The recording keys stay after the drive's boundary: its map key, the
    // map keys' shortcut key (their sixth, at the head of the left column).
    ASSERT_TRUE(keys(pool::BoundaryRecordingSoftKeys)) << SoftKeyMaskInTheStatus();
    // The drive's coverage on the run page's map, once it is drawn.
    testsupport::PaletteImage withCoverage;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return SnapshotScreen(dir, &withCoverage) && CoveragePixels(withCoverage) > 1000; }, 120s))
        << CoveragePixels(withCoverage);

    ASSERT_NO_FATAL_FAILURE(touch("--board touch 760 280"));
    ASSERT_TRUE(keys(pool::MapSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch("--board touch 680 40"));
    ASSERT_TRUE(keys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));  // Home
    ASSERT_TRUE(inFront(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    // The field step says the field cannot be changed while the drive's
    // coverage still records: the sprayer's sections go off some moments
    // after the machine stopped, later on a busy machine. The operator opens
    // the step once they are off.
    ASSERT_TRUE(testsupport::WaitFor([] {
        KXMainCoordinator* main = KXMainCoordinator::Instance();
        return main != nullptr && !main->GetGeneralCoordinator().IsApplicationEnabled();
    }, 60s));
    ASSERT_NO_FATAL_FAILURE(touch(MainPageButton(1, 1)));
    ASSERT_TRUE(inFront(pool::KXField.id)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kFieldList) == "North 40"; }, 30s))
        << FrontListChoice(kFieldList);
    // The focus where the terminal left it: on the check box, or on the
    // boundary button under the main page button's touch when the field
    // step was drawn before the touch ended.
    HurryWhileTheReceiverIsSilent();
    ExpectSnapshotMatchesGolden(
        dir, std::vector<std::string>{"ui_field_page_after_drive.png", "ui_field_page_after_drive_boundary_focused.png"});
}

namespace {

// The drop-down row an input list of the front pool shows an item in: its
// place among the items the terminal shows; -1 when none reads so.
int FrontListRow(std::uint16_t list, const std::string& text)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTInputList* field = FrontList(vt, list);
    if (field == nullptr)
        return -1;
    int row = 0;
    for (std::size_t i = 0; i < field->GetItems().size(); ++i) {
        const VTObject* item = field->GetItemObject(static_cast<std::uint32_t>(i));
        if (item == nullptr)
            continue;
        if (ListItemText(item) == text)
            return row;
        ++row;
    }
    return -1;
}

}  // namespace

// The stored coverage of a field asked about when the operator comes back
// to it: after the drive a new field is typed in the field quick change and
// the quick change is finished without guidance, which leaves the drive's
// coverage stored with its field; a second quick change back to the driven
// field asks whether to keep it, and "No" clears it: the run page then
// shows no coverage.
TEST_F(MapRunPageProgram, ComingBackToTheDrivenFieldAndNotKeepingItsCoverageLeavesTheRunPageWithout)
{
    HurryThroughTheDetection();
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kFieldList = 2811, kPopupCancel = 4022, kNoButton = 4045;
    constexpr const char* kNext = "--board touch 760 200";
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    VT& vt = TheVT();
    const auto history = [] { return testsupport::HistoryText(DisplayServicesHistory()); };
    const auto touch = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
    };
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    const auto coverage = [&] {
        testsupport::PaletteImage screen;
        return SnapshotScreen(dir, &screen) ? CoveragePixels(screen) : std::size_t(-1);
    };
    // From the run page, whichever keys it shows, home and into the field
    // quick change: the base keys' shortcut key, else the map key first.
    const auto toTheFieldStep = [&](const std::string& field) {
        ASSERT_TRUE(inFront(pool::PerspectiveHomePage)) << history();
        if (SoftKeyMaskInTheStatus() != pool::RunPageSoftKeys) {
            ASSERT_NO_FATAL_FAILURE(touch("--board touch 760 280"));
            ASSERT_TRUE(testsupport::WaitFor([] { return SoftKeyMaskInTheStatus() == pool::MapSoftKeys; }, 60s))
                << SoftKeyMaskInTheStatus();
            ASSERT_NO_FATAL_FAILURE(touch("--board touch 680 40"));
        } else {
            ASSERT_NO_FATAL_FAILURE(touch("--board touch 680 360"));
        }
        ASSERT_TRUE(testsupport::WaitFor([] { return SoftKeyMaskInTheStatus() == pool::ShortcutModeSoftKeys; }, 60s))
            << SoftKeyMaskInTheStatus();
        ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));
        ASSERT_TRUE(inFront(pool::KXCormiraMain)) << history();
        ASSERT_NO_FATAL_FAILURE(touch(MainPageButton(1, 1)));
        ASSERT_TRUE(inFront(pool::KXField.id)) << history();
        ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kFieldList) == field; }, 30s))
            << FrontListChoice(kFieldList);
    };
    // A row of a list opened at (x, y); touched again when the busy
    // terminal took the touch before the list could open.
    const auto pickRow = [&](int x, int y, int row) {
        for (int attempt = 0; attempt < 6 && !DropDownRowsShown(); ++attempt) {
            ASSERT_NO_FATAL_FAILURE(touch(TouchAt(x, y + 18)));
            testsupport::WaitFor(DropDownRowsShown, 10s);
        }
        ASSERT_TRUE(DropDownRowsShown());
        ASSERT_EQ(RunShellbridge(dir, TouchAt(x, y + 36 + 36 * row + 18)).status, 0);
    };
    // The field list takes touches only some seconds after the machine's
    // last fix, on the program's own timers: waited for with the clock
    // hurried, the receiver being silent, and touched on the wall clock.
    const auto fieldListTakesTouches = [&] {
        HurryWhileTheReceiverIsSilent();
        const bool selectable = testsupport::WaitFor([&] {
            VTHold messages(vt.MessageLock());
            const VTInputList* list = FrontList(vt, kFieldList);
            return list != nullptr && list->IsSelectable();
        }, 60s);
        AtTheWallClocksPace();
        ASSERT_TRUE(selectable) << history();
    };
    // Next until the page is in front: the guidance step takes it once the
    // business logic has answered the mode.
    const auto next = [&](std::uint16_t to) {
        for (int attempt = 0; attempt < 6 && !InFront(to); ++attempt) {
            ASSERT_NO_FATAL_FAILURE(touch(kNext));
            testsupport::WaitFor([&] { return InFront(to); }, 10s);
        }
        ASSERT_TRUE(InFront(to)) << history();
    };
    // The machine standing at the end of the drive, a fix at a time until
    // the points made there reached the map support: its coverage follows
    // the field in use.
    unsigned tenth = drivenTenths;
    const auto stand = [&] {
        FieldDrive drive(receiver, "GdMapSupportQ", true, 2, tenth);
        for (int fix = 0; fix < 3; ++fix)
            ASSERT_TRUE(drive.At({30.0, 30.0}, 0.0, 0.0));
        tenth = drive.NextTenth();
        drive.Unsubscribe();
    };
    // The guidance step without guidance (the mode list's first row), which
    // lets the quick change end on the run page, and the machine there.
    const auto withoutGuidanceToTheRunPage = [&] {
        ASSERT_NO_FATAL_FAILURE(next(pool::KXGuidanceTrackSelection.id));
        ASSERT_NO_FATAL_FAILURE(pickRow(122, 96, 0));
        ASSERT_NO_FATAL_FAILURE(next(pool::PerspectiveHomePage.id));
        ASSERT_NO_FATAL_FAILURE(stand());
    };

    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 60s))
        << history();
    if (InFront(pool::KXCormiraMain)) {
        ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    }
    ASSERT_TRUE(inFront(pool::PerspectiveHomePage)) << history();
    ASSERT_TRUE(testsupport::WaitFor([&] { return coverage() > 1000; }, 120s)) << coverage();

    // A new field typed into the list's new entry (its second row).
    ASSERT_NO_FATAL_FAILURE(toTheFieldStep("North 40"));
    ASSERT_NO_FATAL_FAILURE(fieldListTakesTouches());
    ASSERT_NO_FATAL_FAILURE(pickRow(208, 224, 1));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s)) << history();
    for (char c : std::string("south"))
        ASSERT_EQ(RunShellbridge(dir, KeyboardKey(c)).status, 0);
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kFieldList) == "south"; }, 30s))
        << FrontListChoice(kFieldList);
    ASSERT_NO_FATAL_FAILURE(withoutGuidanceToTheRunPage());

    // Back to the driven field: its stored coverage is asked about; "No"
    // (the popup's second button) does not keep it.
    ASSERT_NO_FATAL_FAILURE(toTheFieldStep("south"));
    const int driven = FrontListRow(kFieldList, "North 40");
    ASSERT_GE(driven, 0);
    ASSERT_NO_FATAL_FAILURE(fieldListTakesTouches());
    ASSERT_NO_FATAL_FAILURE(pickRow(208, 224, driven));
    // The coverage files stored, for a popup that does not come.
    const auto stored = [&] {
        std::string files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
            if (entry.path().string().find("StoredMaps") != std::string::npos)
                files += entry.path().string() + "\n";
        return files;
    };
    ASSERT_TRUE(testsupport::WaitFor([] { return PopupTitleShown() == 3374; }, 60s))
        << FrontListChoice(kFieldList) << "\n" << stored() << history();
    ASSERT_EQ(FrontPointer(kPopupCancel), kNoButton);
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(170 + 70, 400 + 32)));
    ASSERT_TRUE(inFront(pool::KXField.id)) << history();
    EXPECT_EQ(FrontListChoice(kFieldList), "North 40");
    ASSERT_NO_FATAL_FAILURE(withoutGuidanceToTheRunPage());
    // The driven field's map drawn again, without its coverage.
    std::size_t left = 0;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (left = coverage()) == 0; }, 60s)) << left;
}
