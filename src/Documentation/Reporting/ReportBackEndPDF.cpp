#include "Reporting/ReportBackEndPDF.hpp"

#include <cstdio>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/WideChar.hpp"
#include "Reporting/ReportFile.hpp"
#include "Reporting/ReportingLog.hpp"

namespace {

constexpr const char kResourceFolder[] = "KX3Applications";
constexpr const char kLogoFile[] = "QBReportingLogo.jpg";
constexpr const char kFontMetrics[] = "pdfRepFontSupport.afm";
constexpr const char kFontOutlines[] = "pdfRepFontSupport.pfb";
constexpr float kTitleSize = 16;
constexpr float kFooterSize = 10;
constexpr float kMinimumSize = 10;
constexpr float kLogoScale = 0.2f;
constexpr int kGreek = 9;

void Log(const char* message) { DebugHistoryLog(&ReportingLog(), message); }

struct CodePageFont {
    const char* encoding;
    std::uint32_t codePage;
};

// The code-page font's encoding for a report language; null for the
// languages the title font serves.
const CodePageFont* CodePageFor(int languageIndex)
{
    static constexpr CodePageFont kCyrillic{"ISO8859-5", 28595};
    static constexpr CodePageFont kCentral{"ISO8859-2", 28592};
    static constexpr CodePageFont kBaltic{"ISO8859-4", 28594};
    static constexpr CodePageFont kTurkish{"ISO8859-9", 28599};
    switch (languageIndex) {
    case 7: case 21: return &kCyrillic;
    case 8: case 12: case 13: case 18: case 20: case 22: case 23: case 24: return &kCentral;
    case 10: case 15: case 16: return &kBaltic;
    case 26: return &kTurkish;
    default: return nullptr;
    }
}

std::string ResourceFolder()
{
    return FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kResourceFolder, nullptr);
}

std::string JoinNames(const std::string& first, const std::string& second)
{
    if (!first.empty() && !second.empty())
        return first + " " + second;
    return first.empty() ? second : first;
}

}  // namespace

ReportBackEndPDF::ReportBackEndPDF(const TaskReportData& record, const ReportTexts& texts, std::string reportPath)
    : ReportBackEndBase(record, texts, std::move(reportPath))
{
}

ReportBackEndPDF::~ReportBackEndPDF()
{
    Finalize();
    if (m_doc != nullptr)
        HPDF_Free(m_doc);
}

// libharu keeps an error until it is reset and refuses every later call of
// the document while one stands, so a missing logo or font would otherwise
// leave no PDF at all.
void ReportBackEndPDF::ErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    DebugHistoryLog(&ReportingLog(), "HPDF ERROR HANDLER: error_no=%04X, detail_no=%d\n", static_cast<unsigned>(error),
                    static_cast<int>(detail));
    auto* self = static_cast<ReportBackEndPDF*>(user);
    if (self != nullptr && self->m_doc != nullptr)
        HPDF_ResetError(self->m_doc);
}

int ReportBackEndPDF::Initialize()
{
    if (m_initialized)
        return 1;
    m_reportPath += ".pdf";
    m_doc = HPDF_New(&ErrorHandler, this);
    if (m_doc == nullptr) {
        Log("ReportBackEndPDF::GenerateReport : Can't create PdfDoc object");
        return 1;
    }
    m_titleFont = HPDF_GetFont(m_doc, "Helvetica", "CP1252");
    m_bodyFont = m_titleFont;
    m_bodyCodePage = CP_WINDOWS_1252;
    const int language = Texts().languageIndex;
    if (language == kGreek) {
        HPDF_Free(m_doc);
        m_doc = nullptr;
        m_pages.clear();
        m_initialized = false;
        return 0;
    }
    if (const CodePageFont* font = CodePageFor(language); font != nullptr) {
        HPDF_SetCompressionMode(m_doc, HPDF_COMP_ALL);
        LoadDefaultFontWithCodePage(font->encoding, font->codePage);
    }
    if (LoadQBLogo() != 0) {
        Log("ReportBackEndPDF::Initialize : LoadQBLogo failed");
        HPDF_Free(m_doc);
        m_doc = nullptr;
        return 1;
    }
    m_logoWidth *= kLogoScale;
    m_logoHeight *= kLogoScale;
    m_initialized = true;
    return 1;
}

