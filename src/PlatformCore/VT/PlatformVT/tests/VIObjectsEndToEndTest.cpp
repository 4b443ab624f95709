#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "VIClientFixture.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIFillAttribute.hpp"
#include "VIObjects/VIInputBoolean.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIInputNumber.hpp"
#include "VIObjects/VILineAttribute.hpp"
#include "VIObjects/VIOutputString.hpp"
#include "VIObjects/VIPictureGraphic.hpp"
#include "VIObjects/VIRectangle.hpp"
#include "VIObjects/VIScrollBar.hpp"
#include "VIObjects/VIWorkingSet.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

// A page an application builds from VI objects at run time, sent to the real
// terminal, drawn by its render passes and operated through its input.

namespace {

using viclient_test::Bytes;
namespace pw = vtpoolwriter;

constexpr std::uint16_t kWorkingSet = 0;
constexpr std::uint16_t kMask = 1000;
constexpr std::uint16_t kPage = 2000;
constexpr std::uint16_t kRedButton = 2001;
constexpr std::uint16_t kLimeButton = 2002;
constexpr std::uint16_t kFlag = 2003;
constexpr std::uint16_t kNumber = 2004;
constexpr std::uint16_t kTitle = 2005;
constexpr std::uint16_t kPicture = 2006;
constexpr std::uint16_t kList = 2100;
constexpr std::uint16_t kFirstRow = 2110;
constexpr std::uint16_t kFirstRowText = 2120;
constexpr std::uint16_t kBar = 2150;
constexpr std::uint16_t kTrack = 2151;
constexpr std::uint16_t kThumb = 2152;
constexpr std::uint16_t kLine = 2153;
constexpr std::uint16_t kThumbFill = 2154;
constexpr std::uint16_t kTrackBack = 2155;
constexpr std::uint16_t kTrackFill = 2156;
constexpr std::uint16_t kFont = 5000;
constexpr int kRows = 5;
constexpr int kRowHeight = 20;
constexpr int kItems = 12;
constexpr std::uint8_t kWhite = 1;
constexpr std::uint8_t kRed = 12;
constexpr std::uint8_t kLime = 10;
constexpr std::uint8_t kSilver = 7;
constexpr std::uint8_t kNavy = 15;
// Two colours of the palette's cube that nothing else on the page uses.
constexpr std::uint8_t kLeftHalf = 200;
constexpr std::uint8_t kRightHalf = 201;
constexpr std::uint16_t kPictureWidth = 40;
constexpr std::uint16_t kPictureHeight = 20;

// What the hooks heard, on the client's message thread.
class Heard {
public:
    void Add(const std::string& what)
    {
        std::lock_guard lock(m_lock);
        m_events.push_back(what);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

Heard* g_heard = nullptr;

class Button : public VIInputButton {
public:
    using VIInputButton::VIInputButton;
    std::uint32_t OnKeyPressed(std::uint16_t id, std::uint16_t, std::uint8_t) override
    {
        g_heard->Add("pressed " + std::to_string(id));
        return 0;
    }
    std::uint32_t OnKeyReleased(std::uint16_t id, std::uint16_t, std::uint8_t) override
    {
        g_heard->Add("released " + std::to_string(id));
        return 0;
    }
    std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                     std::uint8_t keyCode) override
    {
        const std::uint32_t answered = VIInputButton::OnButtonActivation(code, buttonId, parentId, keyCode);
        g_heard->Add("answered " + std::to_string(code) + " " + std::to_string(answered));
        return answered;
    }
};

class Flag : public VIInputBoolean {
public:
    using VIInputBoolean::VIInputBoolean;
    std::uint32_t OnValueChanged(bool flag) override
    {
        g_heard->Add(std::string("value ") + (flag ? "1" : "0"));
        return 0;
    }
};

class VIObjectsEndToEnd : public viclient_test::VIClientFixture {
protected:
    void SetUp() override
    {
        VIClientFixture::SetUp();
        g_heard = &heard;
    }
    void TearDown() override
    {
        VIClientFixture::TearDown();
        g_heard = nullptr;
    }

