#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SetupFixture.hpp"
#include "UISupport/UIEvents.hpp"

namespace uiapp_test {
namespace {

constexpr std::uint16_t kList = KXRecordingSource::kSourceList;

class RecordingSource : public SetupApp {
protected:
    KXRecordingSource& ThePage() { return Coordinator().GetRecordingSourcePage(); }
    // The two statuses of the recording source task, as it sends them.
    void Report(std::uint32_t available, std::uint32_t current)
    {
        Bytes sources = Message(0x02010044, 24);
        std::memcpy(sources.data() + 20, &available, 4);
        Bytes status = Message(0x02010042, 24);
        std::memcpy(status.data() + 20, &current, 4);
        Offer(sources);
        Offer(status);
    }
    std::vector<std::uint16_t> Items()
    {
        std::vector<std::uint16_t> items;
        for (int i = 0; i < ThePage().GetSourceList().GetItemCount(); ++i)
            items.push_back(ThePage().GetSourceList().GetItemObjectId(i));
        return items;
    }
    // The list's state as the terminal was last told it: enabled (1),
    // disabled (0) or never (-1).
    int Enabled()
    {
        int state = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xA1 && (c[1] | c[2] << 8) == kList)
                state = c[3];
        return state;
    }
    // Easy start stepped on to this page, the guidance step behind it.
    void OpenOnThePage()
    {
        Main().GetUICoordinator().OpenSetupWizard();
        Coordinator().BuildWizard(KXSetupCoordinator::kBasicSetupSteps);
        Pump();
        while (Visible() != Page("KXRecordingSource") && MaskManagerNextWizardPage() != 0)
            Pump();
        ASSERT_EQ(Visible(), Page("KXRecordingSource"));
        ASSERT_TRUE(ThePage().IsShown());
    }
};

// The sources the task offers, in order of their bit; the automatic source
// ends the list and locks it; none offered gives manual and both switch
// polarities; the current source is selected when it is offered.
TEST_F(RecordingSource, TheListOffersTheTasksSourcesAndSelectsTheCurrentOne)
{
    struct Case {
        const char* what;
        std::uint32_t available;
        std::uint32_t current;
        std::vector<std::uint32_t> offered;
        std::vector<std::uint16_t> items;
        bool locked;
        int selected;
    };
    const Case cases[] = {
        {"automatic among others", 1 | 2 | 4, 1, {1, 2}, {2643, 4269}, true, 1},
        {"nothing available", 0, 32, {1, 32, 64}, {2643, 2903, 2907}, false, 1},
        {"current not offered", 1 | 64 | 4096, 32, {1, 64, 4096}, {2643, 2907, 4305}, false, 0},
        {"the highest sources", 0x30000 | 8, 0x20000, {8, 65536, 131072}, {4284, 7709, 7711}, false, 2},
        {"no current source",
         0x3FFFF & ~2u,
         0,
         {1, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072},
         {2643, 4281, 4284, 4287, 2903, 2907, 4290, 4293, 4296, 4299, 4302, 4305, 4308, 7705, 7707, 7709, 7711},
         false,
         0},
    };
    OpenOnThePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        Report(c.available, c.current);
        EXPECT_EQ(ThePage().GetOfferedSources(), c.offered);
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(ThePage().IsLocked(), c.locked);
        EXPECT_EQ(Enabled(), c.locked ? 0 : 1);
        EXPECT_EQ(ThePage().GetSourceList().GetSelectedIndex(), c.selected);
        std::uint32_t source = 0;
        ASSERT_TRUE(ThePage().GetSelectedSource(source));
        EXPECT_EQ(source, c.offered[static_cast<std::size_t>(c.selected)]);
    }
    // A longer list before leaves no item of its own behind on the terminal.
    sent.clear();
    Report(0, 0);
    for (std::uint8_t index = 3; index < 17; ++index) {
        const Bytes cleared = {0xB1, std::uint8_t(kList), std::uint8_t(kList >> 8), index, 0xFF, 0xFF};
        EXPECT_NE(
            std::find_if(sent.begin(), sent.end(),
                         [&](const Bytes& b) { return b.size() >= 6 && Bytes(b.begin(), b.begin() + 6) == cleared; }),
            sent.end())
            << int(index);
    }
}

// The operator's pick is what next commits; next steps on only after it.
TEST_F(RecordingSource, NextCommitsTheChosenSourceAndSteps)
{
    OpenOnThePage();
    Report(1 | 32 | 64, 1);
    Route({0x05, std::uint8_t(kList), std::uint8_t(kList >> 8), 0xFF, 2, 0, 0, 0});
    EXPECT_EQ(ThePage().GetSourceList().GetSelectedIndex(), 2);
    PageEvent(UI_PAGE_NEXT, "KXRecordingSource");
    const std::vector<Bytes> commits = Drain(recordingSourceQueue);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], Message(0x02010042, 24, {64, 0, 0, 0}));
    EXPECT_EQ(Visible(), Page("KXGuidanceTrackSelection"));
}

// A selection outside the offered sources (the list reports an index the
// page never filled) neither commits nor steps.
TEST_F(RecordingSource, NextWithoutAnOfferedSelectionStaysOnThePage)
{
    OpenOnThePage();
    Report(0, 0);
    for (std::uint8_t index : {3, 200}) {
        Route({0x05, std::uint8_t(kList), std::uint8_t(kList >> 8), 0xFF, index, 0, 0, 0});
        std::uint32_t source = 0;
        EXPECT_FALSE(ThePage().GetSelectedSource(source));
        PageEvent(UI_PAGE_NEXT, "KXRecordingSource");
        EXPECT_TRUE(Drain(recordingSourceQueue).empty());
        EXPECT_EQ(Visible(), Page("KXRecordingSource"));
    }
}

}  // namespace
}  // namespace uiapp_test
