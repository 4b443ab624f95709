#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GDRBusinessLogic/SequenceManagerLog.hpp"
#include "GDRBusinessLogic/SequenceRecords.hpp"
#include "MissionAutomationFixture.hpp"
#include "SentJournal.hpp"
#include "SequenceSetupRoot.hpp"
#include "TrackingTones/GuidanceSound.hpp"

// The business logic task with stored headland sequences in a setup root,
// the sequence manager's destinations and every sound recorded, and track
// data that carry the boundary transitions, the turn point and the
// collision check as track and error computes them.
namespace gdrbltest {

// Every destination of the sequence manager, into one journal, from the task's thread.
class LockedJournal {
public:
    class Destination : public ClientAssociation {
    public:
        Destination(LockedJournal& journal, std::uint32_t to) : ClientAssociation(0), m_journal(journal), m_to(to) {}
        std::uint32_t SendMessage(const void* message, std::int32_t timeout, std::uint32_t) override
        {
            const auto* b = static_cast<const std::uint8_t*>(message);
            std::uint32_t length = 0;
            std::memcpy(&length, b + 4, 4);
            std::lock_guard<std::mutex> guard(m_journal.m_lock);
            m_journal.m_sent.push_back({m_to, timeout, Bytes(b, b + length)});
            return SC_SUCCESS;
        }

    private:
        LockedJournal& m_journal;
        std::uint32_t m_to;
    };

    std::vector<Journaled> Take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto out = m_sent;
        m_sent.clear();
        return out;
    }

private:
    std::mutex m_lock;
    std::vector<Journaled> m_sent;
};

// What the guidance tasks asked of the sound manager.
class SoundRecorder : public IGuidanceSound {
public:
    struct Call {
        std::string what;  // "sound <id>", "tone <Hz>", "stop <serial>"
        std::uint16_t count = 0;
        std::uint16_t on = 0;
        std::uint16_t off = 0;
        std::int32_t priority = 0;
        std::int32_t volume = 0;
        std::int32_t node = 0;
        std::int32_t serial = 0;
    };
    std::int32_t PlaySingleSound(std::uint16_t soundId, std::uint16_t count, std::uint16_t intervalMs,
                                 std::int32_t priority, std::int32_t volumeLevel, std::int32_t node) override
    {
        return Add({"sound " + std::to_string(soundId), count, intervalMs, 0, priority, volumeLevel, node});
    }
    std::int32_t PlaySimpleTone(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs,
                                std::uint16_t offTimeMs, std::int32_t priority, std::uint8_t volume,
                                std::int32_t node) override
    {
        return Add({"tone " + std::to_string(frequency), count, onTimeMs, offTimeMs, priority, volume, node});
    }
    std::int32_t StopSound(std::int32_t serial) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back({"stop " + std::to_string(serial)});
        return m_playing.erase(serial) != 0 ? 1 : 0;
    }
    std::int32_t IsSoundPlaying(std::int32_t serial) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_playing.count(serial) != 0 ? 1 : 0;
    }
    // Level n plays at volume 10 n.
    std::uint8_t GetVolumeLevel(std::int32_t level) override { return static_cast<std::uint8_t>(10 * level); }

    std::vector<Call> Take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto out = m_calls;
        m_calls.clear();
        return out;
    }
    static std::vector<std::string> What(const std::vector<Call>& calls)
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            out.push_back(c.what);
        return out;
    }

private:
    std::int32_t Add(Call call)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        call.serial = ++m_serial;
        m_playing.insert(call.serial);
        m_calls.push_back(call);
        return call.serial;
    }
    std::mutex m_lock;
    std::vector<Call> m_calls;
    std::set<std::int32_t> m_playing;
    std::int32_t m_serial = 100;
};

// A transition ahead, and one passed with the next one ahead (mm).
inline TransitionReport Ahead(std::uint32_t type, double distance)
{
    TransitionReport r;
    r.futureTransition = type;
    r.futureDistance = distance;
    r.futureValid = 1;
    return r;
}
inline TransitionReport Passed(std::uint32_t type, double behind, std::uint32_t next = 16, double nextAhead = 90000.0)
{
    TransitionReport r = Ahead(next, nextAhead);
    r.pastTransition = type;
    r.pastDistance = behind;
    r.pastValid = 1;
    return r;
}

class HeadlandFixture : public MissionAutomationFixture {
protected:
    static constexpr std::uint32_t HEADLAND_ENTRY = 4;
    static constexpr std::uint32_t HEADLAND_EXIT = 16;
    static constexpr std::uint32_t PASSABLE_ENTRY = 8;

