/*
 * Turns language texts into pages, rows, choice lists and alarm pop-ups by appending drawing
 * commands to one shared buffer. PageHeader opens a record and leaves it open for the caller to
 * add rows and end it, while the pop-up functions run from CmdReset to CmdEnd and post the result
 * themselves. Row, column, font and alignment travel in the gTxt globals, so they must be set
 * before a text is drawn. Texts are either line lists, counted by Lines, or choice lists, read by
 * ChoicesOf.
 */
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
    // A missing text counts as empty, so callers can loop over or test the result without a null
    // check.
    if (record == nullptr || Get16(record) != 1)
        return 0;
    return Get16(record + 2);
}

// Item i of a text with its font; false when there is none.
bool Item(std::uint16_t text, std::uint16_t index, const char*& string, std::uint8_t& font)
{
    std::uint8_t item[kLangItemBytes];
    string = LangGetItem(text, index, item);
    // Byte 4 of the item is the font, and 0 there stands for the default, 12.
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
        // Rows count upward, so lower lines get smaller numbers: top 255 gives 255, 237, 219. The
        // globals keep the last line's row afterwards.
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
    // ItemDrawRow takes its position from the globals, which may still hold the last body line
    // here.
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
    // Eight lines from 180 end at 180 - 7 * 18 = 54, just above the key row's rule at 42.
    DrawLines(body, 180, 1, 8);
    if (withKey)
        PopupKey(key);
    PopupPost();
}

// A choice list's header: label lines, type and number of choices.
struct Choices {
    const std::uint8_t* record = nullptr;
    // The offsets of the button table and of its strings count from here.
    const std::uint8_t* file = nullptr;
    std::uint8_t labels = 0;
    std::uint8_t type = 0;
    std::uint8_t count = 0;
    std::uint16_t first = 0;
};

bool ChoicesOf(std::uint16_t text, Choices& choices)
{
    choices.record = LangGetRecord(text, &choices.file);
    if (choices.record == nullptr || Get16(choices.record) != 2)
        return false;
    choices.labels = choices.record[2];
    choices.type = choices.record[3];
    choices.count = choices.record[4];
    // The choices follow the label items. A label count of 1 or 2 takes one item, 3 or more takes
    // two, and types 5 and 6 put one more in front: count 3 with type 5 gives 3.
    choices.first = static_cast<std::uint16_t>(choices.labels == 0 ? 0 : choices.labels <= 2 ? 1 : 2);
    if (choices.type == 5 || choices.type == 6)
        ++choices.first;
    return true;
}

struct ChoiceItem {
    const char* text = nullptr;
    std::uint8_t font = 12;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

ChoiceItem ItemFields(const char* text, const std::uint8_t item[kLangItemBytes])
{
    ChoiceItem out;
    out.text = text;
    out.font = item[4] != 0 ? item[4] : 12;
    out.x = static_cast<std::int16_t>(Get16(item + 6));
    out.y = static_cast<std::int16_t>(Get16(item + 8));
    return out;
}

ChoiceItem RecordItem(std::uint16_t text, std::uint16_t index)
{
    std::uint8_t item[kLangItemBytes];
    const char* string = LangGetItem(text, index, item);
    return ItemFields(string, item);
}

// Item `index` of the button table the record points to; its bytes must lie
// inside the file that holds the record.
ChoiceItem ButtonItem(const Choices& choices, std::uint16_t index)
{
    const LangState& lang = Lang();
    const std::uint32_t size = choices.file == lang.langPrimary ? lang.primarySize : lang.secondarySize;
    const std::uint32_t table = static_cast<std::uint32_t>(Get16(choices.record + 6) | Get16(choices.record + 8) << 16);
    // Summed in 64 bits so that a large table offset cannot wrap round and pass the bounds check
    // below.
    const std::uint64_t at = std::uint64_t(table) + std::uint64_t(kLangItemBytes) * index;
    if (at + kLangItemBytes > size)
        return {};
    const std::uint8_t* item = choices.file + at;
    const std::uint32_t offset = static_cast<std::uint32_t>(Get16(item) | Get16(item + 2) << 16);
    return ItemFields(LangStringAt(choices.file, offset), item);
}

std::int16_t UpperWidth(const ChoiceItem& item)
{
    return static_cast<std::int16_t>(TxtWidthUpper(item.text, item.font));
}

} // namespace

