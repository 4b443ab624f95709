/*
 * Tests two services shared by the whole process: sync flags, kept as a 64-bit component mask per
 * flag, and a registry of component records. Masks are passed to the flag calls as a low and a
 * high 32-bit half. Because this state outlives a single test, the tests reset the bits they use,
 * clear the quit request and empty the registry. Printed messages are captured and compared in
 * full, while the threaded tests check how waits end and whether records are read whole.
 */
#include <cfenv>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "IPC/ComponentRegistry.hpp"
#include "IPC/SyncComponent.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

using testsupport::OutputCapture;

TEST(SyncComponent, InvalidFlagIsADesignError)
{
    // Called before the capture begins, so that anything it might print stays out of the exact
    // text compared below.
    GetSyncComponent();
    OutputCapture out;
    EXPECT_FALSE(SyncComponent::WaitOnSyncFlag(1, 0, 7, 0));
    EXPECT_EQ(out.Text(), "SyncComponent: DESIGN ERROR - WaitOnSyncFlag called with invalid syncFlag\n");
    out.Clear();
    SyncComponent::SetSyncFlag(1, 0, 7);
    EXPECT_EQ(out.Text(), "SyncComponent: DESIGN ERROR - SetSyncFlag called with invalid syncFlag\n");
    out.Clear();
    SyncComponent::ResetSyncFlag(1, 0, 9);
    EXPECT_EQ(out.Text(), "SyncComponent: DESIGN ERROR - ResetSyncFlag called with invalid syncFlag\n");
}

TEST(SyncComponent, SetResetAndWaitOnBothHalvesOfTheMask)
{
    GetSyncComponent();
    // Split in two, this gives 0x4 as the low half and 0x1 as the high half, so a call that
    // ignored either half would fail here.
    const CompMask_T bits = COMP_BDC_FLASH_WRITER_TASK | COMP_GPS_DECODE_MAIN;  // bit 32 and bit 2
    SyncComponent::ResetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), SYNC_FLAG_EXT_MEDIA_IN_USE);
    EXPECT_FALSE(SyncComponent::WaitOnSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), SYNC_FLAG_EXT_MEDIA_IN_USE, 0))
        << "time-out 0 tests once";
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_GPS_DECODE_MAIN), 0, SYNC_FLAG_EXT_MEDIA_IN_USE);
    EXPECT_FALSE(SyncComponent::WaitOnSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), SYNC_FLAG_EXT_MEDIA_IN_USE, 0))
        << "all bits are needed";

    // A waiter without time-out returns once another task sets the last bit.
    std::thread setter([&] {
        std::fesetround(FE_TOWARDZERO);
        SyncComponent::SetSyncFlag(0, CompMaskHigh(COMP_BDC_FLASH_WRITER_TASK), SYNC_FLAG_EXT_MEDIA_IN_USE);
    });
    // The setter may run before or during this wait; both orders pass, because bits already set
    // satisfy it. With -1 there is no time limit, so a lost wake-up would show as a hang.
    EXPECT_TRUE(SyncComponent::WaitOnSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), SYNC_FLAG_EXT_MEDIA_IN_USE, -1));
    setter.join();
    // Masked with bits, because other components' bits may be set in the same flag.
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_EXT_MEDIA_IN_USE) & bits, bits);
    SyncComponent::ResetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), SYNC_FLAG_EXT_MEDIA_IN_USE);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_EXT_MEDIA_IN_USE) & bits, 0u);
}

