#pragma once

#include "OSWrapper/DebugPrint.hpp"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Collects the debug output for one scope instead of writing it to stderr.
class DebugCapture {
public:
    DebugCapture()
    {
        previous_ = SetDebugOutputSink([this](std::string_view text) {
            std::lock_guard<std::mutex> guard(mutex_);
            texts_.emplace_back(text);
        });
    }
    ~DebugCapture() { SetDebugOutputSink(std::move(previous_)); }

    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return texts_;
    }
    std::string All()
    {
        std::string all;
        for (const auto& text : Texts())
            all += text;
        return all;
    }
    std::size_t Count(std::string_view text)
    {
        std::size_t n = 0;
        for (const auto& t : Texts())
            n += t == text ? 1 : 0;
        return n;
    }
    bool Contains(std::string_view text) { return All().find(text) != std::string::npos; }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        texts_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    DebugOutputSink previous_;
};