void PageRules(std::uint8_t mask)
{
    static constexpr std::int16_t kRows[7] = {294, 252, 210, 168, 126, 84, 42};
    static constexpr std::uint8_t kClear[] = {kOwnSource, 3, kPageControl, 12, 255, kOwnSource, 1, 0x1B,
                                              kOwnSource, 2, kPageControl, 0, 0, 255};
    // Posted at once on its own, whereas the rules wait in the open buffer until the caller posts
    // it.
    CmdPostLocal(kClear);
    // Bit 0 is the top rule: mask 0x05 draws 294 and 210. Bit 7 has no rule.
    for (unsigned bit = 0; bit < 7; ++bit)
        if ((mask >> bit & 1) != 0)
            CmdRule(kRows[bit]);
}

void PageNumber(std::int16_t number)
{
    // 0 and 1000 upward show nothing, and so do negatives other than -1; 99 shows PAGE without a
    // number.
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
    // From 10 on the smaller font makes room for two or three digits in the same box.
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
    // The top bit takes no part in the choice, so 0x8007 selects the same tab as 7.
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
    // The title gets what the tab and the number leave. With RUN and page 5 that is 200 - 47 - 67
    // = 86, centred on column 47 + 43 = 90.
    const std::int16_t room = static_cast<std::int16_t>(200 - tabRoom - numberRoom);
    const char* text = LangText(title);
    if (text == nullptr)
        return;
    std::uint8_t font = 16;
    // Tries 16, then 14, and settles for 12 when 14 is still too wide.
    if (TxtWidth(text, 80, 16) > room)
        font = TxtWidth(text, 80, 14) > room ? 12 : 14;
    gTxtFont = font;
    gTxtX = static_cast<std::int16_t>(10000 + tabRoom + room / 2);
    gTxtInverse = 0;
    CmdText80(text);
    gTxtFont = 16;
}

void ItemDraw(std::uint16_t text, std::uint8_t alignment, std::int16_t placement)
{
    if (Lines(text) == 0)
        return;
    const char* string = nullptr;
    std::uint8_t font = 12;
    if (!Item(text, 0, string, font))
        return;
    gTxtVAlign = alignment;
    gTxtX = placement;
    gTxtFont = font;
    // In font 12, alignment 2 becomes alignment 0 on a raised row, and the next test then adds its
    // 3 as well: row 84 ends at 108.
    if (font == 12 && gTxtVAlign == 2) {
        gTxtVAlign = 0;
        gTxtRow = static_cast<std::int16_t>(gTxtRow + 21);
    }
    if (font == 12 && gTxtVAlign == 0)
        gTxtRow = static_cast<std::int16_t>(gTxtRow + 3);
    CmdText80(string);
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
        // Each line picks its offset by its own font. On row 84 two font-12 lines land at 105 and
        // 87, while lines in other fonts stay at 84 and are parted by alignment alone.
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
    // Put back so that the caller can go on from the row it set.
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
        // With value 7, "A %d B %d" becomes "A 7 B %d": what follows the first mark is copied as
        // plain text. Lines longer than 79 characters are cut.
        if (mark != nullptr)
            std::snprintf(line, sizeof line, "%.*s%d%s", static_cast<int>(mark - format), format, value, mark + 2);
        else
            std::snprintf(line, sizeof line, "%s", format);
        gTxtFont = font;
        // Both lines share one row; a pair is parted by alignment, 2 for the first line and 0 for
        // the second.
        gTxtVAlign = lines == 1 ? 1 : i == 0 ? 2 : 0;
        gTxtRow = row;
        CmdText80(line);
    }
    gTxtRow = row;
}

void AlarmPopup(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body, std::uint16_t key,
                std::uint8_t sound)
{
    // Without a key text the whole key row, rule and marker included, is left out.
    PopupBody(code, layout, title, body, key, sound, 5, key != kNoText);
}

void AlarmPopupQuiet(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body,
                     std::uint16_t key)
{
    PopupBody(code, layout, title, body, key, 0, 21, true);
}

void AlarmPopupChoice(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body,
                      std::uint16_t key, std::uint16_t choice, std::uint8_t sound, std::uint8_t selection)
{
    PopupHead(code, layout, sound, 5, 140);
    DrawLines(title, 255, 10140, 0xFFFF);
    gTxtRow = 168;
    gTxtX = 1;
    // A choice that is a plain line text goes into the row as it is and ignores the selection;
    // anything else is tried as a choice list.
    if (Lines(choice) != 0) {
        ItemDrawRow(choice);
        CmdRowMarker(168);
    } else {
        ChoiceField(168, selection, 0, choice);
    }
    CmdRule(210);
    CmdRule(168);
    DrawLines(body, 133, 1, 8);
    PopupKey(key);
    PopupPost();
}

