#include "api/PrintOptions.h"

#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "api/PageInfo.h"
#include "qzcg.h"

tagOPTIONHANDLER optionHandlerInterface = {};

uint32_t ww_CustomPageSizeWidth = 0;
uint32_t ww_CustomPageSizeHeight = 0;

// ---- keyword tables -------------------------------------------------------

namespace {

constexpr int kOptionCount = 8;
constexpr int32_t kNotChosen = -1;

}  // namespace

tagPARAMDEPORDER ww_ParamDepOrders[] = {
    {"MediaType", kNotChosen}, {"Color", kNotChosen},        {"HighSpeed", kNotChosen},
    {"Mode", kNotChosen},      {"PageSize", kNotChosen},     {"AutoCut", kNotChosen},
    {"BlackDensity", kNotChosen}, {"ColorDensity", kNotChosen}, {nullptr, 0},
};

const tagPARAMHANDLER ww_ParamHandlers[] = {
    {"MediaType", ww_check_and_set_MediaType},
    {"Color", ww_check_and_set_Color},
    {"HighSpeed", ww_check_and_set_HighSpeed},
    {"Mode", ww_check_and_set_Mode},
    {"PageSize", ww_check_and_set_PageSize},
    {"AutoCut", ww_check_and_set_AutoCut},
    {"BlackDensity", ww_check_and_set_BlackDensity},
    {"ColorDensity", ww_check_and_set_ColorDensity},
    {nullptr, nullptr},
};

namespace {

const tagKEYWORDHANDLER* FindKeywordHandler(const char* option)
{
    for (const tagKEYWORDHANDLER* row = ww_KeywordHandlers; row->option != nullptr; ++row)
        if (strcasecmp(row->option, option) == 0)
            return row;
    return nullptr;
}

tagPARAMDEPORDER* FindChosen(const char* option)
{
    for (tagPARAMDEPORDER* row = ww_ParamDepOrders; row->option != nullptr; ++row)
        if (strcasecmp(row->option, option) == 0)
            return row;
    return nullptr;
}

ParamHandler FindParamHandler(const char* option)
{
    for (const tagPARAMHANDLER* row = ww_ParamHandlers; row->option != nullptr; ++row)
        if (strcasecmp(row->option, option) == 0)
            return row->handler;
    return nullptr;
}

// The handlers of the later options depend on the chosen colour mode.
int32_t ChosenColor()
{
    return FindChosen("Color")->value;
}

enum ColorValue { COLOR_COLOR = 1, COLOR_BLACK = 2, COLOR_BLACK2 = 3, COLOR_YELLOWBACK = 4 };
enum OnOffValue { CHOICE_OFF = 1, CHOICE_ON = 2 };

bool IsMonochrome(int32_t color)
{
    return color == COLOR_BLACK || color == COLOR_BLACK2;
}

bool IsColour(int32_t color)
{
    return color == COLOR_COLOR || color == COLOR_YELLOWBACK;
}

}  // namespace

void wwEnableOptionHander(tagOPTIONHANDLER* table)
{
    table->Init = ww_InitOptionHander;
    table->InitPrintParam = ww_InitPrintParam;
    table->FreePrintParam = ww_FreePrintParam;
    table->ConvertPrintParam = ww_ConvertPrintParam;
    table->GetOptionList = ww_GetOptionList;
    table->GetChoiceList = ww_GetChoiceList;
    table->SetOptionChoiceByOrder = ww_SetOptionChoiceByOrder;
}

int converter_enable_model_option_handler(const char* model, tagOPTIONHANDLER* table)
{
    if (model == nullptr || table == nullptr)
        return QZCG_ERR_PARAM;
    // Every model of this printer family shares one handler.
    wwEnableOptionHander(table);
    return 0;
}

int ww_InitOptionHander()
{
    // The keyword table is constant data; nothing to fill at run time.
    return 0;
}

void ww_ResetChoices()
{
    for (tagPARAMDEPORDER* row = ww_ParamDepOrders; row->option != nullptr; ++row)
        row->value = kNotChosen;
    ww_CustomPageSizeWidth = 0;
    ww_CustomPageSizeHeight = 0;
}