    void SetUp() override
    {
        SequenceManagerLog().ResetAndStart();
        MissionAutomationFixture::SetUp();
        facilities = 0x7E000000;
        destinations.reserve(SequenceManager::CLIENT_COUNT);
        for (std::uint32_t c = 0; c < SequenceManager::CLIENT_COUNT; ++c)
            destinations.emplace_back(journal, c);
        // The task waits for its next message: it sees the recorders from then on.
        for (std::uint32_t c = 0; c < SequenceManager::CLIENT_COUNT; ++c)
            if (c != SequenceManager::CLIENT_BUSINESS_LOGIC)
                Sequences().SetClient(static_cast<SequenceManager::Client>(c), &destinations[c]);
        Sequences().SetSound(&sound);
        task->GetIVRAMode().GetBoundaryAlarms().SetSound(&sound);
    }
    void TearDown() override
    {
        MissionAutomationFixture::TearDown();
        setupRoot.reset();
    }

    // The setup root with the sequences stored so far.
    void GiveRoot()
    {
        auto m = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
        m.DataObject = setupRoot->root;
        Post(m);
    }
    void Associate(std::uint32_t transition, const BDC_ERID& id, double offset = 0.0)
    {
        Message(ImageBuilder(MT_GDR_UI_UPDATE, sizeof(SequenceAssociationMessage))
                    .Put<std::uint32_t>(20, UI_MA_SEQUENCE_ASSOCIATED)
                    .Put(28, SequenceERIDToTag(id))
                    .Put(44, transition)
                    .Put(48, offset));
    }
    // Active with the vehicle letting every function be commanded.
    void Activate()
    {
        ASSERT_NO_FATAL_FAILURE(ReachActive());
        ExitCode(0, 0);
        Take();
        journal.Take();
        sound.Take();
    }
    // A computed fix on the line, forward at 2 m/s, with the headland and
    // passable transitions given.
    static TrackData::Fix At(const TransitionReport& headland, const TransitionReport& passable = {})
    {
        TrackData::Fix fix = Good();
        fix.transitions[0] = headland;
        fix.transitions[1] = passable;
        return fix;
    }
    // New boundary data: the automation leaves Active and everything
    // scheduled is dropped; the operator resumes.
    void NewBoundaries()
    {
        TrackData::Fix fix = At({});
        fix.boundariesChanged = 1;
        Drive(fix);
        ASSERT_EQ(State(), ENABLED);
        // The disengaged tone's 500 ms.
        Advance(Task::TONE_DELAY_MS, 1);
        // The change counts until the next track data.
        Drive(At({}));
        Resume();
        ASSERT_EQ(State(), ACTIVE);
        Advance(Task::TONE_DELAY_MS, 1);
        Take();
    }

    // The sequence manager's commands and reports, in order, as text;
    // the boundary distance, association and list reports left out.
    std::vector<std::string> Events(bool counters = true)
    {
        std::vector<std::string> out;
        for (const Journaled& j : journal.Take()) {
            char text[96] = {};
            switch (j.Kind()) {
            case UI_MA_EXECUTE_SEQUENCE: std::snprintf(text, sizeof text, "ui-execute %u", j.bytes[44]); break;
            case MT_MA_EXECUTE_SEQUENCE:
                if (counters || j.bytes[20] == 0)
                    std::snprintf(text, sizeof text, "execute %u", j.bytes[20]);
                else
                    std::snprintf(text, sizeof text, "execute");
                break;
            case MT_MA_RUN_FUNCTION:
                if (counters)
                    std::snprintf(text, sizeof text, "run 0x%x/%u", j.Word(24), j.bytes[20]);
                else
                    std::snprintf(text, sizeof text, "run 0x%x", j.Word(24));
                break;
            case MT_GUIDANCE_TONE_EVENT_NOTIFY: std::snprintf(text, sizeof text, "tone event %u", j.Word(20)); break;
            case UI_MA_SEQUENCE_ERROR:
                std::snprintf(text, sizeof text, "error %u/%u exit %u", j.Word(44), j.Word(48), j.Word(52));
                break;
            case UI_MA_FUNCTION_ERROR: std::snprintf(text, sizeof text, "skipped 0x%x", j.Word(44)); break;
            case 0x0201001F: std::snprintf(text, sizeof text, "item %u 0x%x", j.Word(20), j.Word(24)); break;
            default: continue;
            }
            out.emplace_back(text);
        }
        return out;
    }
    const SequenceManager::Slot& Slot(std::uint32_t i) { return Sequences().GetSlots()[i]; }

    std::unique_ptr<SequenceSetupRoot> setupRoot = std::make_unique<SequenceSetupRoot>();
    LockedJournal journal;
    std::vector<LockedJournal::Destination> destinations;
    SoundRecorder sound;
};

}  // namespace gdrbltest
