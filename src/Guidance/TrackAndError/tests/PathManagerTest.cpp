#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// Each list as "type:id" from its first node, the current one in brackets.
std::string Describe(const PathManager& manager, int list)
{
    std::string text;
    const PathNode* current = manager.GetCurrentNode(list);
    const PathNode* node = current;
    while (node != nullptr && node->previous != nullptr)
        node = node->previous;
    for (; node != nullptr; node = node->next) {
        std::string item = std::to_string(node->path->GetPathType()) + ":" + std::to_string(node->path->GetPathId());
        text += (text.empty() ? "" : " ") + (node == current ? "[" + item + "]" : item);
    }
    return text;
}

void ExpectEveryList(const PathManager& manager, const std::string& expected)
{
    for (int list = 0; list < PathManager::LIST_COUNT; ++list)
        EXPECT_EQ(Describe(manager, list), expected) << "list " << list;
}

TEST(PathManagerTest, StraightTrackStartsEveryListWithPassTurnPass)
{
    PathManager manager;
    EXPECT_EQ(manager.GetTrackingMode(), 7u);
    PathHandlingLog().Clear();
    manager.SetTrackingMode(2);
    ExpectEveryList(manager, "[0:1] 2:2 0:3");
    EXPECT_NE(testsupport::HistoryText(PathHandlingLog()).find("PathManager::Reset - Tracking mode is 2, Path type is 0"),
              std::string::npos);
    EXPECT_NE(testsupport::HistoryText(PathHandlingLog()).find("New Tracking mode: 2"), std::string::npos);

    for (std::uint32_t mode : {3u, 5u, 1u, 0u}) {
        PathManager other;
        other.SetTrackingMode(2);
        other.SetTrackingMode(mode);
        ExpectEveryList(other, "");
        EXPECT_EQ(other.GetTrackingMode(), mode);
    }
    // Entering a turn from a mode without paths keeps the (empty) lists.
    PathManager turn;
    turn.SetTrackingMode(6);
    ExpectEveryList(turn, "");
    turn.Reset();
    ExpectEveryList(turn, "[2:1] 2:2 2:3");
}

TEST(PathManagerTest, TurnsAndPassesStepEveryListOnKeepingTwoPathsBehind)
{
    PathManager manager;
    manager.SetTrackingMode(2);
    manager.SetTrackingMode(6);
    ExpectEveryList(manager, "0:1 [2:2] 0:3 2:4 0:5");
    manager.SetTrackingMode(6);
    ExpectEveryList(manager, "0:1 [2:2] 0:3 2:4 0:5");
    manager.SetTrackingMode(2);
    ExpectEveryList(manager, "0:1 2:2 [0:3] 2:4 0:5");
    manager.SetTrackingMode(6);
    ExpectEveryList(manager, "2:2 0:3 [2:4] 0:5 2:6 0:7");
    manager.SetTrackingMode(2);
    ExpectEveryList(manager, "0:3 2:4 [0:5] 2:6 0:7");
    EXPECT_EQ(manager.GetTrackingMode(), 2u);
}

TEST(PathManagerTest, LookupsWalkFromTheCurrentNode)
{
    PathManager manager;
    manager.SetTrackingMode(2);
    manager.SetTrackingMode(6);
    struct Case {
        int list;
        int k;
        std::uint32_t id;  // 0: no path
    } cases[] = {{1, 0, 2}, {1, 1, 3}, {1, 3, 5}, {1, 4, 0}, {1, -1, 1}, {1, -2, 0},
                 {11, 0, 2}, {12, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        PathBase* path = manager.GetPath(c.list, c.k);
        EXPECT_EQ(path == nullptr ? 0u : path->GetPathId(), c.id) << c.list << " " << c.k;
    }
    // Nothing is valid before it has a reference and a line.
    EXPECT_EQ(manager.GetValidPath(1, 0), nullptr);
    auto* turn = static_cast<PathBoundaryTurn*>(manager.GetPath(1, 0));
    GPSPosition reference(GPSPosition::UNITS_MILLIMETRES);
    reference.SetLatitude(45.0);
    reference.SetLongitude(-93.0);
    ASSERT_TRUE(turn->SetReferencePosition(reference));
    EXPECT_EQ(manager.GetValidPath(1, 0), turn);

    int offset = -1;
    EXPECT_EQ(manager.FindBoundaryTurnAhead(1, offset), manager.GetPath(1, 2));
    EXPECT_EQ(offset, 2);
    manager.SetTrackingMode(2);
    EXPECT_EQ(manager.FindBoundaryTurnAhead(1, offset), manager.GetPath(1, 1));
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(manager.FindBoundaryTurnAhead(12, offset), nullptr);
    EXPECT_EQ(offset, 0);
}

TEST(PathManagerTest, PendingFindsChangesUntilTheyAreClearedFromTheCurrentPathOn)
{
    PathManager manager;
    manager.SetTrackingMode(2);
    EXPECT_TRUE(manager.CheckPending());
    manager.ClearPending();
    EXPECT_FALSE(manager.CheckPending());

    auto* pass = static_cast<PathStraight*>(manager.GetPath(7, 2));
    pass->ClearEnd();
    EXPECT_TRUE(manager.CheckPending());
    // Stays pending until cleared, even once the change is acknowledged.
    pass->ClearChangeFlags();
    EXPECT_TRUE(manager.CheckPending());
    manager.ClearPending();
    EXPECT_FALSE(manager.CheckPending());

    // Paths behind the current one are not acknowledged by the clear.
    manager.SetTrackingMode(6);
    manager.GetPath(3, -1)->Reset();
    manager.ClearPending();
    EXPECT_TRUE(manager.CheckPending());
    EXPECT_TRUE(manager.GetPath(3, -1)->IsNew());
}

TEST(PathManagerTest, ResettingTheOtherPathsLeavesTheCurrentOnes)
{
    PathManager manager;
    manager.SetTrackingMode(2);
    GPSPosition reference(GPSPosition::UNITS_MILLIMETRES);
    reference.SetLatitude(45.0);
    reference.SetLongitude(-93.0);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(manager.GetPath(4, k)->SetReferencePosition(reference));
    manager.ResetOtherPaths();
    EXPECT_TRUE(manager.GetPath(4, 0)->GetReferencePosition().IsLatLonSet());
    EXPECT_TRUE(manager.GetPath(4, 0)->IsNew());
    for (int k = 1; k < 3; ++k) {
        const PathBase* path = manager.GetPath(4, k);
        EXPECT_FALSE(path->GetReferencePosition().IsLatLonSet());
        EXPECT_FALSE(path->IsNew() || path->IsModified());
        EXPECT_EQ(path->GetPathId(), static_cast<std::uint32_t>(k + 1));
    }
}

}  // namespace
