#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "PoolCompiler.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

namespace poolgen {

// Builds one object's record from its source in one language. Errors about
// the object itself are reported on the English pass only; those of a text
// on every language's pass.
class ObjectEncoder {
public:
    ObjectEncoder(PoolCompiler& compiler, const SourceObject& object, const LanguageTexts& language, bool englishPass)
        : m_compiler(compiler), m_object(object), m_language(language), m_englishPass(englishPass)
    {
    }

    Bytes Encode();
    // Objects whose text is a key are written again in every language file.
    static bool IsLanguageDependent(const SourceObject& object) { return object.attributes.count("text") != 0; }

private:
    bool Has(const std::string& name) const { return m_object.attributes.count(name) != 0; }
    const SourceAttribute* Attribute(const std::string& name);
    void Error(const SourcePlace& place, const std::string& message);
    std::int64_t Integer(const std::string& name, std::int64_t fallback, std::int64_t low, std::int64_t high);
    std::uint8_t U8(const std::string& name, std::uint8_t fallback) { return std::uint8_t(Integer(name, fallback, 0, 255)); }
    std::uint16_t U16(const std::string& name, std::uint16_t fallback)
    {
        return std::uint16_t(Integer(name, fallback, 0, 65535));
    }
    std::uint32_t U32(const std::string& name, std::uint32_t fallback)
    {
        return std::uint32_t(Integer(name, fallback, -2147483648LL, 4294967295LL));
    }
    std::int32_t I32(const std::string& name, std::int32_t fallback)
    {
        return std::int32_t(Integer(name, fallback, -2147483648LL, 2147483647LL));
    }
    float Float(const std::string& name, float fallback);
    std::uint8_t Colour(const std::string& name, std::uint8_t fallback);
    // The id of the object the attribute names, of one of the types; 0xFFFF
    // when the attribute is missing.
    std::uint16_t Ref(const std::string& name, std::initializer_list<std::uint8_t> types);
    std::uint16_t RefByName(const std::string& target, const SourcePlace& place, std::initializer_list<std::uint8_t> types,
                            const std::string& role);
    // The text in ISO 8859-1, padded to the given length.
    std::string Text(std::size_t maximum);
    std::string Latin1(const std::string& utf8, const SourcePlace& place, const std::string& what);
    std::vector<vtpoolwriter::Child> Children();
    std::vector<std::uint16_t> ListedChildren(std::initializer_list<std::uint8_t> types);
    std::vector<vtpoolwriter::MacroRef> Macros();
    Bytes Picture();
    // One per object type, by its type code.
    Bytes WorkingSetRecord(std::uint16_t id);
    Bytes DataMaskRecord(std::uint16_t id);
    Bytes AlarmMaskRecord(std::uint16_t id);
    Bytes ContainerRecord(std::uint16_t id);
    Bytes SoftKeyMaskRecord(std::uint16_t id);
    Bytes KeyRecord(std::uint16_t id);
    Bytes ButtonRecord(std::uint16_t id);
    Bytes InputBooleanRecord(std::uint16_t id);
    Bytes InputStringRecord(std::uint16_t id);
    Bytes InputNumberRecord(std::uint16_t id);
    Bytes InputListRecord(std::uint16_t id);
    Bytes OutputStringRecord(std::uint16_t id);
    Bytes OutputNumberRecord(std::uint16_t id);
    Bytes LineRecord(std::uint16_t id);
    Bytes RectangleRecord(std::uint16_t id);
    Bytes EllipseRecord(std::uint16_t id);
    Bytes PolygonRecord(std::uint16_t id);
    Bytes MeterRecord(std::uint16_t id);
    Bytes LinearBarGraphRecord(std::uint16_t id);
    Bytes ArchedBarGraphRecord(std::uint16_t id);
    Bytes PictureGraphicRecord(std::uint16_t id);
    Bytes NumberVariableRecord(std::uint16_t id);
    Bytes StringVariableRecord(std::uint16_t id);
    Bytes FontAttributesRecord(std::uint16_t id);
    Bytes LineAttributesRecord(std::uint16_t id);
    Bytes FillAttributesRecord(std::uint16_t id);
    Bytes InputAttributesRecord(std::uint16_t id);
    Bytes ObjectPointerRecord(std::uint16_t id);
    Bytes MacroRecord(std::uint16_t id);

    PoolCompiler& m_compiler;
    const SourceObject& m_object;
    const LanguageTexts& m_language;
    bool m_englishPass;
    std::set<std::string> m_used;
};

} // namespace poolgen