// A task that waits for another during its start may wait for one that never
// comes once the program quits: the quit ends that wait, and every later one,
// until it is cleared.
TEST(SyncComponent, QuitEndsWaitsForFlagsThatNeverCome)
{
    GetSyncComponent();
    const CompMask_T never = COMP_BDC_SETUP_TASK | COMP_SPATIAL_CATALOG_TASK;
    SyncComponent::ResetSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING);
    // Starts as true, so the check after the join can only pass if the wait really returned false.
    bool waited = true;
    std::thread waiter([&] {
        std::fesetround(FE_TOWARDZERO);
        waited = SyncComponent::WaitOnSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING, -1);
    });
    // The quit may come before the waiter has begun or while it is blocked; either way the wait
    // must return false.
    SyncComponent::SetQuitRequested(true);
    // Joining first makes the plain bool readable here without a lock.
    waiter.join();
    EXPECT_FALSE(waited) << "ended unfulfilled";
    EXPECT_FALSE(SyncComponent::WaitOnSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING, -1))
        << "a wait begun after the quit ends at once";
    // Set while the quit still stands: fulfilled bits take precedence over the quit, so the wait
    // reports true.
    SyncComponent::SetSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING);
    EXPECT_TRUE(SyncComponent::WaitOnSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING, -1))
        << "what is there is still found";
    // Takes the bits away again, otherwise the waits after the quit is cleared would succeed at
    // once.
    SyncComponent::ResetSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING);

    // The request stays in force until cleared; left set, it would also cut short waits in later
    // tests.
    SyncComponent::SetQuitRequested(false);
    EXPECT_FALSE(SyncComponent::WaitOnSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING, 0));
    std::thread setter([&] {
        std::fesetround(FE_TOWARDZERO);
        SyncComponent::SetSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING);
    });
    EXPECT_TRUE(SyncComponent::WaitOnSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING, -1))
        << "cleared, a wait lasts until its bits come";
    setter.join();
    SyncComponent::ResetSyncFlag(CompMaskLow(never), CompMaskHigh(never), SYNC_FLAG_RUNNING);
}

TEST(SyncComponent, BitNames)
{
    // A mask with two components yields a single name, not a joined list.
    EXPECT_STREQ(CompMaskName(COMP_GPS_DECODE_MAIN | COMP_VT), "COMP_GPS_DECODE_MAIN");
    EXPECT_STREQ(CompMaskName(COMP_APPCORE_KX_KX3), "COMP_APPCORE_KX_KX3");
    EXPECT_STREQ(CompMaskName(0), "<invalid componentID>");
    // Takes a bit number rather than a mask. Bit 3 has no name and gives an empty string, unlike
    // the empty mask above, which gives a text of its own.
    EXPECT_STREQ(CompBitName(3), "");
}

TEST(SyncComponent, PrintComponentListSkipsPrefixesAndExtraDigits)
{
    OutputCapture out;
    // The space is dropped and the digits are joined. The 8 is the twelfth digit from the right,
    // so its top bit is 11 * 4 + 3 = 47.
    SyncComponent::PrintComponentList("0x00008000 00000000");
    EXPECT_EQ(out.Text(), "Component list \"0x0000800000000000\" = \n   bit 47: COMP_FLAGS_UI_TASK\n");
    out.Clear();
    SyncComponent::PrintComponentList("0x14 fff");  // digits beyond 16 are ignored; here only 5
    // Bits are listed from high to low: 0x14FFF has 16, 14 and 11 to 0. Set bits without a name,
    // such as 8 and 3, still get a line.
    EXPECT_EQ(out.Text(),
              "Component list \"0x14FFF\" = \n   bit 16: COMP_FIELD_LOCATOR\n   bit 14: COMP_DISPLAY_SERVICES\n"
              "   bit 11: COMP_GUID_TURN_PREDICTOR\n   bit 10: COMP_GUID_NETWORK_ACCESS\n"
              "   bit 09: COMP_GUID_TRACK_AND_ERROR_MAIN\n   bit 08: \n   bit 07: COMP_GUID_DATA_RULES\n"
              "   bit 06: COMP_GUID_TRACKING_TONES\n   bit 05: COMP_GUID_MAPPING_SUPPORT\n"
              "   bit 04: COMP_SYSTEM_MANAGER\n   bit 03: \n   bit 02: COMP_GPS_DECODE_MAIN\n   bit 01: \n"
              "   bit 00: \n");
    out.Clear();
    // Works without a prefix too. The final 1 lies past the sixteenth digit and is dropped, which
    // leaves bit 63 alone.
    SyncComponent::PrintComponentList("80000000000000001");
    EXPECT_EQ(out.Text(), "Component list \"0x8000000000000000\" = \n   bit 63: COMP_APPCORE_KX_KX3\n");
}

