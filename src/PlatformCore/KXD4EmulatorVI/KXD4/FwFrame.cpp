#include "KXD4/FwFrame.hpp"

#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwRings.hpp"

#include <cstdio>

namespace {

constexpr std::uint8_t kPageControl = 0x10;
constexpr std::uint16_t kHeadingText = 5;

std::uint16_t Get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// The line count of a kind-1 record, 0 for any other record.
std::uint16_t Lines(std::uint16_t text)
{
    const std::uint8_t* record = LangGetRecord(text);
    if (record == nullptr || Get16(record) != 1)
        return 0;
    return Get16(record + 2);
}

// Item i of a text with its font; false when there is none.
bool Item(std::uint16_t text, std::uint16_t index, const char*& string, std::uint8_t& font)
{
    std::uint8_t item[kLangItemBytes];
    string = LangGetItem(text, index, item);
    font = item[4] != 0 ? item[4] : 12;
    return string != nullptr;
}

void DrawLine(std::uint16_t text, std::uint16_t index)
{
    const char* string = nullptr;
    std::uint8_t font = 12;
    if (!Item(text, index, string, font))
        return;
    gTxtFont = font;
    CmdText80(string);
}

// Up to `most` lines of a kind-1 text from row `top` downward by 18.
void DrawLines(std::uint16_t text, std::int16_t top, std::int16_t x, std::uint16_t most)
{
    const std::uint16_t lines = Lines(text);
    for (std::uint16_t i = 0; i < lines && i < most; ++i) {
        gTxtRow = static_cast<std::int16_t>(top - 18 * i);
        gTxtX = x;
        DrawLine(text, i);
    }
}

void PopupHead(std::uint8_t code, std::uint8_t layout, std::uint8_t sound, std::uint8_t symbol, std::int16_t centre)
{
    CmdReset();
    CmdBeginPopup(code, layout);
    if (sound != 0)
        CmdSound(sound);
    gTxtInverse = 0;
    gTxtRow = 294;
    gTxtX = 10100;
    gTxtVAlign = 0;
    DrawLine(kHeadingText, 0);
    CmdRule(294);
    CmdRule(210);
    CmdSymbol(5, 213, 0, symbol, 0);
    char id[16];
    std::snprintf(id, sizeof id, "ID %d", code);
    gTxtRow = 273;
    gTxtX = static_cast<std::int16_t>(10000 + centre);
    gTxtFont = 14;
    CmdText80(id);
}

void PopupKey(std::uint16_t key)
{
    gTxtRow = 0;
    gTxtX = 1;
    ItemDrawRow(key);
    CmdRowMarker(0);
    CmdRule(42);
}

void PopupPost()
{
    CmdEnd();
    CmdPostLocal(gCmdBuf);
}

void PopupBody(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body, std::uint16_t key,
               std::uint8_t sound, std::uint8_t symbol, bool withKey)
{
    PopupHead(code, layout, sound, symbol, 145);
    DrawLines(title, 255, 10145, 0xFFFF);
    DrawLines(body, 180, 1, 8);
    if (withKey)
        PopupKey(key);
    PopupPost();
}

} // namespace

void PageRules(std::uint8_t mask)
{
    static constexpr std::int16_t kRows[7] = {294, 252, 210, 168, 126, 84, 42};
    static constexpr std::uint8_t kClear[] = {kOwnSource, 3, kPageControl, 12, 255, kOwnSource, 1, 0x1B,
                                              kOwnSource, 2, kPageControl, 0, 0, 255};
    CmdPostLocal(kClear);
    for (unsigned bit = 0; bit < 7; ++bit)
        if ((mask >> bit & 1) != 0)
            CmdRule(kRows[bit]);
}

void PageNumber(std::int16_t number)
{
    if (number == 0 || number >= 1000)
        return;
    if (number == -1 || number == 99) {
        CmdFillRect(149, 297, 51, 20, false);
        CmdTextAt(number == -1 ? "MENU" : "PAGE", 154, 297, 16, 1);
        return;
    }
    if (number < 0)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "PAGE %u", static_cast<unsigned>(number));
    CmdFillRect(135, 297, 65, 20, false);
    CmdTextAt(text, 140, 297, number < 10 ? 16 : 12, 1);
}