int ChoiceNext(std::uint8_t& selection, std::uint16_t text)
{
    Choices choices;
    if (!ChoicesOf(text, choices) || choices.type == 5 || choices.type == 6 || choices.count == 0)
        return 0;
    // With three choices the steps are 0, 1, 2, 0, and a selection already past the end returns to
    // 0 too. The sum is an int, so 255 + 1 does not wrap before the test.
    selection = static_cast<std::uint8_t>(selection + 1 >= choices.count ? 0 : selection + 1);
    return 1;
}

int ChoiceField(std::int16_t y, std::uint8_t selection, std::uint8_t mode, std::uint16_t text)
{
    Choices choices;
    if (!ChoicesOf(text, choices) || choices.type > 4)
        return 0;
    if (mode != 0 && mode != 2)
        return 1;
    if (mode == 0) {
        CmdRowMarker2(y);
        if (choices.labels >= 1) {
            const ChoiceItem label = RecordItem(text, 0);
            // A label count of 2 still draws one item, at alignment 1; from 3 on, two items take
            // alignments 2 and 0.
            const std::uint8_t alignment = choices.labels == 2 ? 1 : 2;
            if (label.text != nullptr)
                CmdTextAt(label.text, label.x,
                          static_cast<std::int16_t>(TxtRowOffset(label.font, y, alignment) + label.y), label.font, 0);
        }
        if (choices.labels >= 3) {
            const ChoiceItem label = RecordItem(text, 1);
            if (label.text != nullptr)
                CmdTextAt(label.text, label.x, static_cast<std::int16_t>(TxtRowOffset(label.font, y, 0) + label.y),
                          label.font, 0);
        }
    }
    // These types show their choices all at once and redraw them on each call, so the frame leaves
    // the old choice without anyone tracking it.
    if (choices.type == 1 || choices.type == 3 || choices.type == 4) {
        for (std::uint16_t i = 0; i < choices.count; ++i) {
            const ChoiceItem button = ButtonItem(choices, static_cast<std::uint16_t>(choices.first + i));
            if (button.text == nullptr)
                continue;
            const std::int16_t w = UpperWidth(button);
            // Half the extra width of the framed form, plus 2. With w 40 and a plain width of 30,
            // d is 7: the framed text starts 7 left of x, and the box clears 44 columns from 9
            // left of x.
            const std::int16_t d = static_cast<std::int16_t>((w - TxtWidth(button.text, 0, button.font) + 4) / 2);
            const std::int16_t top = static_cast<std::int16_t>(y + button.y);
            CmdFillRect(static_cast<std::int16_t>(button.x - d - 2), static_cast<std::int16_t>(top + 2),
                        static_cast<std::int16_t>(w + 4), button.font, true);
            if (i == selection)
                CmdTextFramed(button.text, static_cast<std::int16_t>(button.x - d), top, button.font);
            else
                CmdTextAt(button.text, button.x, top, button.font, 0);
        }
        return 1;
    }
    if (choices.count == 0)
        return 1;
    const std::uint8_t alignment = choices.type == 0 ? 1 : 0;
    // Takes the choice before this one as the one on screen, which fits ChoiceNext's single steps,
    // wrap included: with three choices and first 1, selection 0 erases item 3.
    const ChoiceItem previous =
        RecordItem(text, static_cast<std::uint16_t>(choices.first + (selection == 0 ? choices.count : selection) - 1));
    if (previous.text != nullptr) {
        const std::int16_t w = UpperWidth(previous);
        CmdFillRect(static_cast<std::int16_t>(171 + previous.x - w),
                    static_cast<std::int16_t>(TxtRowOffset(previous.font, y, alignment) + 2),
                    static_cast<std::int16_t>(w + 4), previous.font, true);
    }
    const ChoiceItem shown = RecordItem(text, static_cast<std::uint16_t>(choices.first + selection));
    // Right-aligned: the text ends at x + 173 whatever its width. The box erased above reaches 2
    // beyond its own text on both sides.
    if (shown.text != nullptr)
        CmdTextFramed(shown.text, static_cast<std::int16_t>(shown.x - UpperWidth(shown) + 173),
                      static_cast<std::int16_t>(TxtRowOffset(shown.font, y, alignment) + shown.y), shown.font);
    return 1;
}
