#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "CormiraKX3UIApp/Controls/KXGuidanceMessageControl.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "TestSupport/RecordingMapEngine.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UISupport/UINumericField.hpp"
#include "UIAppFixture.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTPointer.hpp"

using namespace uiapp_test;

namespace {

namespace pool = kx3::cormira;
constexpr std::uint16_t kNothing = 0xFFFF;
// The four normal run pages, then their full twins in the same order.
constexpr std::array<std::uint16_t, 8> kRunPages = {4103, 2077, 1338, 4240, 4123, 4231, 4234, 4237};
const std::array<const char*, 8> kRunPageNames = {
    "FixedHomePage",     "MovingHomePage",     "PerspectiveHomePage",     "TurningViewPage",
    "FixedHomePageFull", "MovingHomePageFull", "PerspectiveHomePageFull", "TurningViewPageFull"};
const std::array<KXMappingCoordinator::Page, 8> kRunPageMembers = {
    KXMappingCoordinator::kFixedPage,           KXMappingCoordinator::kMovingPage,
    KXMappingCoordinator::kPerspectivePage,     KXMappingCoordinator::kTurningPage,
    KXMappingCoordinator::kFixedPageFull,       KXMappingCoordinator::kMovingPageFull,
    KXMappingCoordinator::kPerspectivePageFull, KXMappingCoordinator::kTurningPageFull};
// The masks of the map's soft-key modes 1 to 3, by run page.
const std::map<std::int32_t, std::array<std::uint16_t, 8>> kModeMasks = {
    {1, {5662, 5693, 5693, 6205, 5662, 5693, 5693, 6205}},
    {2, {5708, 5708, 5708, 5708, 5708, 5708, 5708, 5708}},
    {3, {7685, 7685, 7685, 7685, 7685, 7685, 7685, 7685}}};

// The pool the build made, as the terminal parses it.
const std::filesystem::path kPoolFile = std::filesystem::path(NRV_BINARY_DIR) / "content" / "NAND Flash" / "sys" /
                                        "V_VERSION" / "KX3Applications" / "CormiraKX3.iop";

// The tracking mode the business logic reports while a state is requested:
// each state belongs to the keys of one mode's track.
std::int32_t TrackingModeOf(std::int32_t state)
{
    if (state >= 7 && state <= 10)
        return 4;
    if (state >= 11 && state <= 14)
        return 3;
    if (state >= 15 && state <= 17)
        return 5;
    return 2;
}

class RunPageKeys : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        const std::string bytes = testsupport::ReadFileBytes(kPoolFile);
        ASSERT_FALSE(bytes.empty()) << kPoolFile;
        ASSERT_EQ(pool.ParseObjects(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size())),
                  0u);
        for (const char* name : {"GdBusinessLogicQ", "FdBSCQ", "AcGpsDecodeQ", "AcBoundRecordQ"})
            outside.push_back(NamedQueue(name));
        // The map keys answer through the engine that draws the run pages' map.
        MEPSender::Initialize();
        engine = std::make_unique<testsupport::RecordingMapEngine>();
        Create();
        Main().GetGeneralCoordinator().GetAppsSettings().SetAgreementAccepted(true);
        Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        Offer(GuidanceUpdate(1, 2));
    }

    KXPageStateController& States() { return Main().GetPageStateController(); }
    KXMappingCoordinator& Mapping() { return Main().GetMappingCoordinator(); }

    // The run page in front in the state and the soft-key mode, with the
    // tracking mode its keys belong to; what the terminal and the other
    // tasks were sent until then is forgotten.
    void TearDown() override
    {
        UIApp::TearDown();
        engine.reset();
        // The proxy keeps its layers by name: the next test makes them anew.
        MappingEngineProxyAPI::DestroyInstance();
        MEPSender::Shutdown();
    }

    // The run page of this coordinator (a name finds the first page that
    // took it in the program's life).
    std::uint16_t RunPage(std::size_t page)
    {
        return Main().GetMappingCoordinator().GetMapPage(kRunPageMembers[page]).GetPageHandle();
    }

    void Enter(std::int32_t state, std::int32_t mode, std::size_t page = 2)
    {
        MaskManagerCloseAllPopupsAndWarnings();
        MaskManagerEndWizard();
        Offer(GuidanceUpdate(1, std::uint32_t(TrackingModeOf(state))));
        Main().GetGuidanceCoordinator().SetCurveRecordingActive(state != 0 && state < 18);
        for (std::int32_t level = 0; level < KXPageStateController::kLevelCount; ++level)
            States().ClearLevel(level);
        States().SetState(state);
        MaskManagerShowPageById(RunPage(page));
        States().SetMode(mode);
        Main().GetRunPageController().UpdateShortcutDispositions();
        Pump();
        // Kept: the terminal is sent a shortcut's look only when it changes.
        Keep(terminal.Sent());
        for (std::uint32_t queue : outside)
            Drain(queue);
        engine->Take();
    }

    // The soft key mask the terminal was last told for each run page.
    std::map<std::uint16_t, std::uint16_t> SoftKeyMasks(const std::vector<Bytes>& commands) const
    {
        std::map<std::uint16_t, std::uint16_t> masks;
        for (const Bytes& c : commands)
            if (c.size() >= 6 && c[0] == 0xAE && c[1] == 1)
                masks[std::uint16_t(c[2] | c[3] << 8)] = std::uint16_t(c[4] | c[5] << 8);
        return masks;
    }

    // The object a pointer shows: the last value the terminal was sent for
    // it, else the pool's own.
    std::uint16_t PointedAt(std::uint16_t pointer) const
    {
        for (auto c = sent.rbegin(); c != sent.rend(); ++c)
            if (c->size() >= 6 && (*c)[0] == 0xA8 && Addresses(*c, pointer))
                return std::uint16_t((*c)[4] | (*c)[5] << 8);
        const auto* object = dynamic_cast<const VTPointer*>(pool.FindObject(pointer));
        return object != nullptr ? object->GetValue() : kNothing;
    }

    // The keys a soft key mask shows now (a pointer at nothing shows none),
    // each checked to be a key of the pool.
    std::vector<std::uint16_t> KeysShown(std::uint16_t mask)
    {
        std::vector<std::uint16_t> keys;
        const auto* object = dynamic_cast<const VTParent*>(pool.FindObject(mask));
        EXPECT_NE(object, nullptr) << mask;
        if (object == nullptr)
            return keys;
        EXPECT_EQ(object->GetType(), VT_TYPE_SOFT_KEY_MASK) << mask;
        EXPECT_LE(object->GetChildren().size(), 10u) << mask;
        for (const VTObjectRef& child : object->GetChildren()) {
            const VTObject* shown = pool.FindObject(child.objectId);
            EXPECT_NE(shown, nullptr) << mask << " " << child.objectId;
            if (shown == nullptr)
                continue;
            std::uint16_t key = child.objectId;
            if (shown->GetType() == VT_TYPE_OBJECT_POINTER) {
                key = PointedAt(child.objectId);
                if (key == kNothing)
                    continue;
                shown = pool.FindObject(key);
                EXPECT_NE(shown, nullptr) << mask << " " << child.objectId << " -> " << key;
                if (shown == nullptr)
                    continue;
            }
            EXPECT_EQ(shown->GetType(), VT_TYPE_KEY) << mask << " " << key;
            keys.push_back(key);
        }
        return keys;
    }

    // Pressed and released as the operator does: whether another page or a
    // notice came to the front, the terminal was sent anything (other keys)
    // or another task a request.
    bool Answers(std::uint16_t key)
    {
        const std::size_t before = sent.size();
        const std::uint16_t shown = Visible();
        const std::string views = Views();
        for (std::uint8_t code : {1, 0})
            Route({0x01, code, std::uint8_t(key), std::uint8_t(key >> 8), 0xFF, 0xFF, 0x01, 0xFF});
        Keep(terminal.Sent());
        bool answered = sent.size() > before || Visible() != shown || Views() != views;
        for (std::uint32_t queue : outside)
            answered = !Drain(queue).empty() || answered;
        if (answered)
            return true;
        // The map's keys are answered by the engine that draws the map, on
        // its own thread.
        return testsupport::WaitFor([this] { return !engine->Take().empty(); }, std::chrono::seconds(5));
    }

    // The direction keys' labels are greyed over: their mark was shown last.
    bool Greyed(std::uint16_t key) const
    {
        const std::map<std::uint16_t, std::uint16_t> marks = {{4412, pool::VehicleForwardKeyUnusable.id},
                                                              {4413, pool::VehicleReverseKeyUnusable.id}};
        const auto mark = marks.find(key);
        if (mark == marks.end())
            return false;
        for (auto c = sent.rbegin(); c != sent.rend(); ++c)
            if (c->size() >= 4 && (*c)[0] == 0xA0 && Addresses(*c, mark->second))
                return (*c)[3] == 1;
        for (auto c = created.rbegin(); c != created.rend(); ++c)
            if (c->size() >= 4 && (*c)[0] == 0xA0 && Addresses(*c, mark->second))
                return (*c)[3] == 1;
        return false;
    }

    // How the four map views are zoomed and panned, which the map's keys
    // change at once and the map's redraw shows.
    std::string Views()
    {
        std::string bytes;
        for (std::size_t i = 0; i < 4; ++i) {
            const MapViewState& view =
                Main().GetMappingCoordinator().GetViewSettings(KXMappingCoordinator::Settings(i));
            bytes.append(reinterpret_cast<const char*>(&view), sizeof view);
        }
        return bytes;
    }

    // Each key shown in the state and mode answers, and the run page takes
    // the state's keys again afterwards.
    void ExpectEveryKeyAnswers(std::int32_t state, std::int32_t mode, const std::array<std::uint16_t, 8>& masks)
    {
        for (std::size_t page = 0; page < kRunPages.size(); ++page) {
            Enter(state, mode, page);
            for (std::uint16_t key : KeysShown(masks[page])) {
                SCOPED_TRACE(::testing::Message() << kRunPageNames[page] << " mask " << masks[page] << " key " << key);
                Enter(state, mode, page);
                // A key greyed over does nothing, as it says.
                EXPECT_EQ(Answers(key), !Greyed(key));
                Enter(state, mode, page);
                EXPECT_EQ(Visible(), RunPage(page));
                const std::size_t from = sent.size();
                States().ApplySoftKeyMasks();
                Keep(terminal.Sent());
                const std::map<std::uint16_t, std::uint16_t> shown =
                    SoftKeyMasks(std::vector<Bytes>(sent.begin() + std::ptrdiff_t(from), sent.end()));
                for (std::size_t i = 0; i < kRunPages.size(); ++i)
                    EXPECT_EQ(shown.count(kRunPages[i]) != 0 ? shown.at(kRunPages[i]) : 0, masks[i]) << kRunPages[i];
            }
        }
    }

    VTObjectPool pool{3};
    std::vector<std::uint32_t> outside;
    std::unique_ptr<testsupport::RecordingMapEngine> engine;
};

