#pragma once

#include <cstddef>
#include <string>

#include "UISupport/UIAppField.hpp"

// A field whose object holds a text. The text is kept as last sent, so a
// text set again costs no command.
class UITextualField : public UIAppField {
public:
    // The longest text a field keeps; longer ones are cut, never refused.
    static constexpr std::size_t kMaxLength = 35;

    UITextualField() = default;
    explicit UITextualField(std::uint16_t objectId) : UIAppField(objectId) {}
    UITextualField(const UITextualField&) = default;
    UITextualField& operator=(const UITextualField&) = default;
    ~UITextualField() override = default;

    virtual bool GetValue(std::string& text) const;
    virtual bool SetValue(const std::string& text);

protected:
    const std::string& StoredValue() const { return m_value; }
    // For operator input, which the terminal already shows.
    void StoreValue(std::string text) { m_value = std::move(text); }

private:
    std::string m_value;
};
