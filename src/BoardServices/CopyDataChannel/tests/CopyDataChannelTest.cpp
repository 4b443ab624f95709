#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "CopyDataChannel/CopyDataChannel.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

struct CopyDataFixture : ::testing::Test {
    testsupport::TempDir dir{"copydata"};
    std::string path = dir.Str() + "/run/KX3 Display";
    CopyDataServer server;
    std::vector<CopyDataCommand> received;

    void SetUp() override { ASSERT_TRUE(server.Open(path)); }

    // Serves exactly one connection on a thread while the client sends.
    CopyDataSendStatus Send(std::uint32_t id, const std::u16string* arg, int* result, int answer = 7)
    {
        std::thread serving([&] {
            server.ServeOne(
                [&](const CopyDataCommand& c) {
                    received.push_back(c);
                    return answer;
                },
                5000);
        });
        auto status = CopyDataSend(id, arg, result, path);
        serving.join();
        return status;
    }
};

}  // namespace

TEST_F(CopyDataFixture, CommandIdAndArgumentArriveAndResultReturns)
{
    std::u16string arg = u"0x00008000 00000000";
    int result = 0;
    EXPECT_EQ(Send(46, &arg, &result, 1), CopyDataSendStatus::Sent);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, 46u);
    EXPECT_TRUE(received[0].hasData);
    EXPECT_EQ(received[0].argument, arg);
}

TEST_F(CopyDataFixture, EmptyArgumentSendsNoData)
{
    std::u16string empty;
    int result = 0;
    EXPECT_EQ(Send(24, &empty, &result), CopyDataSendStatus::Sent);
    EXPECT_EQ(Send(24, nullptr, &result), CopyDataSendStatus::Sent);
    ASSERT_EQ(received.size(), 2u);
    for (const auto& c : received) {
        EXPECT_FALSE(c.hasData);
        EXPECT_TRUE(c.argument.empty());
    }
}

TEST_F(CopyDataFixture, RunFolderIsPrivate)
{
    struct stat st{};
    ASSERT_EQ(::stat((dir.Str() + "/run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CopyDataChannel, NoServerMeansNotFound)
{
    testsupport::TempDir dir{"copydata"};
    int result = -1;
    EXPECT_EQ(CopyDataSend(35, nullptr, &result, dir.Str() + "/none"), CopyDataSendStatus::NotFound);
}

TEST_F(CopyDataFixture, PeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Even with the folder opened up, the socket's peer check refuses a stranger.
    ASSERT_EQ(::chmod((dir.Str() + "/run").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.Str().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    bool ran = false;
    std::thread serving([&] {
        server.ServeOne(
            [&](const CopyDataCommand&) {
                ran = true;
                return 1;
            },
            5000);
    });
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        int result = 0;
        auto status = CopyDataSend(35, nullptr, &result, path);
        ::_exit(status == CopyDataSendStatus::Sent ? 0 : 1);
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    serving.join();
    EXPECT_FALSE(ran);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 1);
}