// ---- defaults ---------------------------------------------------------------

int ww_InitPrintParam(PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo)
{
    std::memset(prt, 0, sizeof *prt);
    prt->version = 9;
    prt->src_format = SRC_FORMAT_RGB;
    prt->prt_format = PRT_FORMAT_PRINTER;
    prt->lut_format = PRT_FORMAT_PRINTER;
    prt->head_ID = -1;

    MEDIAOPT* media = static_cast<MEDIAOPT*>(qzcg_malloc(sizeof(MEDIAOPT)));
    if (media != nullptr) {
        media->version = MEDIAOPT_VERSION;
        media->field = MEDIAOPT_DUTY_MULTI;
        for (uint32_t& duty : media->multi_duty)
            duty = MEDIAOPT_DUTY_FULL;
    }
    prt->lpMediaOpt = media;

    std::memset(ht, 0, sizeof *ht);
    ht->version = 3;
    ht->gamma = 220;

    pageInfo[PAGE_INFO_WIDTH] = 0;
    pageInfo[PAGE_INFO_HEIGHT] = 0;
    pageInfo[PAGE_INFO_SWITCH_CLOSE] = 0;
    pageInfo[PAGE_INFO_SWITCH_6] = 0;
    return media != nullptr ? 0 : QZCG_ERR_NOMEMORY;
}

int ww_FreePrintParam(PRTSTRUCT3* prt, HTSTRUCT3*, uint32_t*)
{
    qzcg_free(prt->lpMediaOpt);
    prt->lpMediaOpt = nullptr;
    qzcg_free(prt->lpTrimInfo);
    prt->lpTrimInfo = nullptr;
    return 0;
}

// ---- lists and choices ------------------------------------------------------

namespace {

// A host's names array holds *count entries: at most that many are
// written, and *count becomes the total, so a host that asked for the
// count first sees no change and a short array is never overrun.
template <typename NameOf>
void CopyNames(int* count, const char** names, int total, NameOf nameOf)
{
    if (names != nullptr) {
        const int room = std::clamp(*count, 0, total);
        for (int i = 0; i < room; ++i)
            names[i] = nameOf(i);
    }
    *count = total;
}

}  // namespace

int ww_GetOptionList(int* count, const char** names)
{
    if (count == nullptr)
        return QZCG_ERR_PARAM;
    CopyNames(count, names, kOptionCount, [](int i) { return ww_KeywordHandlers[i].option; });
    return 0;
}

int ww_GetChoiceList(const char* option, int* count, const char** names)
{
    if (option == nullptr || count == nullptr)
        return QZCG_ERR_PARAM;
    const tagKEYWORDHANDLER* row = FindKeywordHandler(option);
    if (row == nullptr)
        return QZCG_ERR_PARAM;
    CopyNames(count, names, row->count, [row](int i) { return row->choices[i].keyword; });
    return 0;
}

int ww_SetOptionChoiceByOrder(const char* option, const char* choice)
{
    if (option == nullptr)
        return QZCG_ERR_PARAM;
    tagPARAMDEPORDER* chosen = FindChosen(option);
    const tagKEYWORDHANDLER* row = FindKeywordHandler(option);
    if (chosen == nullptr || row == nullptr)
        return QZCG_ERR_PARAM;
    if (choice == nullptr) {
        chosen->value = kNotChosen;
        return 0;
    }
    // An unknown choice is refused and the earlier choice stays: storing
    // "not chosen" would let a mistyped density print at full duty.
    const int32_t value = row->value(choice);
    if (value == kNotChosen)
        return QZCG_ERR_PARAM;
    chosen->value = value;
    return 0;
}

int32_t ww_find_symbol_value(const tagCHOICE* table, int count, const char* keyword)
{
    if (table == nullptr || keyword == nullptr)
        return kNotChosen;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(table[i].keyword, keyword) == 0)
            return table[i].value;
    return kNotChosen;
}

namespace {

// The value function of an option whose choices are all in its table.
template <const tagCHOICE* Table, const int* Count>
int32_t ww_get_value_from_table(const char* keyword)
{
    return ww_find_symbol_value(Table, *Count, keyword);
}

}  // namespace