// Every page state gives the eight run pages (both layouts) a soft key mask of the pool,
// and every key shown on it (the shortcuts as the run-page controller points
// them) does something the operator sees or sends its request; so do the
// keys of the map's soft-key modes. The shortcuts lead back to the main page
// and to the guidance line's quick change.
//
// One coordinator for all: the terminal's last values, which the user
// interface sends only when they change, are kept for the program's life.
TEST_F(RunPageKeys, EveryStatesAndModesKeysAreInThePoolAndEachAnswers)
{
    for (std::int32_t state = 0; state < KXPageStateController::kStateCount; ++state) {
        SCOPED_TRACE(::testing::Message() << "state " << state);
        std::array<std::uint16_t, 8> masks;
        masks.fill(KXPageStateController::PageStateInfoArray[std::size_t(state)].SoftKeyMask);
        ExpectEveryKeyAnswers(state, 0, masks);
    }
    for (const auto& [mode, masks] : kModeMasks) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        ExpectEveryKeyAnswers(0, mode, masks);
    }

    Enter(0, 0);
    ASSERT_EQ(PointedAt(4200), 7693);
    EXPECT_TRUE(Answers(7693));
    EXPECT_EQ(States().GetMode(), 3);
    const std::vector<std::uint16_t> shortcuts = KeysShown(7685);
    for (std::uint16_t key : {2015, 6464, 5675})
        EXPECT_NE(std::find(shortcuts.begin(), shortcuts.end(), key), shortcuts.end()) << key;
    // Leaving by either, the run page comes back with its state's keys.
    EXPECT_TRUE(Answers(2015));
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    EXPECT_EQ(States().GetMode(), 0);
    Enter(0, 3);
    EXPECT_TRUE(Answers(6464));
    EXPECT_EQ(Visible(), Page("QuickChangeGuidancePopup"));
    EXPECT_EQ(States().GetMode(), 0);
}

