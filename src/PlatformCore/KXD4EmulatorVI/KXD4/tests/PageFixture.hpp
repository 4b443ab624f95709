#pragma once

#include "ControllerFixture.hpp"
#include "LanguageFolder.hpp"

#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwRings.hpp"

#include <string>
#include <vector>

// The display's own pages as a controller would see them: the shipped
// English file loaded, the pass's key set by hand, the local queue drained
// into the raster, and the texts of the last posted list read back.
class PageFixture : public ControllerFixture, protected LanguageFiles {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        CmdLocalReset();
        CmdReset();
    }
    void LoadShipped()
    {
        InstallShipped();
        ASSERT_EQ(LangInit(), 0);
        ASSERT_EQ(LangSelect(1), 1);
    }
    static void Drain()
    {
        for (int guard = 0; guard < 5000; ++guard)
            if (LocalCmdPoll() == 1)
                return;
        FAIL() << "the local queue does not drain";
    }
    // The texts of the text records of the list being built or last posted.
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const std::uint8_t* at = gCmdBuf; at[0] != 0; at += at[1] + 2)
            if (at[2] == 0x14)
                out.emplace_back(reinterpret_cast<const char*>(at + 3), at[1] - 1u);
        return out;
    }
    // The texts of the records waiting in the local queue, oldest first.
    static std::vector<std::string> QueuedTexts()
    {
        std::vector<std::string> out;
        const RingState& rings = Rings();
        auto take = [&](const std::uint8_t* at) {
            if (at[2] == 0x14)
                out.emplace_back(reinterpret_cast<const char*>(at + 3), at[1] - 1u);
        };
        for (std::uint32_t i = rings.localRead; i != rings.localWrite; i = (i + 1) % rings.local.size()) {
            const std::uint8_t* p = rings.local[i];
            if (p == nullptr)
                continue;
            if (p >= gCmdBuf && p < gCmdBuf + kCmdBufBytes)
                for (const std::uint8_t* at = p; at[0] != 0; at += at[1] + 2)
                    take(at);
            else
                take(p);
        }
        return out;
    }
    static bool Queued(const std::string& text)
    {
        for (const std::string& t : QueuedTexts())
            if (t == text)
                return true;
        return false;
    }
    static bool Shows(const std::string& text)
    {
        for (const std::string& t : Texts())
            if (t == text)
                return true;
        return false;
    }
    // One step with `key` as the pass's key (0 none).
    template <typename Step>
    static void Press(Step step, char key)
    {
        Fw().keyIndex = key == 0 ? 0 : KeyIndexOf(key);
        Fw().keyCharacter = key;
        step();
        Fw().keyIndex = 0;
        Fw().keyCharacter = 0;
    }
};
