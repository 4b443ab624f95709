/*
 * Drives the unit system's start-up and shut-down functions and its use from several threads. The
 * first test works on the program-wide manager and tells a first call from a repeated one by the
 * assertions the recorder catches, since both return 0. The second builds its own manager, lets
 * reader threads look up, label and convert units, and switches the language from the main thread
 * meanwhile.
 */
#include "TestSupport/AssertionRecorder.hpp"
#include "UnitFilesFixture.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using UnitSystemLifecycle = UnitFilesFixture;

// The program's one manager: built and loaded once at start-up, deleted once
// at shut-down; a program started again after its shut-down does both again.
// Only this test touches it.
TEST_F(UnitSystemLifecycle, StartupAndShutdownRunOnce)
{
    InstallShippedContent();
    // Created before the first start-up, so an assertion raised by a clean start would show in the
    // emptiness check below.
    testsupport::AssertionRecorder recorder;
    EXPECT_EQ(UnitSystemStartup(), 0);
    UnitSystemManager* manager = UnitSystemManager::GetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(UnitSystemManager::GetManager(), manager);
    EXPECT_EQ(manager->GetLanguage(), "en");
    EXPECT_NE(manager->FindUnitOfMeasure("km1hr-1"), nullptr);
    EXPECT_TRUE(recorder.Expressions().empty());

    EXPECT_EQ(UnitSystemStartup(), 0);
    EXPECT_TRUE(recorder.Saw("false == bOnce"));
    EXPECT_EQ(UnitSystemManager::GetManager(), manager);

    // Without this the assertion from the repeated start-up would still be on record, and the
    // clean shut-down could not be told from a noisy one.
    recorder.Clear();
    EXPECT_EQ(UnitSystemShutdown(), 0);
    EXPECT_TRUE(recorder.Expressions().empty());
    EXPECT_EQ(UnitSystemShutdown(), 0);
    EXPECT_TRUE(recorder.Saw("false == bOnce"));

    recorder.Clear();
    EXPECT_EQ(UnitSystemStartup(), 0);
    ASSERT_NE(UnitSystemManager::GetManager(), nullptr);
    EXPECT_NE(UnitSystemManager::GetManager()->FindUnitOfMeasure("km1hr-1"), nullptr);
    EXPECT_EQ(UnitSystemShutdown(), 0);
    EXPECT_TRUE(recorder.Expressions().empty()) << "the second run starts and ends once too";
}

// Lookups, compositions and label reads in other tasks while the language
// changes back and forth.
TEST_F(UnitSystemLifecycle, LanguageChangesWhileOtherTasksReadUnits)
{
    InstallShippedContent();
    UnitSystemManager manager;
    manager.Initialize();
    ASSERT_EQ(manager.GetLanguage(), "en");
    std::atomic<bool> done{false};
    // The readers count failures instead of asserting, and the main thread judges the total after
    // the join.
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            const char* ids[] = {"km1hr-1", "gal1ac-1", "floz1[ft2]-1", "hr", "m", "seeds1ha-1"};
            while (!done.load()) {
                for (const char* id : ids) {
                    UnitOfMeasure* unit = manager.FindUnitOfMeasure(id);
                    if (!unit || unit->GetLabel().empty())
                        failures.fetch_add(1);
                    double out = 0.0;
                    if (unit && unit->Convert(unit, 2.0, out) != SC_SUCCESS)
                        failures.fetch_add(1);
                }
            }
        });
    }
    // Even rounds load German and odd rounds English, so round 5, the last, leaves English behind
    // for the checks at the end.
    for (int i = 0; i < 6; ++i)
        manager.LoadUnitSystem(i % 2 == 0 ? "de" : "en", true);
    // Must come before the joins: the readers loop until they see this flag.
    done.store(true);
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(manager.GetLanguage(), "en");
    EXPECT_EQ(manager.FindUnitOfMeasure("km1hr-1")->GetLabel(), "km/hr");
}