// The full layout is left as it was entered, by the keys the terminal draws
// on it: the map's keys lead to it and back to the normal page, and the
// shortcuts' home key leads to the main page from it.
TEST_F(RunPageKeys, TheFullLayoutDrawsTheKeysThatActAndLeadsBack)
{
    const auto lastMaskOf = [this](std::uint16_t dataMask) {
        const std::map<std::uint16_t, std::uint16_t> masks = SoftKeyMasks(sent);
        return masks.count(dataMask) != 0 ? masks.at(dataMask) : kNothing;
    };
    Enter(0, 0, 0);
    ASSERT_EQ(Visible(), RunPage(0));
    EXPECT_TRUE(Answers(5705));
    EXPECT_EQ(lastMaskOf(4123), 5662);
    EXPECT_TRUE(Answers(5663));
    EXPECT_EQ(Visible(), Page("FixedHomePageFull"));
    EXPECT_TRUE(Mapping().IsFullPage());
    EXPECT_EQ(lastMaskOf(4123), 5662);
    EXPECT_TRUE(Answers(5663));
    EXPECT_EQ(Visible(), Page("FixedHomePage"));
    EXPECT_FALSE(Mapping().IsFullPage());

    Enter(0, 0, 4);
    ASSERT_EQ(Visible(), Page("FixedHomePageFull"));
    EXPECT_EQ(lastMaskOf(4123), KXPageStateController::PageStateInfoArray[0].SoftKeyMask);
    ASSERT_EQ(PointedAt(4200), 7693);
    EXPECT_TRUE(Answers(7693));
    EXPECT_EQ(lastMaskOf(4123), 7685);
    EXPECT_TRUE(Answers(2015));
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    EXPECT_EQ(lastMaskOf(4123), KXPageStateController::PageStateInfoArray[0].SoftKeyMask);
}