constexpr ValueFunction ww_get_value_MediaType =
    ww_get_value_from_table<ww_MediaTypeChoices, &ww_MediaTypeChoiceCount>;
constexpr ValueFunction ww_get_value_Color = ww_get_value_from_table<ww_ColorChoices, &ww_ColorChoiceCount>;
constexpr ValueFunction ww_get_value_HighSpeed =
    ww_get_value_from_table<ww_OnOffChoices, &ww_OnOffChoiceCount>;
constexpr ValueFunction ww_get_value_Mode = ww_get_value_from_table<ww_ModeChoices, &ww_ModeChoiceCount>;
constexpr ValueFunction ww_get_value_AutoCut =
    ww_get_value_from_table<ww_OnOffChoices, &ww_OnOffChoiceCount>;
constexpr ValueFunction ww_get_value_BlackDensity =
    ww_get_value_from_table<ww_DensityChoices, &ww_DensityChoiceCount>;
constexpr ValueFunction ww_get_value_ColorDensity =
    ww_get_value_from_table<ww_DensityChoices, &ww_DensityChoiceCount>;

// The options in the order the host lists them; each row names its
// choices and how a keyword becomes the option's value.
const tagKEYWORDHANDLER ww_KeywordHandlers[] = {
    {"MediaType", ww_MediaTypeChoices, ww_MediaTypeChoiceCount, ww_get_value_MediaType},
    {"Color", ww_ColorChoices, ww_ColorChoiceCount, ww_get_value_Color},
    {"HighSpeed", ww_OnOffChoices, ww_OnOffChoiceCount, ww_get_value_HighSpeed},
    {"Mode", ww_ModeChoices, ww_ModeChoiceCount, ww_get_value_Mode},
    {"PageSize", ww_PageSizeChoices, ww_PageSizeChoiceCount, ww_get_value_PageSize},
    {"AutoCut", ww_OnOffChoices, ww_OnOffChoiceCount, ww_get_value_AutoCut},
    {"BlackDensity", ww_DensityChoices, ww_DensityChoiceCount, ww_get_value_BlackDensity},
    {"ColorDensity", ww_DensityChoices, ww_DensityChoiceCount, ww_get_value_ColorDensity},
    {nullptr, nullptr, 0, nullptr},
};

int32_t ww_get_value_PageSize(const char* keyword)
{
    const int32_t value = ww_find_symbol_value(ww_PageSizeChoices, ww_PageSizeChoiceCount, keyword);
    if (value != kNotChosen)
        return value;
    // A custom size that cannot be read or lies out of range is an unknown
    // choice like any other.
    return convert_custom_pagesize_to_360dpi(keyword) == kCustomPaperId ? kCustomPaperId : kNotChosen;
}

// ---- custom page sizes ------------------------------------------------------

namespace {

constexpr size_t kCustomTextSize = 256;
constexpr uint32_t kCustomMinWidth = 1261, kCustomMaxWidth = 12960;
constexpr uint32_t kCustomMinHeight = 1800, kCustomMaxHeight = 255118;
// Larger dot counts than this are refused before they become integers.
constexpr double kMaxDots = 1.0e9;

// The numbers of a keyword are written with a decimal point, whatever
// numeric locale the host process has chosen: while it lives, this thread
// reads numbers in the "C" locale.
class CNumericLocale {
public:
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0)))
    {
        if (c_ != static_cast<locale_t>(0))
            previous_ = uselocale(c_);
    }
    ~CNumericLocale()
    {
        if (c_ != static_cast<locale_t>(0)) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_ = static_cast<locale_t>(0);
};

// "<w>x<h>" with two floating-point numbers; what follows h is the unit.
bool ReadSize(const char* text, float* w, float* h)
{
    const CNumericLocale numbers;
    char* end = nullptr;
    *w = std::strtof(text, &end);
    if (end == text || *end != 'x')
        return false;
    const char* second = end + 1;
    *h = std::strtof(second, &end);
    return end != second;
}

// One unit converter: the text must name the unit (null: no unit needed)
// and read as a size; dots = trunc(value x factor + 0.5).
struct tagUNITCONVERTER {
    const char* unit;
    double factor;
};