void ReportBackEndPDF::LoadDefaultFontWithCodePage(const char* codePage, std::uint32_t codePageNumber)
{
    const std::string folder = ResourceFolder();
    if (folder.empty()) {
        Log("Reporting::LoadDefaultFontWithCodePage : Could not construct full a010013l.afm file path");
        return;
    }
    const std::string metrics = FSHostPath(folder + "\\" + kFontMetrics);
    const std::string outlines = FSHostPath(folder + "\\" + kFontOutlines);
    const char* name = HPDF_LoadType1FontFromFile(m_doc, metrics.c_str(), outlines.c_str());
    HPDF_Font font = name != nullptr ? HPDF_GetFont(m_doc, name, codePage) : nullptr;
    // Without the font the rows stay in the title font (and its code page),
    // so that the report is still readable.
    if (font == nullptr) {
        Log("Reporting::LoadDefaultFontWithCodePage : font not loaded, title font kept");
        return;
    }
    m_bodyFont = font;
    m_bodyCodePage = codePageNumber;
}

int ReportBackEndPDF::GetQBLogoSpecification(std::string& path)
{
    if (m_logoPath.empty()) {
        const std::string folder = ResourceFolder();
        if (folder.empty()) {
            Log("Reporting::GetQBLogoSpecification : Could not construct full QB Logo file path");
            path.clear();
            return 1;
        }
        FSCreateDirectory(folder.c_str(), false);
        m_logoPath = folder + "\\" + kLogoFile;
    }
    path = m_logoPath;
    return 0;
}

int ReportBackEndPDF::LoadQBLogo()
{
    std::string path;
    if (GetQBLogoSpecification(path) != 0) {
        Log("ReportBackEndPDF::LoadQBLogo : GetQBLogoSpecification failed");
        return 1;
    }
    m_logo = HPDF_LoadJpegImageFromFile(m_doc, FSHostPath(path).c_str());
    m_logoWidth = m_logo != nullptr ? static_cast<float>(HPDF_Image_GetWidth(m_logo)) : 0;
    m_logoHeight = m_logo != nullptr ? static_cast<float>(HPDF_Image_GetHeight(m_logo)) : 0;
    return 0;
}

void ReportBackEndPDF::Finalize()
{
    if (!m_initialized)
        return;
    if (AddFooterToAllPages() != 0) {
        Log("ReportBackEndPDF::Finalize : AddFooterToAllPages failed");
        ReportWriteFile(m_reportPath, {}, false);
    } else {
        // Saved into memory first: the file appears under its name whole.
        std::string bytes;
        bool saved = HPDF_SaveToStream(m_doc) == HPDF_OK;
        if (saved)
            saved = HPDF_ResetStream(m_doc) == HPDF_OK;
        while (saved) {
            HPDF_BYTE chunk[16384];
            HPDF_UINT32 size = sizeof chunk;
            const HPDF_STATUS status = HPDF_ReadFromStream(m_doc, chunk, &size);
            bytes.append(reinterpret_cast<const char*>(chunk), size);
            if (status == HPDF_STREAM_EOF || (status == HPDF_OK && size == 0))
                break;
            saved = status == HPDF_OK;
        }
        saved = saved && bytes.size() == HPDF_GetStreamSize(m_doc);
        ReportWriteFile(m_reportPath, bytes, saved);
    }
    HPDF_Free(m_doc);
    m_doc = nullptr;
    m_page = nullptr;
    m_pages.clear();
    m_initialized = false;
}

std::string ReportBackEndPDF::Encoded(const std::string& utf8, HPDF_Font font) const
{
    const std::uint32_t codePage = font == m_bodyFont ? m_bodyCodePage : CP_WINDOWS_1252;
    std::string out;
    if (!ConvertCodePage(CP_UTF8, codePage, utf8, out))
        return utf8;
    return out;
}

// --- Pages ---