// The line-definition states prompt for the point still missing: A before
// it is taken, B once A is taken or typed.
TEST_F(RunPageKeys, TheLineDefinitionStatesAskForTheMissingPoint)
{
    struct Case {
        std::int32_t state;
        const char* text;
    };
    for (const Case& c : {Case{1, "Set point A"}, Case{2, "Set point B"}, Case{4, "Set point B"}}) {
        SCOPED_TRACE(c.state);
        const std::uint16_t message = KXPageStateController::PageStateInfoArray[std::size_t(c.state)].MessageObject;
        const auto* variable = dynamic_cast<const VTStringVariable*>(pool.FindObject(message));
        ASSERT_NE(variable, nullptr) << message;
        EXPECT_EQ(variable->GetValue().substr(0, variable->GetValue().find_last_not_of(std::string(" \0", 2)) + 1),
                  c.text);
    }
    // From every state of the line's definition the home key leads to the
    // main page.
    for (std::int32_t state : {1, 2, 4, 5}) {
        SCOPED_TRACE(state);
        Enter(state, 0);
        const std::vector<std::uint16_t> keys =
            KeysShown(KXPageStateController::PageStateInfoArray[std::size_t(state)].SoftKeyMask);
        ASSERT_NE(std::find(keys.begin(), keys.end(), 2015), keys.end());
        EXPECT_TRUE(Answers(2015));
        EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    }
}

