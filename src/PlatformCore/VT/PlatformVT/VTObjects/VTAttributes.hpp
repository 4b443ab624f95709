#pragma once

#include <cstdint>
#include <string>

#include "VTObjects/VTObject.hpp"

// Attribute objects: never drawn, they describe how other objects draw or
// take input. Drawing objects look them up by id each time they draw.

// Font, line and fill attributes: a colour, then their own fields.
class VTGraphicAttributes : public VTObjectWithMacros {
public:
    std::uint8_t GetColour() const { return m_colour; }

protected:
    // A record of fixed fields, then the macro list. Self::Fields (io) hands
    // each fixed field, in record order, to io.
    template <typename Self> std::uint32_t ParseRecord(Self& self, const std::uint8_t*& cursor, std::uint32_t& remaining);
    template <typename Self> std::uint32_t EmitRecord(Self& self, std::uint8_t* buffer);

    std::uint8_t m_colour = 0;
};

class VTFontAttribute : public VTGraphicAttributes {
public:
    // Style bits 5 and 6: flashing inverted, flashing hidden.
    static constexpr std::uint8_t kFlashingStyles = 0x60;

    VTFontAttribute() = default;
    VTFontAttribute(const VTFontAttribute&) = delete;
    VTFontAttribute& operator=(const VTFontAttribute&) = delete;
    ~VTFontAttribute() override;

    std::uint8_t GetType() const override { return VT_TYPE_FONT_ATTRIBUTES; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 7 + VTObjectWithMacros::GetSerializedSize(); }
    std::uint32_t CheckReferences() override;

    virtual std::uint32_t CheckChangeFontAttributes(std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                                    std::uint8_t style);
    virtual std::uint32_t ChangeFontAttributes(std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                               std::uint8_t style);

    bool IsFontTypeAllowed(std::uint8_t type) const;
    std::uint8_t GetSize() const { return m_size; }
    std::uint8_t GetFontType() const { return m_fontType; }
    std::uint8_t GetStyle() const { return m_style; }
    bool IsFlashingRegistered() const { return m_flashing; }
    template <typename IO> void Fields(IO&& io)
    {
        io(m_colour);
        io(m_size);
        io(m_fontType);
        io(m_style);
    }

private:
    // The flags of Change Font Attributes: 0x40 colour, 0x1000 size, 0x4000
    // type, 0x8 style.
    std::uint32_t ValueFlags(std::uint8_t colour, std::uint8_t size, std::uint8_t type, std::uint8_t style) const;
    static bool StyleAllowed(std::uint8_t style);
    // Enters or leaves the terminal's flashing objects by the style.
    void UpdateFlashing();

    std::uint8_t m_size = 0;
    std::uint8_t m_fontType = 0;
    std::uint8_t m_style = 0;
    bool m_flashing = false;
};

class VTLineAttribute : public VTGraphicAttributes {
public:
    std::uint8_t GetType() const override { return VT_TYPE_LINE_ATTRIBUTES; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 7 + VTObjectWithMacros::GetSerializedSize(); }

    virtual std::uint32_t CheckChangeLineAttributes(std::uint8_t colour, std::uint8_t width, std::uint16_t art);
    virtual std::uint32_t ChangeLineAttributes(std::uint8_t colour, std::uint8_t width, std::uint16_t art);

    std::uint8_t GetWidth() const { return m_width; }
    std::uint16_t GetLineArt() const { return m_art; }
    template <typename IO> void Fields(IO&& io)
    {
        io(m_colour);
        io(m_width);
        io(m_art);
    }

private:
    std::uint8_t m_width = 1;
    std::uint16_t m_art = 0xFFFF;
};

class VTFillAttribute : public VTGraphicAttributes {
public:
    std::uint8_t GetType() const override { return VT_TYPE_FILL_ATTRIBUTES; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 7 + VTObjectWithMacros::GetSerializedSize(); }
    std::uint32_t CheckReferences() override;

    virtual std::uint32_t CheckChangeFillAttributes(std::uint8_t type, std::uint8_t colour, std::uint16_t pattern);
    virtual std::uint32_t ChangeFillAttributes(std::uint8_t type, std::uint8_t colour, std::uint16_t pattern);

    std::uint8_t GetFillType() const { return m_fillType; }
    std::uint16_t GetPatternId() const { return m_pattern; }
    template <typename IO> void Fields(IO&& io)
    {
        io(m_fillType);
        io(m_colour);
        io(m_pattern);
    }

private:
    bool PatternExists(std::uint16_t pattern) const;

    std::uint8_t m_fillType = 0;
    std::uint16_t m_pattern = kNoId;
};

class VTInputAttribute : public VTObjectWithMacros {
public:
    // An 8-bit length: no more characters than that, in any pool.
    static constexpr std::uint32_t kMaxLength = 255;

    std::uint8_t GetType() const override { return VT_TYPE_INPUT_ATTRIBUTES; }
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override
    {
        return 5 + static_cast<std::uint32_t>(m_characters.size()) + VTObjectWithMacros::GetSerializedSize();
    }
    std::uint32_t CheckReferences() override;

    virtual std::uint32_t CheckChangeString(const std::uint8_t* text, std::uint32_t length);
    virtual std::uint32_t ChangeString(const std::uint8_t* text, std::uint32_t length);

    bool IsValidCharacter(std::uint8_t c) const;
    // The first n source characters that are valid, NUL-terminated; how many.
    std::uint32_t FilterString(std::uint32_t n, const std::uint8_t* source, std::uint8_t* destination) const;
    const std::string& GetCharacters() const { return m_characters; }
    bool IsListValid() const { return m_validationType == 0; }

private:
    bool IsProprietary() const;

    // As received: 0 the listed characters are the valid ones, 1 the invalid.
    std::uint8_t m_validationType = 0;
    std::string m_characters;
};