TEST(ComponentRegistry, AddGetAndRefuse)
{
    // Needs an empty registry: component 3 must be unknown, and the listing at the end is compared
    // whole.
    CompRegClear();
    OutputCapture out;
    CompRegInfo info{};
    info.ComponentId = 7;
    info.ComponentType = 7;
    info.ParentComponentId = 5;
    std::snprintf(info.PartNumber, sizeof(info.PartNumber), "%s", "PN1234");
    info.VersionMajor = 1;
    info.VersionMinor = 2;
    std::snprintf(info.BuildDate, sizeof(info.BuildDate), "%s", "Jan 12 2015");
    std::snprintf(info.BuildTime, sizeof(info.BuildTime), "%s", "19:58:43");
    EXPECT_EQ(CompRegAddComponentInfo(&info), 0u);
    CompRegInfo back{};
    EXPECT_EQ(CompRegGetComponentInfo(7, &back), 0u);
    EXPECT_EQ(std::memcmp(&back, &info, sizeof(info)), 0);

    // Each case breaks one field and keeps the others at 1, so the message shows which check
    // refused it. Component 7 was accepted above, while 8 and 0 are refused.
    struct Case {
        std::uint32_t id, type, parent;
        const char* message;
    } cases[] = {
        {8, 1, 1, "ComponentRegistry: DESIGN ERROR - invalid enumComponentID in CompRegAddComponentInfo\n"},
        {0, 1, 1, "ComponentRegistry: DESIGN ERROR - invalid enumComponentID in CompRegAddComponentInfo\n"},
        {1, 1, 8, "ComponentRegistry: DESIGN ERROR - invalid enumParentComponentID in CompRegAddComponentInfo\n"},
        {1, 10, 1, "ComponentRegistry: DESIGN ERROR - invalid enumComponentType in CompRegAddComponentInfo\n"},
    };
    for (const Case& c : cases) {
        out.Clear();
        CompRegInfo bad{};
        bad.ComponentId = c.id;
        bad.ComponentType = c.type;
        bad.ParentComponentId = c.parent;
        EXPECT_EQ(CompRegAddComponentInfo(&bad), 37u);
        EXPECT_EQ(out.Text(), c.message);
    }
    out.Clear();
    EXPECT_EQ(CompRegGetComponentInfo(3, &back), 34u);
    EXPECT_EQ(out.Text(), "ComponentRegistry: DESIGN ERROR - component 3 hasn't registered yet\n");

    out.Clear();
    // Only component 7 appears, so the refused records with ID 1 left nothing behind. Numbers are
    // padded to two digits: version 1.2 prints as 01.02.
    CompRegShow();
    EXPECT_EQ(out.Text(), "\n**** NRV Component Registry: ****\n  ID: 07, ParentID: 05, Type: Application\n"
                          "    PartNumber: PN1234, Version: 01.02\n    Build Date/Time: Jan 12 2015 19:58:43\n");
    CompRegClear();
}

// The terminal registers its components on its own task while the system
// manager may read them: a reader sees each record whole, as one registration
// wrote it, never half of two.
TEST(ComponentRegistry, RecordsRegisteredOnAnotherTaskAreReadWhole)
{
    CompRegClear();
    // Must stay below 255: the uint8_t loop counter would wrap to 0 and never pass that limit.
    constexpr std::uint8_t kVersions = 200;
    std::thread writer([] {
        for (std::uint8_t v = 1; v <= kVersions; ++v) {
            CompRegInfo info{};
            info.ComponentId = 6;
            info.ComponentType = 7;
            info.ParentComponentId = 5;
            info.VersionMajor = v;
            info.VersionMinor = v;
            // Ties the text to the version, for example 27 % 26 = 1 gives 'B' throughout. The last
            // byte keeps its zero and ends the string.
            std::memset(info.PartNumber, 'A' + v % 26, sizeof(info.PartNumber) - 1);
            CompRegAddComponentInfo(&info);
        }
    });
    int torn = 0;
    std::uint8_t last = 0;
    // The reader may miss versions in between, but the last record stays registered, so it is sure
    // to reach 200.
    while (last < kVersions) {
        CompRegInfo back{};
        // Asking first avoids the design error printed when a component that hasn't registered is
        // fetched.
        if (!CompRegIsRegistered(6) || CompRegGetComponentInfo(6, &back) != 0)
            continue;
        // Compares the two version fields, the letter that belongs to the version, and two distant
        // characters, so a record made of two registrations is counted as torn.
        if (back.VersionMinor != back.VersionMajor || back.PartNumber[0] != char('A' + back.VersionMajor % 26) ||
            back.PartNumber[8] != back.PartNumber[0])
            ++torn;
        last = back.VersionMajor;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    CompRegClear();
}

}  // namespace