// What the guidance message control sends for each track change arrow, turn
// predictor state and indicator lamp, and what it hides at the start, lands
// on objects of the pool of the types the commands change: containers shown
// and hidden, string variables behind the arrow, font attributes for the
// predictor's look.
TEST_F(RunPageKeys, TheGuidanceMessagesCommandsReachObjectsOfThePoolOfTheirTypes)
{
    const auto typeOf = [this](std::uint16_t id) {
        const VTObject* object = pool.FindObject(id);
        return object != nullptr ? int(object->GetType()) : -1;
    };
    const auto id = [](const Bytes& c, std::size_t at) { return std::uint16_t(c[at] | c[at + 1] << 8); };
    std::set<std::uint16_t> hiddenAtStart;
    for (const Bytes& c : created)
        if (c.size() >= 4 && c[0] == 0xA0 && c[3] == 0)
            hiddenAtStart.insert(id(c, 1));
    for (std::uint16_t box : {1473, 1485, 1489, 2401}) {
        EXPECT_TRUE(hiddenAtStart.count(box)) << box;
        EXPECT_EQ(typeOf(box), VT_TYPE_CONTAINER) << box;
    }

    UINumericField::SetGlobalLanguage("en");
    UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
    KXGuidanceMessageControl& messages = Main().GetGuidanceCoordinator().GetMessageControl();
    terminal.Sent();
    for (std::int32_t arrow : {1, 2, 3, 4, 0})
        messages.SetTrackChange(12, arrow);
    for (std::int32_t state : {2, 3, 4, 5, 6, 1})
        messages.ShowTurnPredictor(25000.0, state, true);
    for (std::int32_t lamp : {1, 2, 3, 0})
        messages.SetIndicator(lamp);
    const std::vector<Bytes> commands = terminal.Sent();

    std::set<std::uint16_t> arrows;
    std::set<std::uint16_t> fonts;
    std::set<std::uint16_t> shownOrHidden;
    for (const Bytes& c : commands) {
        SCOPED_TRACE(::testing::PrintToString(c));
        ASSERT_GE(c.size(), 8u);
        const std::uint16_t object = id(c, 1);
        if (object > 30000)
            continue;  // the unit labels' own variables, made at run time
        ASSERT_NE(typeOf(object), -1) << object;
        if (c[0] == 0xA0) {
            EXPECT_EQ(typeOf(object), VT_TYPE_CONTAINER) << object;
            shownOrHidden.insert(object);
        } else if (c[0] == 0xAF && c[3] == 4) {
            EXPECT_EQ(typeOf(id(c, 4)), VT_TYPE_FONT_ATTRIBUTES) << id(c, 4);
            fonts.insert(id(c, 4));
        } else if (c[0] == 0xAF && c[3] == 6 && object == KXGuidanceMessageControl::kTrackChangeArrow) {
            if (id(c, 4) != 0xFFFF) {
                EXPECT_EQ(typeOf(id(c, 4)), VT_TYPE_STRING_VARIABLE) << id(c, 4);
                arrows.insert(id(c, 4));
            }
        }
    }
    EXPECT_EQ(arrows, (std::set<std::uint16_t>{4640, 4643, 4646, 4647}));
    EXPECT_EQ(fonts, (std::set<std::uint16_t>{5735, 5738, 5744}));
    for (std::uint16_t box : {1473, 1461, 1494, 1495, 1496, 1497, 1498, 2587, 2599, 2615, 4218})
        EXPECT_TRUE(shownOrHidden.count(box)) << box;
}