    // The page: two buttons, an input boolean and number, a title, a
    // picture and a list of five rows with its scroll bar; the data mask
    // and the font are records of the pool writer (no VI class has them).
    // Built before the client connects: from then on its message thread
    // looks the terminal's messages up in the pool.
    void BuildPage()
    {
        VIChildList rows;
        for (int i = 0; i < kRows; ++i)
            rows.push_back({std::int16_t(kFirstRow + i), 0, std::int16_t(i * kRowHeight)});
        rows.push_back({kBar, 210, 0});

        new VIWorkingSet(&pool, kWorkingSet, kWhite, 1, kMask, {}, {}, "en");
        Append(pw::DataMask(kMask).Background(kWhite).Children({{kPage, 10, 10}}));
        Append(pw::FontAttributes(kFont).Colour(0).Size(3));
        new VIContainer(&pool, kPage, 460, 380, 0,
                        {{kRedButton, 10, 10},
                         {kLimeButton, 120, 10},
                         {kFlag, 10, 60},
                         {kNumber, 60, 60},
                         {kTitle, 180, 60},
                         {kPicture, 300, 10},
                         {kList, 10, 110}});
        new Button(&pool, kRedButton, 100, 40, kRed, 0, 1, 0, {});
        new Button(&pool, kLimeButton, 100, 40, kLime, 0, 2, 0, {});
        flag = new Flag(&pool, kFlag, kWhite, 30, kFont, 0xFFFF, 0, 1);
        new VIInputNumber(&pool, kNumber, 100, 30, kWhite, kFont, 0, 0xFFFF, 42, 0, 1000, 0, 1.0f, 0, 0, 0, 1);
        new VIOutputString(&pool, kTitle, 200, 30, kWhite, kFont, 0, 0xFFFF, 0, 10, "VI objects");
        const Bytes white(kPictureWidth * kPictureHeight, kWhite);
        picture = new VIPictureGraphic(&pool, kPicture, kPictureWidth, kPictureWidth, kPictureHeight, 2, 0, 0,
                                       std::uint32_t(white.size()), white.data());
        new VIContainer(&pool, kList, 250, kRows * kRowHeight + 1, 0, rows);
        for (int i = 0; i < kRows; ++i) {
            const std::string text = "Row " + std::to_string(i + 1);
            new VIContainer(&pool, std::uint16_t(kFirstRow + i), 200, kRowHeight, 0,
                            {{std::int16_t(kFirstRowText + i), 0, 0}});
            new VIOutputString(&pool, std::uint16_t(kFirstRowText + i), 200, kRowHeight, kWhite, kFont, 0, 0xFFFF,
                               0, std::uint32_t(text.size()), text.c_str());
        }
        // The bar's own container is only wrapped by the scroll bar; the
        // track is one pixel taller than its height for the first move.
        Append(pw::Container(kBar).Size(32, kRows * kRowHeight + 1).Children({{kTrack, 0, 0}}));
        auto* track = new VIContainer(&pool, kTrack, 32, kRows * kRowHeight + 1, 1,
                                      {{kTrackBack, 0, 0}, {kThumb, 0, 0}});
        new VIRectangle(&pool, kTrackBack, kLine, 32, kRows * kRowHeight + 1, 15, kTrackFill);
        new VIRectangle(&pool, kThumb, kLine, 32, 10, 0, kThumbFill);
        new VILineAttribute(&pool, kLine, 1, 0, 0xFFFF);
        new VIFillAttribute(&pool, kThumbFill, 2, kNavy, 0xFFFF);
        new VIFillAttribute(&pool, kTrackFill, 2, kSilver, 0xFFFF);
        bar = new VIScrollBar(&pool, VIScrollBar::kNoArrows, kBar, 0xFFFF, track, kThumb, false);
        bar->SetTrackHeight(kRows * kRowHeight);
        bar->SetVisibleRows(kRows);
    }
    void Append(const Bytes& record) { pool.AppendPoolData(record.data(), std::uint32_t(record.size())); }

    std::size_t Count(std::uint8_t code)
    {
        std::size_t n = 0;
        for (const Bytes& m : client->Seen())
            n += !m.empty() && m[0] == code ? 1 : 0;
        return n;
    }

    Bytes Last(std::uint8_t code)
    {
        Bytes last;
        for (const Bytes& m : client->Seen())
            if (!m.empty() && m[0] == code)
                last = m;
        return last;
    }

