#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport/ReferenceCrc.hpp"

namespace testsupport {

// A data device that keeps curve data sets, scripted from the frame table of
// the display's proprietary exchange: written from that table alone, so a
// firmware that misreads it and a device that shares its code cannot agree
// by accident. Frames are the eight data bytes [0x4F][group][step][3-7].
class ScriptedDataDevice {
public:
    using Frame = std::array<std::uint8_t, 8>;

    struct Script {
        std::uint8_t openAnswer = 0;      // reply 0
        std::uint32_t capacity = 0x40000;
        std::uint8_t confirmAnswer = 1;   // reply 1
        std::uint8_t referenceAnswer = 1; // reply 2
        std::uint8_t startAnswer = 1;     // reply 4
        bool silent = false;
        // What the device sends when the display receives.
        std::vector<std::uint8_t> data;
        double latitude = 0.0;
        double longitude = 0.0;
        bool wrongCrc = false;
        // Overrides of the size frame it announces (0xFFFFFFFF: the true one).
        std::uint32_t announcedFrames = 0xFFFFFFFF;
        std::uint32_t announcedBytes = 0xFFFFFFFF;
        // Answers the first full block with "send it again" once.
        bool refuseFirstBlock = false;
        // Answers the reference point's last frame with its own abort.
        bool abortOnReference = false;
        // Leaves out the data frame with this number (from 0) the first time.
        int dropFrame = -1;
        // As a receiver: answer the CRC with "no match" whatever it is, or
        // not at all.
        bool rejectCrc = false;
        bool ignoreCrc = false;
    };

    explicit ScriptedDataDevice(Script script) : script_(std::move(script)) {}

    // Everything the display sent, in order.
    std::vector<Frame> heard;
    // As a receiver: the bytes and the acknowledgements it gave.
    std::vector<std::uint8_t> received;
    std::vector<std::uint8_t> acknowledgements;
    std::uint32_t sizeFrames = 0;
    std::uint32_t sizeBytes = 0;
    bool crcSeen = false;
    int crcFrames = 0;
    bool crcMatched = false;
    std::uint16_t displayCrc = 0;
    // The reference point the display sent, and the data set number.
    std::array<std::uint8_t, 16> reference{};
    std::uint8_t setNumber = 0;
    bool aborted = false;
    // As a sender: the display's verdict on the CRC (-1 none yet).
    int crcResult = -1;

    std::vector<Frame> Hear(const Frame& f)
    {
        heard.push_back(f);
        std::vector<Frame> out;
        if (script_.silent || f[0] != 0x4F)
            return out;
        const std::uint8_t group = f[1];
        const std::uint8_t step = f[2];
        if (group == 0x17) {
            switch (step) {
            case 0:
                setNumber = f[3];
                out.push_back(Make(0x18, 0, {script_.openAnswer, std::uint8_t(script_.capacity >> 24),
                                             std::uint8_t(script_.capacity >> 16), std::uint8_t(script_.capacity >> 8),
                                             std::uint8_t(script_.capacity)}));
                break;
            case 1: out.push_back(Make(0x18, 1, {script_.confirmAnswer})); break;
            case 2:
                if (f[3] >= 1 && f[3] <= 4)
                    std::memcpy(reference.data() + (f[3] - 1) * 4, f.data() + 4, 4);
                if (f[3] == 4)
                    out.push_back(script_.abortOnReference ? Make(0x18, 5, {})
                                                           : Make(0x18, 2, {script_.referenceAnswer}));
                break;
            case 3: {
                std::uint8_t point[16];
                std::memcpy(point, &script_.latitude, 8);
                std::memcpy(point + 8, &script_.longitude, 8);
                for (std::uint8_t i = 1; i <= 4; ++i) {
                    const std::uint8_t* q = point + (i - 1) * 4;
                    out.push_back(Make(0x18, 3, {i, q[0], q[1], q[2], q[3]}));
                }
                break;
            }
            case 4:
                out.push_back(Make(0x18, 4, {script_.startAnswer}));
                if (script_.startAnswer == 1)
                    out.push_back(SizeFrame());
                break;
            case 5: aborted = true; break;
            default: break;
            }
            return out;
        }
        if (group != 0x15)
            return out;
        switch (step) {
        case 1:  // the display sends
            sizeFrames = std::uint32_t(f[3]) << 8 | f[4];
            sizeBytes = std::uint32_t(f[5]) << 16 | std::uint32_t(f[6]) << 8 | f[7];
            received.clear();
            blockFill_ = 0;
            out.push_back(Make(0x15, 16, {1}));
            break;
        case 2: {
            const std::size_t n = std::min<std::size_t>(5, sizeBytes - received.size());
            received.insert(received.end(), f.begin() + 3, f.begin() + 3 + static_cast<std::ptrdiff_t>(n));
            blockFill_ += n;
            const bool all = received.size() >= sizeBytes;
            if (blockFill_ >= 120 || all) {
                if (script_.refuseFirstBlock && !refused_) {
                    refused_ = true;
                    received.resize(received.size() - blockFill_);
                    blockFill_ = 0;
                    acknowledgements.push_back(0);
                    out.push_back(Make(0x15, 32, {0}));
                    break;
                }
                blockFill_ = 0;
                acknowledgements.push_back(all ? 2 : 1);
                out.push_back(Make(0x15, 32, {acknowledgements.back()}));
            }
            break;
        }
        case 3:
            crcSeen = true;
            ++crcFrames;
            displayCrc = std::uint16_t(f[5] << 8 | f[6]);
            crcMatched = displayCrc == ReferenceCrc16Mcrf4xx(received.data(), received.size());
            if (!script_.ignoreCrc)
                out.push_back(Make(0x15, 48, {std::uint8_t(crcMatched && !script_.rejectCrc ? 1 : 0)}));
            break;
        case 16:  // the display accepts what the device sends
            if (f[3] == 1)
                SendBlock(out);
            break;
        case 32:
            if (f[3] == 0) {
                sent_ -= lastBlock_;
                SendBlock(out);
            } else if (f[3] == 1) {
                SendBlock(out);
            } else if (f[3] == 2) {
                std::uint16_t crc = ReferenceCrc16Mcrf4xx(script_.data.data(), script_.data.size());
                if (script_.wrongCrc)
                    crc ^= 0x0001;
                out.push_back(Make(0x15, 3, {0, 0, std::uint8_t(crc >> 8), std::uint8_t(crc)}));
            }
            break;
        case 48: crcResult = f[3]; break;
        default: break;
        }
        return out;
    }