const tagUNITCONVERTER kUnitConverters[] = {
    {"in", 360.0},            // unit_convert_inch_to_dot
    {"cm", 0.3937 * 360.0},   // unit_convert_cm_to_dot
    {"mm", 0.03937 * 360.0},  // unit_convert_mm_to_dot
    {nullptr, 5.0},           // unit_convert_72dpi_to_dot
};

// Dots for one value, or -1 when the value is not a usable length.
double ToDots(float value, double factor)
{
    if (!std::isfinite(value) || value < 0.0f)
        return -1.0;
    const double dots = std::trunc(static_cast<double>(value) * factor + 0.5);
    return dots <= kMaxDots ? dots : -1.0;
}

}  // namespace

int32_t convert_custom_pagesize_to_360dpi(const char* keyword)
{
    static const char kPrefix[] = "custom.";
    constexpr size_t kPrefixLength = sizeof kPrefix - 1;
    if (keyword == nullptr || strncasecmp(keyword, kPrefix, kPrefixLength) != 0)
        return QZCG_ERR_PARAM;
    const char* rest = keyword + kPrefixLength;
    const size_t length = strnlen(rest, kCustomTextSize);
    if (length >= kCustomTextSize)
        return QZCG_ERR_PARAM; // does not fit the text buffer with its terminator
    char text[kCustomTextSize];
    for (size_t i = 0; i <= length; ++i)
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[i])));

    for (const tagUNITCONVERTER& converter : kUnitConverters) {
        float w = 0.0f, h = 0.0f;
        if (converter.unit != nullptr && std::strstr(text, converter.unit) == nullptr)
            continue;
        if (!ReadSize(text, &w, &h))
            continue;
        const double wDots = ToDots(w, converter.factor);
        const double hDots = ToDots(h, converter.factor);
        if (wDots < 0.0 || hDots < 0.0)
            return QZCG_ERR_PARAM;
        const uint32_t width = static_cast<uint32_t>(wDots);
        const uint32_t height = static_cast<uint32_t>(hDots);
        if (width < kCustomMinWidth || width > kCustomMaxWidth || height < kCustomMinHeight ||
            height > kCustomMaxHeight)
            return kNotChosen;
        ww_CustomPageSizeWidth = width;
        ww_CustomPageSizeHeight = height;
        return kCustomPaperId;
    }
    return QZCG_ERR_PARAM;
}

// ---- applying the options ---------------------------------------------------

int ww_ConvertPrintParam(PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo)
{
    for (const tagPARAMDEPORDER* row = ww_ParamDepOrders; row->option != nullptr; ++row) {
        const ParamHandler handler = FindParamHandler(row->option);
        if (handler != nullptr && handler(row->value, prt, ht, pageInfo) != 0)
            return QZCG_ERR_FAILURE;
    }
    return 0;
}

int ww_check_and_set_MediaType(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t*)
{
    prt->ex_option |= EX_OPTION_DM;
    int32_t key = value;
    if (ChosenColor() == COLOR_BLACK2) {
        // Black2 prints plain and coated media with their CAD rows.
        static const int32_t kBlack2Keys[][2] = {
            {12, 3321},   {13, 3323},   {14, 3324},   {3302, 3341}, {3303, 3342},
            {3304, 3344}, {4222, 4231}, {4223, 4232}, {4224, 4234},
        };
        for (const auto& pair : kBlack2Keys)
            if (pair[0] == key) {
                key = pair[1];
                break;
            }
    }
    prt->media_type = static_cast<uint32_t>(key / 10);
    const int32_t* row = resource_select_from(&ww_ResourceParameterTable, key);
    if (row == nullptr)
        return -1;
    prt->src_resolution = {row[RP_SRC_RES_X], row[RP_SRC_RES_Y]};
    prt->prt_resolution = {row[RP_PRT_RES_X], row[RP_PRT_RES_Y]};
    // The media table owns the low print-mode bits: a previous job's medium
    // must not leave its bits behind.
    prt->mw_type = (prt->mw_type & ~kMediaMwTypeBits) | static_cast<uint32_t>(row[RP_MW_TYPE]);
    prt->bit_p_color = static_cast<uint32_t>(row[RP_BIT_P_COLOR]);
    ht->halftone_type = 16;
    prt->ex_option &= ~EX_OPTION_CB;
    prt->ex_option |= EX_OPTION_BS;
    if (IsMonochrome(ChosenColor()) && row[RP_BLACK_THROUGH_COLOR] != 0)
        prt->ex_option |= EX_OPTION_CB;
    return 0;
}