int ReportBackEndPDF::CreatePage()
{
    HPDF_Page page = HPDF_AddPage(m_doc);
    if (page == nullptr)
        return 1;
    m_page = page;
    HPDF_Page_SetFontAndSize(page, m_bodyFont, m_bodyFontSize);
    m_pageHeight = HPDF_Page_GetHeight(page);
    m_pageWidth = HPDF_Page_GetWidth(page);
    m_cursor = m_pageHeight - m_topMargin - m_bottomMargin;
    DrawPageHeader(m_leftMargin, m_pageHeight - 70, m_pageWidth - m_leftMargin - m_rightMargin, 50, Text(0),
                   kTitleSize);
    m_cursor = m_cursor - 50 - 16 - 16;
    return 0;
}

int ReportBackEndPDF::AddPage()
{
    const int status = CreatePage();
    if (status != 0) {
        Log("ReportBackEndPDF::AddPage : CreatePage failed");
        return status;
    }
    m_pages.push_back(m_page);
    return 0;
}

void ReportBackEndPDF::DrawPageHeader(float x, float y, float width, float height, const std::string& title,
                                      float size)
{
    if (width <= 0 || height <= 0) {
        Log("ReportBackEndPDF::DrawPageHeader : Invalid width or heigth parameter");
        return;
    }
    const float right = x + width;
    // Without an image libharu would leave an unbalanced graphics state with
    // a singular matrix that hides the rest of the page.
    if (m_logo != nullptr)
        HPDF_Page_DrawImage(m_page, m_logo, right - m_logoWidth, y + height / 2 - m_logoHeight / 2, m_logoWidth,
                            m_logoHeight);
    HPDF_Page_SetRGBFill(m_page, 0, 0, 0);
    auto rule = [&](float ry, float lineWidth) {
        HPDF_Page_SetLineWidth(m_page, lineWidth);
        HPDF_Page_MoveTo(m_page, x, ry);
        HPDF_Page_LineTo(m_page, right, ry);
        HPDF_Page_Stroke(m_page);
    };
    rule(y + height, 1.5f);
    rule(y + height - 5, 0);
    const std::string text = Encoded(title, m_titleFont);
    HPDF_Page_SetFontAndSize(m_page, m_titleFont, size);
    HPDF_Page_SetRGBFill(m_page, 0.21176471f, 0.48627451f, 0.16862746f);
    const float titleWidth = HPDF_Page_TextWidth(m_page, text.c_str());
    HPDF_Page_BeginText(m_page);
    HPDF_Page_MoveTextPos(m_page, x + (width - m_logoWidth - titleWidth) / 2, y + height / 2 - size / 3);
    HPDF_Page_ShowText(m_page, text.c_str());
    HPDF_Page_EndText(m_page);
    HPDF_Page_SetRGBFill(m_page, 0, 0, 0);
    rule(y + 5, 0);
    rule(y, 1.5f);
}

// --- Rows ---

int ReportBackEndPDF::AddNameValuePair(const std::string& name, const std::string& value)
{
    const std::string texts[] = {name, value};
    return AddRow(texts, 2);
}

int ReportBackEndPDF::AddNameValuePair(const std::string& name, const std::string& value1, const std::string& value2)
{
    const std::string texts[] = {name, value1, value2};
    return AddRow(texts, 3);
}

int ReportBackEndPDF::AddNameValuePair(const std::string& name, const std::string& value1, const std::string& value2,
                                       const std::string& value3)
{
    const std::string texts[] = {name, value1, value2, value3};
    return AddRow(texts, 4);
}

int ReportBackEndPDF::AddRow(const std::string* texts, int count)
{
    if (m_cursor < m_lineHeight) {
        const int status = AddPage();
        if (status != 0) {
            Log("ReportBackEndPDF::AddNameValuePair : AddPage failed");
            return status;
        }
    }
    const int status = DrawNameValuePair(m_nameX, m_cursor - m_lineHeight + m_bottomMargin,
                                         m_pageWidth - m_nameX - m_columnReduction, m_lineHeight, texts, count);
    if (status != 0)
        Log("ReportBackEndPDF::AddNameValuePair : DrawNameValuePair failed");
    m_cursor -= m_lineHeight;
    return status;
}