    Heard heard;
    VIObjectPool pool;
    Flag* flag = nullptr;
    VIPictureGraphic* picture = nullptr;
    VIScrollBar* bar = nullptr;
};

TEST_F(VIObjectsEndToEnd, APageBuiltFromVIObjectsIsDrawnOperatedAndScrolled)
{
    BuildPage();
    Connect(pool);
    ASSERT_EQ(Transfer(pool), kPoolAccepted);
    auto* workingSet = static_cast<VIWorkingSet*>(pool.FindObject(kWorkingSet, 0));
    ASSERT_EQ(workingSet->ShowMask(kMask), 0u);
    ASSERT_EQ(Handled(0xAF, 207).size(), 8u);

    // The first update: a 42-pixel thumb (ceil(5 x 100 / 12)), moved from
    // the cached -1 to the top, and the track shown.
    bar->SetScrollPosition(0, kItems);
    ASSERT_TRUE(Until([&] { return Count(0xAF) >= 2 && Count(0xA5) >= 1 && Count(0xA0) >= 1; }));
    RenderPass();
    vtgaltest::ExpectMatchesGolden(TheVT().GetSurface(), "vi-objects-page.png");

    // A touch on the lime button (the red one has the focus frame): press
    // and release reach its hooks, and each is answered with the button's
    // own activation.
    const auto [x, y] = CentreOf(kLime);
    VTPostPointerEvent(1, x, y);
    VTPostPointerEvent(0xFF, x, y);
    ASSERT_TRUE(Until([&] { return heard.Events().size() >= 4; }));
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"pressed 2002", "answered 1 0", "released 2002",
                                                        "answered 0 0"}));

    // The last item selected: rows 7 to 11 shown, the thumb 58 pixels down.
    bar->SetScrollPosition(kItems - 1, kItems);
    EXPECT_EQ(bar->GetFirstVisibleRow(), 7);
    ASSERT_TRUE(Until([&] { return Count(0xA5) >= 2; }));
    EXPECT_EQ(Last(0xA5), (Bytes{0xA5, std::uint8_t(kTrack), kTrack >> 8, std::uint8_t(kThumb), kThumb >> 8, 0,
                                 0xFF, 0xFF}));
    RenderPass();
    vtgaltest::ExpectMatchesGolden(TheVT().GetSurface(), "vi-objects-scrolled.png");
}

TEST_F(VIObjectsEndToEnd, EnterOnTheInputBooleanReportsItsNewValue)
{
    BuildPage();
    Connect(pool);
    ASSERT_EQ(Transfer(pool), kPoolAccepted);
    static_cast<VIWorkingSet*>(pool.FindObject(kWorkingSet, 0))->ShowMask(kMask);
    ASSERT_EQ(Handled(0xAF, 207).size(), 8u);
    RenderPass();

    ASSERT_EQ(flag->FocusInputObject(), 0u);
    ASSERT_EQ(Handled(0xA2).size(), 8u);
    RenderPass();
    VTPostKeyEvent(VT_KEY_ENTER, 0);
    VTPostKeyEvent(VT_KEY_RELEASED, 0);
    ASSERT_TRUE(Until([&] { return !heard.Events().empty(); }));
    EXPECT_EQ(heard.Events().front(), "value 1");
}

TEST_F(VIObjectsEndToEnd, APictureFilledThroughTheSharedBufferShowsTheClientsPixels)
{
    BuildPage();
    Connect(pool);
    ASSERT_EQ(Transfer(pool), kPoolAccepted);
    static_cast<VIWorkingSet*>(pool.FindObject(kWorkingSet, 0))->ShowMask(kMask);
    ASSERT_EQ(Handled(0xAF, 207).size(), 8u);

    auto* pixels = static_cast<std::uint8_t*>(picture->CreateSharedBuffer("VIObjectsPicture", kPictureWidth,
                                                                           kPictureHeight));
    ASSERT_NE(pixels, nullptr);
    for (int row = 0; row < kPictureHeight; ++row)
        for (int column = 0; column < kPictureWidth; ++column)
            pixels[row * kPictureWidth + column] = column < kPictureWidth / 2 ? kLeftHalf : kRightHalf;
    ASSERT_EQ(picture->RefreshFromSharedBuffer(), 0u);
    const Bytes answer = Handled(0xAF, 200);
    ASSERT_EQ(answer.size(), 8u);
    EXPECT_EQ(answer[4], 0) << "error code of the refresh";
    RenderPass();

    const VTRect left = vtgaltest::Extent(TheVT().GetSurface(), kLeftHalf);
    const VTRect right = vtgaltest::Extent(TheVT().GetSurface(), kRightHalf);
    EXPECT_EQ(left.GetWidth(), kPictureWidth / 2);
    EXPECT_EQ(left.GetHeight(), kPictureHeight);
    EXPECT_EQ(right.GetX(), left.GetX() + kPictureWidth / 2);
    EXPECT_EQ(right.GetY(), left.GetY());
    const testsupport::PaletteImage image = vtgaltest::ImageOf(TheVT().GetSurface());
    for (int row = 0; row < kPictureHeight; ++row)
        for (int column = 0; column < kPictureWidth; ++column)
            ASSERT_EQ(image.At(left.GetX() + column, left.GetY() + row), pixels[row * kPictureWidth + column])
                << column << "," << row;
}

} // namespace