int ww_check_and_set_Color(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3*, uint32_t*)
{
    if (IsColour(value)) {
        prt->src_format = SRC_FORMAT_RGB;
        prt->prt_format = PRT_FORMAT_PRINTER;
        prt->lut_format = PRT_FORMAT_PRINTER;
    } else if (IsMonochrome(value)) {
        prt->src_format = SRC_FORMAT_GRAY;
        const uint32_t format = (prt->ex_option & EX_OPTION_CB) ? PRT_FORMAT_PRINTER : PRT_FORMAT_MONO;
        prt->prt_format = format;
        prt->lut_format = format;
    }
    return 0;
}

int ww_check_and_set_HighSpeed(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3*, uint32_t*)
{
    if (value != CHOICE_ON)
        prt->mw_type &= ~static_cast<uint32_t>(MW_TYPE_HS);
    return 0;
}

int ww_check_and_set_Mode(int32_t value, PRTSTRUCT3*, HTSTRUCT3* ht, uint32_t*)
{
    const int32_t color = ChosenColor();
    if (IsMonochrome(color)) {
        ht->color_correction = 13;
    } else if (IsColour(color)) {
        // Mode value -> colour correction: NoCMM, Q-Std, r-DOC, CAD, GIS.
        static const uint32_t kCorrection[] = {HT_CC_NONE, HT_CC_P, 12, 14, 90};
        if (value >= 0 && value < static_cast<int32_t>(sizeof kCorrection / sizeof kCorrection[0]))
            ht->color_correction = kCorrection[value];
    }
    return 0;
}

namespace {

// One axis of the page: paper length n in 1/300 inch scaled by factor r.
// Writes the paper, margin and print-area values of that axis and returns
// the printable length in source dots.
struct tagAXIS {
    int32_t* paper;
    int32_t* margin;
    int32_t* area;
    int32_t* areaEx;
    int32_t* trimArea;   // null without TRIMINFO
    int32_t* trimAreaEx; // null without TRIMINFO
    uint32_t* printable; // page word 0 or 1
    uint32_t* attribute; // page word 2 or 3
};

// Truncation toward zero, held to the 32-bit range.
int32_t Trunc(double v)
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The paper leaves a 35-dot margin at each edge (1/300 inch): the print
// area is the paper less 70 dots; only the top margin is recorded.
void ScaleAxis(const tagAXIS& axis, int32_t n, int32_t margin, double r, bool truncateArea)
{
    const double area = (n - 70) * r;
    *axis.printable = static_cast<uint32_t>(Trunc(area));
    *axis.paper = Trunc(n * r);
    *axis.margin = Trunc(margin * r);
    *axis.area = *axis.areaEx = Trunc(truncateArea ? area : area + 0.5);
    if (axis.trimArea != nullptr) {
        *axis.trimArea = Trunc(*axis.trimArea * r);
        *axis.trimAreaEx = Trunc(*axis.trimAreaEx * r);
        *axis.printable = static_cast<uint32_t>(*axis.trimAreaEx);
        *axis.attribute = static_cast<uint32_t>(Trunc(*axis.attribute * r));
    } else {
        *axis.attribute = *axis.printable;
    }
}

}  // namespace