int ReportBackEndPDF::DrawNameValuePair(float x, float y, float totalWidth, float height, const std::string* texts,
                                        int count)
{
    if (totalWidth <= 0 || height <= 0) {
        Log("ReportBackEndPDF::DrawNameValuePair : Invalid width or heigth parameter");
        return 0;
    }
    HPDF_Page_SetRGBFill(m_page, 0, 0, 0);
    float columns[4] = {0, m_secondColumn, m_thirdColumn, m_fourthColumn};
    float widths[4] = {m_secondColumn, totalWidth - m_secondColumn, 0, 0};
    if (count == 3) {
        widths[1] = m_thirdColumn - m_secondColumn;
        widths[2] = totalWidth - m_thirdColumn;
    } else if (count == 4) {
        widths[1] = m_thirdColumn - m_secondColumn;
        widths[2] = m_fourthColumn - m_thirdColumn;
        widths[3] = totalWidth - m_fourthColumn;
    }
    for (int i = 0; i < count; ++i) {
        if (DrawText(x + columns[i], y, widths[i], texts[i], m_bodyFont, m_bodyFontSize, kMinimumSize) != 0) {
            Log(i == 0 ? "ReportBackEndPDF::DrawNameValuePair : DrawText failed for the name"
                       : "ReportBackEndPDF::DrawNameValuePair : DrawText failed for the value");
            break;
        }
    }
    HPDF_Page_SetRGBFill(m_page, 0, 0, 0);
    return 0;
}

int ReportBackEndPDF::DrawText(float x, float y, float width, const std::string& utf8, HPDF_Font font, float size,
                               float minimum)
{
    if (width <= 0) {
        Log("ReportBackEndPDF::DrawText : Invalid width or NULL pointer as text");
        return 0;
    }
    const std::string text = Encoded(utf8, font);
    const float fitted = FittedSize(width, text, font, size, minimum);
    HPDF_Page_SetFontAndSize(m_page, font, fitted);
    HPDF_Page_BeginText(m_page);
    HPDF_Page_MoveTextPos(m_page, x, y);
    HPDF_Page_ShowText(m_page, text.c_str());
    HPDF_Page_EndText(m_page);
    return 0;
}

float ReportBackEndPDF::FittedSize(float width, const std::string& text, HPDF_Font font, float size, float minimum)
{
    if (width <= 0) {
        Log("ReportBackEndPDF::DrawNameValuePair : Invalid width or NULL pointer as text");
        return size;
    }
    if (minimum < 2)
        minimum = 2;
    HPDF_Page_SetFontAndSize(m_page, font, size);
    while (HPDF_Page_TextWidth(m_page, text.c_str()) > width && size > minimum) {
        if (size > 2)
            size -= 2;
        HPDF_Page_SetFontAndSize(m_page, font, size);
    }
    return size < minimum ? minimum : size;
}

int ReportBackEndPDF::AddEmptyLine()
{
    if (m_cursor >= m_lineHeight) {
        m_cursor -= m_lineHeight;
        return 0;
    }
    const int status = AddPage();
    if (status != 0)
        Log("ReportBackEndPDF::AddEmptyLine : AddPage failed");
    return status;
}

int ReportBackEndPDF::AddFooterToAllPages()
{
    const std::string count = std::to_string(m_pages.size());
    const std::string date = Formatter().FormatDate(Record().reportDateTime);
    const std::string time = Formatter().FormatTime(Record().reportDateTime);
    const std::string left = !date.empty() && !time.empty() ? date + " " + time : date.empty() ? time : date;
    int number = 1;
    for (HPDF_Page page : m_pages) {
        m_page = page;
        const int status = DrawPageFooter(m_leftMargin, m_bottomMargin - 10,
                                          m_pageWidth - m_leftMargin - m_rightMargin, 10, left,
                                          std::to_string(number++), count);
        if (status != 0) {
            Log("ReportBackEndPDF::AddFooterToAllPages : DrawPageFooter failed");
            return status;
        }
    }
    return 0;
}

