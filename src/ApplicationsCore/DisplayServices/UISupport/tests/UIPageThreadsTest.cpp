#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/UITestLoop.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIPage.hpp"
#include "UISupport/UIPageManager.hpp"

namespace {

// Two coordinators' threads open and close popups and a warning while the
// user interface's loop hands the resulting page events to the pages, whose
// reactions call the manager again from the loop's thread.
TEST(PageManagerThreads, TwoThreadsAndTheLoopLeaveOnePageInFront)
{
    MsgQReleaseAll();
    OSWrapperInit();
    UIHandlerRouter router;
    testsupport::UITestLoop loop(router);
    ASSERT_TRUE(loop.Ready());
    std::unique_ptr<UIPage> main;
    std::vector<std::unique_ptr<UIPage>> popups;
    loop.Start();
    ASSERT_TRUE(loop.Run([&] {
        main = std::make_unique<UIPage>(&router, 100, "KXThreadsMain");
        for (int i = 0; i < 4; ++i)
            popups.push_back(std::make_unique<UIGenericPopupPage>(&router, "KXThreadsPopup", 1002, 1247, 1143,
                                                                  0xFFFF, 0xFFFF));
        popups.push_back(std::make_unique<UIGenericWarningPage>(&router, "KXThreadsWarning", 1002, 1247, 128, 1143,
                                                                0xFFFF, 0xFFFF));
    }));
    MaskManagerShowPageById(main->GetPageHandle());

    std::atomic<bool> go{false};
    auto coordinator = [&](int first) {
        while (!go.load()) {
        }
        for (int round = 0; round < 200; ++round) {
            const UIPage& page = *popups[std::size_t((first + round) % int(popups.size()))];
            MaskManagerShowPopupById(page.GetPageHandle());
            MaskManagerSetLeftRegionVisible(round % 2 == 0);
            MaskManagerClosePopupById(page.GetPageHandle());
            if (round % 50 == 0)
                MaskManagerCloseAllPopupsAndWarnings();
            // A coordinator's pace: the user interface's queue has room for
            // a few operations' events, not for a flood (the router waits
            // for room while it holds the manager's lock).
            ASSERT_TRUE(loop.Run([] {}));
        }
    };
    std::thread a(coordinator, 0);
    std::thread b(coordinator, 2);
    go = true;
    a.join();
    b.join();
    MaskManagerCloseAllPopupsAndWarnings();

    bool mainShown = false;
    bool othersHidden = true;
    ASSERT_TRUE(loop.Run([&] {
        mainShown = main->IsShown();
        for (const auto& p : popups)
            othersHidden = othersHidden && !p->IsShown();
    }));
    EXPECT_EQ(TheUIPageManager().GetVisiblePage(), main->GetPageHandle());
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(othersHidden);
    loop.Stop();
}

} // namespace