    // What came of the exchange once it has ended with a CRC or an abort,
    // as a line for a tool to print; empty while it runs.
    std::string Outcome() const
    {
        char line[160];
        if (aborted) {
            std::snprintf(line, sizeof line, "the display aborted the exchange of data set %u", unsigned(setNumber));
        } else if (crcSeen && !script_.ignoreCrc) {
            const std::uint16_t own = ReferenceCrc16Mcrf4xx(received.data(), received.size());
            std::snprintf(line, sizeof line, "received %zu bytes, CRC 0x%04X, the display's CRC 0x%04X: %s",
                          received.size(), unsigned(own), unsigned(displayCrc),
                          crcMatched ? "they match" : "they differ");
        } else if (crcResult >= 0) {
            const std::size_t n = std::min(sent_, script_.data.size());
            std::snprintf(line, sizeof line, "sent %zu bytes, CRC 0x%04X, the display found it %s", n,
                          unsigned(ReferenceCrc16Mcrf4xx(script_.data.data(), n)),
                          crcResult == 1 ? "matching" : "not matching");
        } else {
            return {};
        }
        return line;
    }
    // Whether the CRCs of an ended exchange matched.
    bool Matched() const
    {
        if (aborted)
            return false;
        if (crcSeen && !script_.ignoreCrc)
            return crcMatched && !script_.rejectCrc;
        return crcResult == 1;
    }

    static Frame Make(std::uint8_t group, std::uint8_t step, std::initializer_list<std::uint8_t> params)
    {
        Frame f{0x4F, group, step, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::size_t i = 3;
        for (std::uint8_t p : params)
            f[i++] = p;
        return f;
    }

private:
    Frame SizeFrame() const
    {
        const std::uint32_t bytes =
            script_.announcedBytes != 0xFFFFFFFF ? script_.announcedBytes : std::uint32_t(script_.data.size());
        const std::uint32_t frames =
            script_.announcedFrames != 0xFFFFFFFF ? script_.announcedFrames : (std::uint32_t(script_.data.size()) + 4) / 5;
        return Make(0x15, 1, {std::uint8_t(frames >> 8), std::uint8_t(frames), std::uint8_t(bytes >> 16),
                              std::uint8_t(bytes >> 8), std::uint8_t(bytes)});
    }

    void SendBlock(std::vector<Frame>& out)
    {
        const std::size_t block = std::min<std::size_t>(120, script_.data.size() - std::min(sent_, script_.data.size()));
        for (std::size_t at = 0; at < block; at += 5) {
            Frame f = Make(0x15, 2, {});
            const std::size_t n = std::min<std::size_t>(5, block - at);
            std::memcpy(f.data() + 3, script_.data.data() + sent_ + at, n);
            if (static_cast<int>(framesSent_++) == script_.dropFrame)
                continue;
            out.push_back(f);
        }
        sent_ += block;
        lastBlock_ = block;
    }

    Script script_;
    std::size_t blockFill_ = 0;
    std::size_t sent_ = 0;
    std::size_t lastBlock_ = 0;
    std::size_t framesSent_ = 0;
    bool refused_ = false;
};

}  // namespace testsupport