int ReportBackEndPDF::DrawPageFooter(float x, float y, float width, float height, const std::string& left,
                                     const std::string& pageNumber, const std::string& count)
{
    if (width <= 0 || height <= 0) {
        Log("ReportBackEndPDF::DrawPageFooter : Invalid width or heigth parameter");
        return 0;
    }
    HPDF_Page_SetFontAndSize(m_page, m_bodyFont, kFooterSize);
    HPDF_Page_SetRGBFill(m_page, 0, 0, 0);
    const std::string leftText = Encoded(left, m_bodyFont);
    HPDF_Page_BeginText(m_page);
    HPDF_Page_MoveTextPos(m_page, x, y);
    HPDF_Page_ShowText(m_page, leftText.c_str());
    HPDF_Page_EndText(m_page);
    std::string right;
    if (!pageNumber.empty())
        right = count.empty() ? pageNumber : pageNumber + " / " + count;
    if (!right.empty()) {
        const float rightWidth = HPDF_Page_TextWidth(m_page, right.c_str());
        HPDF_Page_BeginText(m_page);
        HPDF_Page_MoveTextPos(m_page, x + width - rightWidth, y);
        HPDF_Page_ShowText(m_page, right.c_str());
        HPDF_Page_EndText(m_page);
    }
    HPDF_Page_SetRGBFill(m_page, 0, 0, 0);
    return 0;
}

// --- Sections ---

void ReportBackEndPDF::AddTaskAttributes()
{
    if (m_initialized && SectionAttributes() != 0)
        Log("ReportBackEndPDF::GenerateReport : AddTaskAttributes failed");
}

void ReportBackEndPDF::AddTaskOperators()
{
    if (m_initialized && SectionOperators() != 0)
        Log("ReportBackEndPDF::GenerateReport : AddTaskOperators failed");
}

void ReportBackEndPDF::AddTaskEquipment()
{
    if (m_initialized && SectionEquipment() != 0)
        Log("ReportBackEndPDF::GenerateReport : AddTaskEquipment failed");
}

void ReportBackEndPDF::AddTaskTotals()
{
    if (m_initialized && SectionTotals() != 0)
        Log("ReportBackEndPDF::GenerateReport : AddTaskTotals failed");
}

void ReportBackEndPDF::AddTaskComments()
{
    if (m_initialized && SectionComments() != 0)
        Log("ReportBackEndPDF::GenerateReport : AddTaskComments failed");
}

int ReportBackEndPDF::SectionAttributes()
{
    const TaskReportData& record = Record();
    const ReportFormatter& format = Formatter();
    auto failed = [](int status, const char* message) {
        if (status != 0)
            Log(message);
        return status != 0;
    };
    int status = AddNameValuePair(Text(1), format.FormatDate(record.reportDateTime));
    if (failed(status, "ReportBackEndPDF::AddTaskAttributes : AddNameValuePair failed for current date and time"))
        return status;
    if (failed(status = AddEmptyLine(), "ReportBackEndPDF::AddTaskAttributes : AddEmptyLine failed"))
        return status;
    std::string client = JoinNames(record.clientFirstName, record.clientLastName);
    if (client.empty())
        client = Text(33);
    if (failed(status = AddNameValuePair(Text(2), client),
               "ReportBackEndPDF::AddTaskAttributes : AddNameValuePair failed for client"))
        return status;
    if (failed(status = AddNameValuePair(Text(3), record.farmName.empty() ? Text(34) : record.farmName),
               "ReportBackEndPDF::AddTaskAttributes : AddNameValuePair failed for farm"))
        return status;
    if (failed(status = AddNameValuePair(Text(4), record.fieldName.empty() ? Text(35) : record.fieldName),
               "ReportBackEndPDF::AddTaskAttributes : AddNameValuePair failed for field"))
        return status;
    if (failed(status = AddEmptyLine(), "ReportBackEndPDF::AddTaskAttributes : AddEmptyLine failed"))
        return status;
    if (failed(status = AddNameValuePair(Text(5), record.taskName),
               "ReportBackEndPDF::AddTaskAttributes : AddNameValuePair failed for task"))
        return status;
    if ((record.taskStartValid || record.taskEndValid) &&
        failed(status = AddEmptyLine(), "ReportBackEndPDF::AddTaskAttributes : AddEmptyLine failed"))
        return status;
    if (record.taskStartValid &&
        failed(status = AddNameValuePair(Text(6), format.FormatDate(record.taskStart), format.FormatTime(record.taskStart)),
               "ReportBackEndPDF::AddTaskAttributes : AddNameValuePair failed for task start date and time"))
        return status;
    if (record.taskEndValid &&
        failed(status = AddNameValuePair(Text(7), format.FormatDate(record.taskEnd), format.FormatTime(record.taskEnd)),
               "ReportBackEndPDF::AddTaskAttributes : AddNameValuePair failed for task end date and time"))
        return status;
    return 0;
}

