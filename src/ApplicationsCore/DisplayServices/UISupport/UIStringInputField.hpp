#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UITextualField.hpp"

class UIHandlerRouter;
class UIStringChangeEvent;

// An Input String: keeps what the operator typed, trimmed of spaces.
class UIStringInputField : public UITextualField {
public:
    // The input attributes object whose validation string lists the
    // characters an operator may not type into run-time input strings.
    static constexpr std::uint16_t kRefusedCharactersObject = 4112;

    UIStringInputField(UIHandlerRouter& router, std::uint16_t objectId);
    ~UIStringInputField() override;
    UIStringInputField(const UIStringInputField&) = delete;
    UIStringInputField& operator=(const UIStringInputField&) = delete;

    void OnStringChange(UIStringChangeEvent* event);

    // The refused characters for a language code: a code page's own
    // non-printing and section bytes come on top of the base set.
    static std::string RefusedCharacters(const std::string& language);
    // Points the refused characters at the current global language.
    static void SendInvalidCharacters();

    static void GetObjectRecord(std::uint16_t objectId, const std::uint8_t*& record, std::uint32_t& size);

private:
    UIHandlerRouter& m_router;
    std::uint32_t m_changeDelegate;
};

// Leading and trailing spaces off; only the space counts as blank.
std::string UITrimSpaces(const std::string& text);
