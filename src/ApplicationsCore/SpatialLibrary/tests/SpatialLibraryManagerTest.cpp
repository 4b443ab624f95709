#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "SpatialLibrary/SpatialPoint.hpp"
#include "TestSupport/AssertionRecorder.hpp"

namespace {

TEST(SpatialLibraryManagerTest, DeletesOnlyItsOwnPoints)
{
    SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
    const LocalProjection mm(45.0, "mm");
    IPoint* point = nullptr;
    ASSERT_EQ(library->CreatePoint(1.0, 2.0, &mm, point), SC_SUCCESS);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetSourceProjection(), &mm);
    SpatialPoint foreign(0.0, 0.0, &mm);
    EXPECT_NE(library->DeletePoint(&foreign), SC_SUCCESS);
    EXPECT_NE(library->DeletePoint(nullptr), SC_SUCCESS);
    EXPECT_EQ(library->DeletePoint(point), SC_SUCCESS);
    EXPECT_NE(library->DeletePoint(point), SC_SUCCESS) << "a point is deleted once";
}

TEST(SpatialLibraryManagerTest, GetInstanceAssertsWhenTheLibraryIsGone)
{
    SpatialLibraryManager::Destroy();
    {
        testsupport::AssertionRecorder asserts;
        EXPECT_EQ(SpatialLibraryManager::GetInstance(), nullptr);
        EXPECT_TRUE(asserts.Saw("LibraryCreated && (NULL != SpatialLibraryInstance)"));
    }
    SpatialLibraryManager::Create();
    EXPECT_NE(SpatialLibraryManager::GetInstance(), nullptr);
}

// Several tasks make and drop points at once.
TEST(SpatialLibraryManagerConcurrencyTest, TasksCreateAndDeleteAtOnce)
{
    SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
    const std::size_t before = library->GetPointCount();
    const LocalProjection mm(45.0, "mm");
    std::vector<std::thread> tasks;
    for (int t = 0; t < 4; ++t) {
        tasks.emplace_back([&, t] {
            std::vector<IPoint*> mine;
            for (int i = 0; i < 2000; ++i) {
                IPoint* p = nullptr;
                library->CreatePoint(t, i, &mm, p);
                mine.push_back(p);
                if (i % 3 == 0) {
                    library->DeletePoint(mine.back());
                    mine.pop_back();
                }
            }
            for (IPoint* p : mine)
                library->DeletePoint(p);
        });
    }
    for (std::thread& t : tasks)
        t.join();
    EXPECT_EQ(library->GetPointCount(), before);
}

}  // namespace
