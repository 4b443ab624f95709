#pragma once

#include <cstdint>

// Something that reads its content from a file, either the base content or a
// translation of its texts into a language ("en", "de").
class ILoadable {
public:
    virtual ~ILoadable() = default;
    virtual std::int32_t Load(bool translation, const char* languageCode) = 0;
};