// The steering unit's status for each kind of unit the business logic
// reports, and without one: the panel, its vehicle type box and the pie's
// ring are containers of the pool, shown while a unit is there, and the
// panel's pointer shows the vehicle type input of that kind of unit, which
// the steering pages write; without a unit it shows nothing.
TEST_F(RunPageKeys, TheSteeringStatusCommandsReachObjectsOfThePoolOfTheirTypes)
{
    const auto typeOf = [this](std::uint16_t id) {
        const VTObject* object = pool.FindObject(id);
        return object != nullptr ? int(object->GetType()) : -1;
    };
    ASSERT_EQ(typeOf(5890), VT_TYPE_OBJECT_POINTER);
    struct Case {
        const char* what;
        bool qju;
        bool compQJ;
        std::uint32_t software;
        std::uint16_t vehicleType;
    };
    const Case cases[] = {
        {"retrofit kit", true, false, 1, 2834},
        {"retrofit kit of the first software", true, false, 0, 2834},
        {"retrofit kit of the other software", true, false, 255, 2252},
        {"compatible unit", false, true, 0, 5814},
        {"no unit", false, false, 0, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t from = sent.size();
        SetSteeringUnits(c.qju, c.compQJ, c.software);
        Keep(terminal.Sent());
        std::int32_t value = 0;
        ASSERT_TRUE(Main().GetGuidanceCoordinator().GetHelmsureStatusDisposition().GetValue(value));
        const std::vector<Bytes> commands(sent.begin() + std::ptrdiff_t(from), sent.end());
        std::map<std::uint16_t, bool> shown;
        std::uint16_t pointed = 0;
        for (const Bytes& command : commands) {
            if (command.size() < 8)
                continue;
            const std::uint16_t object = std::uint16_t(command[1] | command[2] << 8);
            if (command[0] == 0xA0 && (object == 4542 || object == 4543 || object == 2833))
                shown[object] = command[3] == 1;
            if (command[0] == 0xA8 && object == 5890)
                pointed = std::uint16_t(command[4] | command[5] << 8);
        }
        EXPECT_EQ(pointed, c.vehicleType) << value;
        if (c.vehicleType != kNothing) {
            EXPECT_EQ(typeOf(c.vehicleType), VT_TYPE_INPUT_NUMBER) << c.vehicleType;
        }
        for (std::uint16_t box : {4542, 4543, 2833}) {
            EXPECT_EQ(typeOf(box), VT_TYPE_CONTAINER) << box;
            ASSERT_TRUE(shown.count(box)) << box;
            EXPECT_EQ(shown[box], c.vehicleType != kNothing) << box;
        }
    }
}

// The toggle's keys while the direction may not be toggled (the vehicle's
// direction unknown to a display without a steering unit): the key shown is
// greyed over and a press asks no task for anything; once the steering unit
// reports a gear the key shown is whole and a press asks for the toggle.
TEST_F(RunPageKeys, AGreyedDirectionKeyDoesNothingAndAWholeOneToggles)
{
    Main().GetGPSDataModel().SetDirectionOfTravel(3);
    Main().GetGPSDataModel().SetSteeringUnitGear(3);
    Enter(0, 3);
    ASSERT_EQ(PointedAt(7687), 4412);
    ASSERT_TRUE(Greyed(4412));
    ASSERT_TRUE(Greyed(4413));
    for (std::uint8_t code : {1, 0})
        Route({0x01, code, 0x3C, 0x11, 0xFF, 0xFF, 0x01, 0xFF});
    for (std::uint32_t queue : outside)
        EXPECT_TRUE(Drain(queue).empty()) << "no toggle asked for";

    Main().GetGPSDataModel().SetSteeringUnitGear(2);
    Enter(0, 3);
    ASSERT_EQ(PointedAt(7687), 4413);
    EXPECT_FALSE(Greyed(4413));
    for (std::uint8_t code : {1, 0})
        Route({0x01, code, 0x3D, 0x11, 0xFF, 0xFF, 0x01, 0xFF});
    // Without a steering unit the GPS decode task takes the direction.
    EXPECT_FALSE(Drain(outside[2]).empty()) << "the toggle asked for";
}

// No steering unit reports a gear and the receiver knows no direction: the
// course-based direction the GPS assumes is in use, and the operator can
// always correct it, a reverse restored from the context included.
TEST_F(RunPageKeys, TheAssumedDirectionCanAlwaysBeCorrected)
{
    struct Case {
        std::int32_t internal;
        std::uint16_t key;  // shown, whole
    };
    for (const Case& c : {Case{1, 4413}, Case{0, 4412}}) {
        SCOPED_TRACE(c.internal);
        Main().GetGPSDataModel().SetDirectionOfTravel(3);
        Main().GetGPSDataModel().SetSteeringUnitGear(4);
        Main().GetGPSDataModel().SetInternalDirection(c.internal);
        Enter(0, 3);
        ASSERT_EQ(PointedAt(7687), c.key);
        EXPECT_FALSE(Greyed(c.key));
        // The run page says so while reverse is assumed.
        States().SetGuidanceGPSState(true);
        EXPECT_EQ(Main().GetGuidanceCoordinator().GetMessageControl().GetOnScreenText() == 4274, c.internal == 1);
        for (std::uint8_t code : {1, 0})
            Route({0x01, code, std::uint8_t(c.key), std::uint8_t(c.key >> 8), 0xFF, 0xFF, 0x01, 0xFF});
        const std::vector<Bytes> asked = Drain(outside[2]);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0][0] | asked[0][1] << 8 | asked[0][2] << 16 | asked[0][3] << 24, 0x020100B3);
    }
    // Unknown again (no record of the machine receiver): greyed, as before.
    Main().GetGPSDataModel().SetInternalDirection(4);
    Enter(0, 3);
    EXPECT_TRUE(Greyed(PointedAt(7687)));
}

}  // namespace