int ww_check_and_set_PageSize(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3*, uint32_t* pageInfo)
{
    int32_t paper;
    if (value == kCustomPaperId) {
        paper = kCustomPaperId;
        prt->bin_ID = BIN_ID_ROLL;
    } else {
        paper = value / 10;
        const int32_t source = value % 10;
        prt->bin_ID = source == 2 ? BIN_ID_ASF : source == 3 ? BIN_ID_CUT_SHEET : BIN_ID_ROLL;
    }
    const int32_t* row = resource_select_from(&ww_PaperSizeTable, paper);
    if (row == nullptr)
        return -1;
    prt->paper_ID = static_cast<uint32_t>(paper);
    const bool custom = paper == kCustomPaperId;
    pageInfo[PAGE_INFO_CUSTOM_SIZE] = custom ? 1 : 0;

    int32_t w = row[PS_WIDTH], h = row[PS_HEIGHT];
    if (custom) {
        // Custom sizes are kept in 1/360 inch; the paper table and the
        // scaling below work in 1/300 inch.
        w = static_cast<int32_t>((uint64_t{ww_CustomPageSizeWidth} * 300 + 180) / 360);
        h = static_cast<int32_t>((uint64_t{ww_CustomPageSizeHeight} * 300 + 180) / 360);
    }
    const double rx = static_cast<float>(prt->src_resolution.x) / 300.0f;
    const double ry = static_cast<float>(prt->src_resolution.y) / 300.0f;
    const bool truncateArea = (prt->ex_option & EX_OPTION_QZ) != 0;
    TRIMINFO* trim = prt->lpTrimInfo;
    const tagAXIS horizontal = {&prt->src_paper_size.x,
                                &prt->src_margin.x,
                                &prt->src_print_area.x,
                                &prt->src_print_area_ex.x,
                                trim ? &trim->src_t4base_parea.x : nullptr,
                                trim ? &trim->src_t4base_parea_ex.x : nullptr,
                                &pageInfo[PAGE_INFO_WIDTH],
                                &pageInfo[PAGE_INFO_ATTR_WIDTH]};
    const tagAXIS vertical = {&prt->src_paper_size.y,
                              &prt->src_margin.y,
                              &prt->src_print_area.y,
                              &prt->src_print_area_ex.y,
                              trim ? &trim->src_t4base_parea.y : nullptr,
                              trim ? &trim->src_t4base_parea_ex.y : nullptr,
                              &pageInfo[PAGE_INFO_HEIGHT],
                              &pageInfo[PAGE_INFO_ATTR_HEIGHT]};
    ScaleAxis(horizontal, w, 0, rx, truncateArea);
    ScaleAxis(vertical, h, 35, ry, truncateArea);
    return 0;
}

int ww_check_and_set_AutoCut(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3*, uint32_t*)
{
    if (value == CHOICE_ON)
        prt->ex_option |= EX_OPTION_AC;
    else
        prt->ex_option &= ~EX_OPTION_AC;
    return 0;
}

namespace {

// Duty in 1/1024 for a density in percent; a density never chosen is full
// duty, so the entries keep their 100 % default.
uint32_t DensityDuty(int32_t value)
{
    if (value == kNotChosen)
        return MEDIAOPT_DUTY_FULL;
    return static_cast<uint32_t>(static_cast<int32_t>(value / 100.0 * 1024));
}

}  // namespace

int ww_check_and_set_BlackDensity(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3*, uint32_t*)
{
    MEDIAOPT* media = prt->lpMediaOpt;
    if (media == nullptr)
        return 0;
    const uint32_t d = DensityDuty(value);
    if (prt->prt_format == PRT_FORMAT_MONO) {
        media->multi_duty[0] = d;
        media->multi_duty[1] = media->multi_duty[2] = media->multi_duty[3] = MEDIAOPT_DUTY_FULL;
    } else if (prt->prt_format == PRT_FORMAT_PRINTER) {
        media->multi_duty[3] = d;
    }
    return 0;
}

int ww_check_and_set_ColorDensity(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3*, uint32_t*)
{
    MEDIAOPT* media = prt->lpMediaOpt;
    if (media == nullptr)
        return 0;
    if (prt->prt_format == PRT_FORMAT_MONO) {
        media->multi_duty[1] = media->multi_duty[2] = media->multi_duty[3] = MEDIAOPT_DUTY_FULL;
    } else if (prt->prt_format == PRT_FORMAT_PRINTER) {
        const uint32_t d = DensityDuty(value);
        media->multi_duty[0] = media->multi_duty[1] = media->multi_duty[2] = d;
        if (ChosenColor() == COLOR_YELLOWBACK)
            media->multi_duty[2] = 0;
    }
    return 0;
}