void PageHeader(std::int16_t number, std::uint8_t mask, std::uint16_t title, std::uint8_t kind, std::uint16_t tab)
{
    CmdReset();
    CmdBegin(kind);
    PageRules(mask);
    gTxtFont = 16;
    gTxtRow = 294;
    gTxtInverse = 1;
    gTxtVAlign = 0;
    struct Tab {
        const char* text;
        std::int16_t bar;
        std::int16_t room;
    };
    const std::uint16_t which = tab & 0x7FFF;
    const Tab tabs[] = {{" SETUP ", 58, 60}, {" RUN ", 39, 47}, {" INFO ", 44, 47}};
    const Tab* shown = which == 7 || which == 12 ? &tabs[0] : which == 8 ? &tabs[1] : which == 13 ? &tabs[2] : nullptr;
    std::int16_t tabRoom = 0;
    if (shown != nullptr) {
        CmdTextAt(shown->text, 0, 297, 16, 1);
        CmdFillRect(0, 313, shown->bar, 4, false);
        tabRoom = shown->room;
    }
    gTxtX = -199;
    PageNumber(number);
    if (title == kNoText)
        return;
    const std::int16_t numberRoom = number == 0 ? 0 : number == 99 || number == -1 ? 53 : 67;
    const std::int16_t room = static_cast<std::int16_t>(200 - tabRoom - numberRoom);
    const char* text = LangText(title);
    if (text == nullptr)
        return;
    std::uint8_t font = 16;
    if (TxtWidth(text, 80, 16) > room)
        font = TxtWidth(text, 80, 14) > room ? 12 : 14;
    gTxtFont = font;
    gTxtX = static_cast<std::int16_t>(10000 + tabRoom + room / 2);
    gTxtInverse = 0;
    CmdText80(text);
    gTxtFont = 16;
}

void ItemDrawRow(std::uint16_t text)
{
    const std::uint16_t lines = Lines(text);
    const std::int16_t row = gTxtRow;
    const char* string = nullptr;
    std::uint8_t font = 12;
    if (lines == 1) {
        gTxtVAlign = 1;
        DrawLine(text, 0);
    } else if (lines == 2) {
        Item(text, 0, string, font);
        gTxtVAlign = font == 12 ? 0 : 2;
        gTxtRow = static_cast<std::int16_t>(font == 12 ? row + 21 : row);
        DrawLine(text, 0);
        Item(text, 1, string, font);
        gTxtVAlign = 0;
        gTxtRow = static_cast<std::int16_t>(font == 12 ? row + 3 : row);
        DrawLine(text, 1);
    } else {
        gTxtVAlign = 2;
        for (std::uint16_t i = 0; i < lines; ++i) {
            gTxtRow = static_cast<std::int16_t>(row - 19 * i);
            DrawLine(text, i);
        }
    }
    gTxtRow = row;
}

void ItemDrawNumber(std::uint16_t text, std::int16_t value)
{
    const std::uint16_t lines = Lines(text);
    if (lines == 0 || lines > 2)
        return;
    const std::int16_t row = gTxtRow;
    for (std::uint16_t i = 0; i < lines; ++i) {
        const char* format = nullptr;
        std::uint8_t font = 12;
        if (!Item(text, i, format, font))
            continue;
        char line[80];
        // The language text is the format: only a single %d of the value is
        // honoured, so a text cannot read past the one argument.
        const char* mark = nullptr;
        for (const char* at = format; *at != 0; ++at)
            if (at[0] == '%' && at[1] == 'd') {
                mark = at;
                break;
            }
        if (mark != nullptr)
            std::snprintf(line, sizeof line, "%.*s%d%s", static_cast<int>(mark - format), format, value, mark + 2);
        else
            std::snprintf(line, sizeof line, "%s", format);
        gTxtFont = font;
        gTxtVAlign = lines == 1 ? 1 : i == 0 ? 2 : 0;
        gTxtRow = row;
        CmdText80(line);
    }
    gTxtRow = row;
}

void AlarmPopup(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body, std::uint16_t key,
                std::uint8_t sound)
{
    PopupBody(code, layout, title, body, key, sound, 5, key != kNoText);
}

void AlarmPopupQuiet(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body,
                     std::uint16_t key)
{
    PopupBody(code, layout, title, body, key, 0, 21, true);
}

void AlarmPopupChoice(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body,
                      std::uint16_t key, std::uint16_t choice, std::uint8_t sound, std::uint8_t)
{
    PopupHead(code, layout, sound, 5, 140);
    DrawLines(title, 255, 10140, 0xFFFF);
    gTxtRow = 168;
    gTxtX = 1;
    ItemDrawRow(choice);
    CmdRowMarker(168);
    CmdRule(210);
    CmdRule(168);
    DrawLines(body, 133, 1, 8);
    PopupKey(key);
    PopupPost();
}