int ReportBackEndPDF::SectionOperators()
{
    std::string label = Text(8);
    if (Record().operators.empty())
        return 0;
    int status = AddEmptyLine();
    if (status != 0) {
        Log("ReportBackEndPDF::AddTaskOperators : AddEmptyLine failed");
        return status;
    }
    for (const OperatorEntry& entry : Record().operators) {
        const std::string name = JoinNames(entry.firstName, entry.lastName);
        if (name.empty())
            continue;
        status = AddNameValuePair(label, name);
        if (status != 0)
            Log("ReportBackEndPDF::AddTaskOperators : AddNameValuePair failed for worker");
        label.clear();
    }
    return status;
}

int ReportBackEndPDF::EquipmentList(const std::vector<EquipmentEntry>& list, const std::string& label)
{
    static constexpr const char* kFailures[] = {
        "ReportBackEndPDF::AddTaskEquipment : AddNameValuePair failed for implement type",
        "ReportBackEndPDF::AddTaskEquipment : AddNameValuePair failed for implement model",
        "ReportBackEndPDF::AddTaskEquipment : AddNameValuePair failed for implement name"};
    bool written = false;
    int status = 0;
    for (const EquipmentEntry& entry : list) {
        if (status != 0)
            break;
        const bool hasText = !entry.type.empty() || !entry.model.empty() || !entry.name.empty();
        if (hasText && written)
            AddEmptyLine();
        const std::string* texts[] = {&entry.type, &entry.model, &entry.name};
        for (int i = 0; i < 3 && status == 0; ++i) {
            if (texts[i]->empty())
                continue;
            status = AddNameValuePair(written ? std::string() : label, *texts[i]);
            written = true;
            if (status != 0)
                Log(kFailures[i]);
        }
    }
    return status;
}

int ReportBackEndPDF::SectionEquipment()
{
    int status = 0;
    const std::pair<const std::vector<EquipmentEntry>*, std::size_t> lists[] = {{&Record().machines, 9},
                                                                                {&Record().implements, 10}};
    for (const auto& [list, label] : lists) {
        if (list->empty())
            continue;
        status = AddEmptyLine();
        if (status != 0)
            Log("ReportBackEndPDF::AddTaskEquipment : AddEmptyLine failed");
        EquipmentList(*list, Text(label));
    }
    return status;
}

int ReportBackEndPDF::SectionTotals()
{
    for (const auto& [key, groups] : Record().productTotals)
        if (TotalsGroupRows(groups) != 0)
            Log("ReportBackEndPDF::AddTaskTotals : AddTaskTotalsGroup failed");
    const int status = OverallTotals(Record().overallTotals);
    if (status != 0)
        Log("ReportBackEndPDF::AddTaskTotals : AddOverAllTotals failed");
    return status;
}

int ReportBackEndPDF::TotalsGroupRows(const std::vector<TotalsGroup>& groups)
{
    if (groups.empty())
        return 0;
    const int status = ProductRows(groups);
    if (status != 0) {
        Log("ReportBackEndPDF::AddTaskTotalsGroup : AddTaskProduct failed");
        return status;
    }
    for (const TotalsGroup& group : groups) {
        if (!group.totals.empty())
            return TotalValueRows(group);
    }
    return 0;
}

