#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOName.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "VTCanFixture.hpp"
#include "VTServerStages.hpp"
#include "VTObjects/VTObjectServices.hpp"

namespace vtserver_test {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kWorkingSetAddress = 0x80;
constexpr std::uint8_t kClientAddress = 0x30;

inline bool PlentyOfMemory(std::uint64_t* available)
{
    *available = 64u << 20;
    return true;
}

// The terminal's nodes, both stages running, a scripted working set at 0x80
// and one of the display's own clients at 0x30 on the implement bus.
class VTServerFixture : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        VTResponseMakerSetMemoryProc(&PlentyOfMemory);
        VTLastGoodObjectResetForTest();
        VT& vt = TheVT();
        ASSERT_TRUE(vt.GetHandConnection().Initialize("VTHandConTest", 256, 16));
        ASSERT_TRUE(vt.GetConnection().Initialize("VTConTest", 256, 16));
        // Started as the program starts it, its own pools in place: a
        // terminal used without its start keeps what the test before left
        // (the regions a destroyed terminal freed, still listed by its
        // proprietary regions pool; a pool deleted while in front still
        // named as the active one, with none of the terminal's own to go
        // back to).
        vt.Initialize();
        stages = std::make_unique<VTServerStages>();
        Init();
        StartWorkingSet(kWorkingSetAddress);
        ws->SetTerminal(kVtAddress);
        handle = ISOFindNodeByAddress(kWorkingSetAddress, 1, 0);
        ASSERT_NE(handle, ISO_NO_NODE);

        StartDisplayClient(kClientAddress, &client);
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        CANBypass_Close(client);
        ws.reset();
        stages.reset();
        VT& vt = TheVT();
        vt.ResourceLock().Take();
        for (std::uint16_t id : {std::uint16_t(handle), std::uint16_t(client)})
            if (vt.GetObjectPool(id) != nullptr)
                vt.OnDeleteObjectPool(id, true);
        vt.ResourceLock().Give();
        VTCanFixture::TearDown();
        vt.Destroy();
        VTResponseMakerSetMemoryProc(nullptr);
    }

    template <typename F> auto Locked(F f)
    {
        VT& vt = TheVT();
        vt.ResourceLock().Take();
        auto result = f(vt);
        vt.ResourceLock().Give();
        return result;
    }

    // Every notice of the settings pool closed, so that the next one raised
    // can be told apart.
    void CloseSettingsNotices()
    {
        Locked([](VT& vt) {
            while (!vt.GetUserSettings().GetNotices().empty())
                vt.GetUserSettings().CloseNotice();
            return 0;
        });
    }
    // Sends and waits for the answer with that function code.
    Bytes Ask(const Bytes& bytes)
    {
        EXPECT_EQ(ws->Send(bytes), 0u);
        Passes();
        Bytes answer;
        EXPECT_TRUE(ws->WaitForResponse(bytes[0], &answer)) << std::hex << int(bytes[0]);
        return answer;
    }
    // The working set uploads the pool and waits until the terminal has
    // parsed it up to the object last.
    void Upload(const Bytes& pool, std::uint16_t last = 1001)
    {
        Bytes transfer = {0x11};
        transfer.insert(transfer.end(), pool.begin(), pool.end());
        const std::uint32_t before = ws->SessionsDone();
        ASSERT_EQ(ws->Send(transfer), 0u);
        ASSERT_TRUE(testsupport::WaitFor([&] { return ws->SessionsDone() > before; }, 30s));
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return Locked([&](VT& vt) {
                VTObjectPool* registered = vt.GetObjectPool(handle);
                return registered != nullptr && registered->IsInTransfer() && registered->FindObject(last) != nullptr;
            });
        }));
    }

    // As the display's own client: the bytes straight into the bypass path.
    void FromClient(const Bytes& bytes)
    {
        CANBypassMessage message{};
        message.senderNode = client;
        message.senderNode2 = client;
        message.dataLength = std::uint32_t(bytes.size());
        VTCanReceiveMessage(bytes.data(), &message);
    }
    Bytes ClientAnswer(std::uint8_t code) { return VTBypassInbox::Instance().Take(code); }

    // An accepted pool stays behind the screen shown until something
    // brings it forward: here the operator, choosing it in the working-set
    // menu.
    void ChooseWorkingSet(std::uint8_t pool)
    {
        VT& vt = TheVT();
        vt.MessageLock().Take();
        vt.ResourceLock().Take();
        vt.ChangeActivePool(kOperatorChoice, pool, 0xFFFF);
        vt.ResourceLock().Give();
        vt.MessageLock().Give();
    }
    static constexpr std::uint32_t kOperatorChoice = 3;

    std::unique_ptr<VTServerStages> stages;
    std::uint8_t handle = ISO_NO_NODE;
    std::uint8_t client = ISO_NO_NODE;
};

} // namespace vtserver_test