std::string ReportBackEndPDF::RateText(const TotalsGroup& group, bool range) const
{
    const auto lower = static_cast<std::uint32_t>(group.rateDDI & 0xFFFFFFFFu);
    const auto upper = static_cast<std::uint32_t>(group.rateDDI >> 32);
    std::string label = group.rateUnit;
    std::string text;
    if (range) {
        double minimum = 0.0;
        double maximum = 0.0;
        GetMinMax(group, minimum, maximum);
        if (group.rateDDI != 0) {
            ConvertToDisplayUnit(minimum, label, lower, upper);
            label = group.rateUnit;
            ConvertToDisplayUnit(maximum, label, lower, upper);
        }
        text = Formatter().FormatNumber(minimum) + " ... " + Formatter().FormatNumber(maximum);
    } else {
        if (group.rateValues.empty())
            return {};
        double value = group.rateValues.front();
        if (group.rateDDI != 0)
            ConvertToDisplayUnit(value, label, lower, upper);
        text = Formatter().FormatNumber(value);
    }
    if (!label.empty())
        text += " " + label;
    return text;
}

int ReportBackEndPDF::ProductRows(const std::vector<TotalsGroup>& groups)
{
    const TotalsGroup& group = groups.front();
    int status = AddEmptyLine();
    if (status != 0) {
        Log("ReportBackEndPDF::AddTaskProduct : AddEmptyLine failed");
        return status;
    }
    const bool range = group.rateValues.size() >= 2;
    const bool kindTwo = group.productGroupKind == 2;
    if (!group.productGroupName.empty())
        status = AddNameValuePair(Text(kindTwo ? 13 : 11), group.productGroupName);
    if (status == 0)
        status = AddNameValuePair(Text(kindTwo ? 14 : 12), group.productName);
    if (status == 0)
        status = AddNameValuePair(Text(range ? 16 : 15), RateText(group, range));
    if (status != 0) {
        Log("ReportBackEndPDF::AddTaskProduct : AddNameValuePair failed for product name");
        Log(range ? "ReportBackEndPDF::AddTaskProduct : AddTaskProduct failed for several products"
                  : "ReportBackEndPDF::AddTaskProduct : AddTaskProduct failed for one product");
    }
    return status;
}

int ReportBackEndPDF::TotalValueRows(const TotalsGroup& group)
{
    int status = 0;
    for (const TotalValue& total : group.totals) {
        if (total.value == 0)
            continue;
        status = AddNameValuePair(GetTotalLabel(total), FormatTotalValue(total, " "));
        if (status != 0)
            Log("ReportBackEndPDF::AddTaskTotalsGroup : AddNameValuePair failed for machine");
    }
    return status;
}

int ReportBackEndPDF::OverallTotals(const TotalsGroup& group)
{
    bool any = false;
    for (const TotalValue& total : group.totals)
        any = any || total.value != 0;
    if (!any)
        return 0;
    int status = AddEmptyLine();
    if (status != 0) {
        Log("ReportBackEndPDF::AddOverAllTotals : AddEmptyLine failed");
        return status;
    }
    if (AddNameValuePair(Text(19), std::string()) != 0)
        Log("ReportBackEndPDF::AddOverAllTotals : AddNameValuePair failed for overall totals");
    status = TotalValueRows(group);
    if (status != 0)
        Log("ReportBackEndPDF::AddOverAllTotals : AddTaskTotalValues failed");
    return status;
}

int ReportBackEndPDF::SectionComments()
{
    std::string label = Text(32);
    if (Record().comments.empty())
        return 0;
    int status = AddEmptyLine();
    if (status != 0) {
        Log("ReportBackEndPDF::AddTaskComments : AddEmptyLine failed");
        return status;
    }
    for (const std::string& comment : Record().comments) {
        status = AddNameValuePair(label, comment);
        if (status != 0)
            Log("ReportBackEndPDF::AddTaskComments : AddNameValuePair failed for comment text");
        label.clear();
    }
    return status;
}
