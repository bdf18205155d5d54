/*
 * Holds the constant data behind the print options: keyword-to-value choice lists, the media table
 * and the paper-size table, plus one keyed row lookup. The option handler lists keywords from the
 * choice tables and maps a chosen keyword to its value with a case-insensitive search. Its
 * MediaType and PageSize handlers then turn that value into a key and fetch the matching row with
 * resource_select_from. Each handler reads the row's columns through the RP_ or PS_ indices. The
 * data is never written, so it needs no ordering or guarding.
 */
#include "api/OptionTables.h"

#include <cstring>
#include <iterator>

// MediaType keywords: medium, then "_Std" or "_CAD" (BluePrint has
// neither), then the quality. Value = media id x 10 + quality digit.
const tagCHOICE ww_MediaTypeChoices[] = {
    {"PP_Std_Speed", 12},
    {"PP_Std_Quality", 13},
    {"PP_Std_Max", 14},
    {"PP_CAD_Speed", 3321},
    {"PP_CAD_Quality", 3323},
    {"PP_CAD_Max", 3324},
    {"Coated_Std_Speed", 3302},
    {"Coated_Std_Quality", 3303},
    {"Coated_Std_Max", 3304},
    {"Coated_CAD_Speed", 3341},
    {"Coated_CAD_Quality", 3342},
    {"Coated_CAD_Max", 3344},
    {"Bond_Std_Speed", 2792},
    {"Bond_Std_Quality", 2793},
    {"Bond_Std_Max", 2794},
    {"Glossy_Std_Quality", 3064},
    {"Glossy_Std_Max", 3065},
    {"SemiGloss_Std_Quality", 2744},
    {"SemiGloss_Std_Max", 2745},
    {"Matte_Std_Quality", 3184},
    {"Matte_Std_Max", 3185},
    {"HeavyCoated_Std_Speed", 4222},
    {"HeavyCoated_Std_Quality", 4223},
    {"HeavyCoated_Std_Max", 4224},
    {"HeavyCoated_CAD_Speed", 4231},
    {"HeavyCoated_CAD_Quality", 4232},
    {"HeavyCoated_CAD_Max", 4234},
    {"Tracing_Std_Quality", 3634},
    {"Tracing_Std_Max", 3635},
    {"Vellum_Std_Quality", 3644},
    {"Vellum_Std_Max", 3645},
    {"MatteFilm_Std_Quality", 2814},
    {"MatteFilm_Std_Max", 2815},
    {"ClearFilm_Std_Quality", 2754},
    {"ClearFilm_Std_Max", 2755},
    {"Backlit_Std_Quality", 2844},
    {"Backlit_Std_Max", 2845},
    {"Translucent_Std_Quality", 3964},
    {"Translucent_Std_Max", 3965},
    {"Polyester_Std_Quality", 4214},
    {"Polyester_Std_Max", 4215},
    {"Recycled_CAD_Speed", 3331},
    {"Recycled_CAD_Quality", 3332},
    {"Recycled_CAD_Max", 3334},
    {"Economy_CAD_Speed", 3941},
    {"Economy_CAD_Quality", 3942},
    {"Economy_CAD_Max", 3944},
    {"LightCoated_CAD_Speed", 4251},
    {"LightCoated_CAD_Quality", 4252},
    {"LightCoated_CAD_Max", 4254},
    {"Canvas_Std_Quality", 4284},
    {"Canvas_Std_Max", 4285},
    {"Synthetic_Std_Quality", 4274},
    {"Synthetic_Std_Max", 4275},
    {"Poster_Std_Quality", 2884},
    {"Poster_Std_Max", 2885},
    {"BluePrint_Speed", 4361},
    {"BluePrint_Quality", 4363},
    {"BluePrint_Max", 4364},
};
// Other translation units see these arrays only as unsized externs, so std::size cannot be used
// there. The count is computed here, where the bound is known, and exported beside each table.
const int ww_MediaTypeChoiceCount = static_cast<int>(std::size(ww_MediaTypeChoices));
// The pinned row count makes the build fail when a row is added or removed without the change
// being noticed here.
static_assert(std::size(ww_MediaTypeChoices) == 59);

// These values must match the ColorValue numbers the option handler tests (1 colour, 2 black, 3
// Black2, 4 YellowBack).
const tagCHOICE ww_ColorChoices[] = {
    {"Color", 1},
    {"Black", 2},
    {"Black2", 3},
    {"YellowBack", 4},
};
const int ww_ColorChoiceCount = static_cast<int>(std::size(ww_ColorChoices));

// Shared by HighSpeed and AutoCut; the handlers compare against 2 for On, so any other value,
// including not chosen, counts as Off.
const tagCHOICE ww_OnOffChoices[] = {
    {"Off", 1},
    {"On", 2},
};
const int ww_OnOffChoiceCount = static_cast<int>(std::size(ww_OnOffChoices));

// The Mode handler uses the value as an index into its five-entry colour-correction table, so
// values must stay within 0 to 4. NoCMM, with value 0, selects the first entry.
const tagCHOICE ww_ModeChoices[] = {
    {"Q-Std", 1}, {"r-DOC", 2}, {"CAD", 3}, {"GIS", 4}, {"NoCMM", 0},
};
const int ww_ModeChoiceCount = static_cast<int>(std::size(ww_ModeChoices));

// Value = paper id x 10 + source digit: 0 roll, 2 automatic sheet feeder,
// 3 cut sheet.
const tagCHOICE ww_PageSizeChoices[] = {
    {"A4_Roll", 90},          {"A4_ASF", 92},           {"A4_Sheet", 93},
    {"A3_Roll", 80},          {"A3_ASF", 82},           {"A3_Sheet", 83},
    {"A3Plus_Roll", 2580},    {"A3Plus_Sheet", 2583},   {"A2_Roll", 2570},
    {"A2_Sheet", 2573},       {"A2Plus_Roll", 6660},    {"A2Plus_Sheet", 6663},
    {"A1_Roll", 6060},        {"A1_Sheet", 6063},       {"A1Plus_Roll", 6120},
    {"A1Plus_Sheet", 6123},   {"A0_Roll", 6050},        {"A0_Sheet", 6053},
    {"A0Plus_Roll", 6040},    {"A0Plus_Sheet", 6043},   {"Letter_Roll", 10},
    {"Letter_ASF", 12},       {"Letter_Sheet", 13},     {"Legal_Roll", 50},
    {"Legal_ASF", 52},        {"Legal_Sheet", 53},      {"USB_Roll", 2620},
    {"USB_ASF", 2622},        {"USB_Sheet", 2623},      {"USC_Roll", 2610},
    {"USC_Sheet", 2613},      {"USD_Roll", 6110},       {"USD_Sheet", 6113},
    {"USE_Roll", 6100},       {"USE_Sheet", 6103},      {"ARCHA_Roll", 6240},
    {"ARCHA_ASF", 6242},      {"ARCHA_Sheet", 6243},    {"ARCHB_Roll", 6250},
    {"ARCHB_Sheet", 6253},    {"ARCHC_Roll", 6260},     {"ARCHC_Sheet", 6263},
    {"ARCHD_Roll", 6270},     {"ARCHD_Sheet", 6273},    {"ARCHE1_Roll", 6600},
    {"ARCHE1_Sheet", 6603},   {"ARCHE_Roll", 6280},     {"ARCHE_Sheet", 6283},
    {"ISOB4_Roll", 420},      {"ISOB4_ASF", 422},       {"ISOB4_Sheet", 423},
    {"ISOB3_Roll", 6690},     {"ISOB3_Sheet", 6693},    {"ISOB2_Roll", 6630},
    {"ISOB2_Sheet", 6633},    {"ISOB1_Roll", 6620},     {"ISOB1_Sheet", 6623},
    {"B5_Roll", 130},         {"B5_ASF", 132},          {"B5_Sheet", 133},
    {"B4_Roll", 120},         {"B4_ASF", 122},          {"B4_Sheet", 123},
    {"B3_Roll", 2590},        {"B3_Sheet", 2593},       {"B2_Roll", 6030},
    {"B2_Sheet", 6033},       {"B1_Roll", 6020},        {"B1_Sheet", 6023},
    {"24x30in_Roll", 6530},   {"24x30in_Sheet", 6533},  {"30x40in_Roll", 6540},
    {"30x40in_Sheet", 6543},  {"36x44in_Roll", 6550},   {"36x44in_Sheet", 6553},
    {"30x40cm_Roll", 6200},   {"30x40cm_Sheet", 6203},  {"40x60cm_Roll", 6170},
    {"40x60cm_Sheet", 6173},  {"50x70cm_Roll", 6670},   {"50x70cm_Sheet", 6673},
    {"60x90cm_Roll", 6160},   {"60x90cm_Sheet", 6163},  {"70x100cm_Roll", 6680},
    {"70x100cm_Sheet", 6683},
};
// Example: "A4_Roll" is 90, so the PageSize handler takes paper id 9 and source digit 0 (roll),
// then finds the paper row keyed 9.
const int ww_PageSizeChoiceCount = static_cast<int>(std::size(ww_PageSizeChoices));
static_assert(std::size(ww_PageSizeChoices) == 85);

// The value is the density in percent. The density handlers turn it into a duty in 1/1024, so 75
// gives 768 and 150 gives 1536.
const tagCHOICE ww_DensityChoices[] = {
    {"50", 50},   {"55", 55},   {"60", 60},   {"65", 65},   {"70", 70},   {"75", 75},
    {"80", 80},   {"85", 85},   {"90", 90},   {"95", 95},   {"100", 100}, {"105", 105},
    {"110", 110}, {"115", 115}, {"120", 120}, {"125", 125}, {"130", 130}, {"135", 135},
    {"140", 140}, {"145", 145}, {"150", 150},
};
const int ww_DensityChoiceCount = static_cast<int>(std::size(ww_DensityChoices));
static_assert(std::size(ww_DensityChoices) == 21);

// Rows are keyed by media value, the same number a MediaType choice carries, after the Black2
// remapping in the option handler. Example: "PP_Std_Speed" is 12, whose row gives source 300 x
// 300, printer 600 x 600, mw_type bits 4, bit_p_color 2 and no black through colour. The media
// type becomes 12 / 10 = 1.
const int32_t TableResourceParameter[][RP_COLUMNS] = {
    {2814, 300, 300, 2400, 1200, 5, 1, 1},   {2815, 300, 300, 2400, 1200, 1, 1, 1},
    {2754, 300, 300, 2400, 1200, 5, 1, 1},   {2755, 300, 300, 2400, 1200, 1, 1, 1},
    {2844, 300, 300, 2400, 1200, 5, 1, 1},   {2845, 300, 300, 2400, 1200, 1, 1, 1},
    {3634, 300, 300, 2400, 1200, 5, 1, 1},   {3635, 300, 300, 2400, 1200, 1, 1, 1},
    {3644, 300, 300, 2400, 1200, 5, 1, 1},   {3645, 300, 300, 2400, 1200, 1, 1, 1},
    {3964, 300, 300, 2400, 1200, 5, 1, 1},   {3965, 300, 300, 2400, 1200, 1, 1, 1},
    {4214, 300, 300, 2400, 1200, 5, 1, 1},   {4215, 300, 300, 2400, 1200, 1, 1, 1},
    {3064, 300, 300, 1200, 1200, 5, 2, 0},   {3065, 300, 300, 1200, 1200, 7, 2, 0},
    {2744, 300, 300, 1200, 1200, 5, 2, 0},   {2745, 300, 300, 1200, 1200, 7, 2, 0},
    {3184, 300, 300, 1200, 600, 5, 2, 0},    {3185, 300, 300, 1200, 1200, 5, 2, 0},
    {3302, 300, 300, 600, 1200, 4, 2, 0},    {3303, 300, 300, 1200, 600, 5, 2, 0},
    {3304, 300, 300, 1200, 1200, 5, 2, 0},   {3341, 600, 600, 600, 600, 4, 2, 0},
    {3342, 600, 600, 600, 1200, 4, 2, 0},    {3344, 1200, 1200, 1200, 1200, 5, 2, 0},
    {2792, 300, 300, 600, 1200, 4, 2, 0},    {2793, 300, 300, 1200, 600, 5, 2, 0},
    {2794, 300, 300, 1200, 1200, 5, 2, 0},   {4222, 300, 300, 600, 600, 4, 2, 0},
    {4223, 300, 300, 600, 1200, 4, 2, 0},    {4224, 300, 300, 1200, 1200, 5, 2, 0},
    {4231, 600, 600, 600, 600, 4, 2, 0},     {4232, 600, 600, 600, 1200, 4, 2, 0},
    {4234, 1200, 1200, 1200, 1200, 5, 2, 0}, {12, 300, 300, 600, 600, 4, 2, 0},
    {13, 300, 300, 600, 1200, 4, 2, 0},      {14, 300, 300, 1200, 1200, 5, 2, 0},
    {3321, 600, 600, 600, 600, 4, 2, 0},     {3323, 600, 600, 600, 1200, 4, 2, 0},
    {3324, 1200, 1200, 1200, 1200, 5, 2, 0}, {3912, 300, 300, 600, 600, 4, 2, 0},
    {3913, 300, 300, 600, 1200, 4, 2, 0},    {3914, 300, 300, 1200, 1200, 5, 2, 0},
    {3921, 600, 600, 600, 600, 4, 2, 0},     {3923, 600, 600, 600, 1200, 4, 2, 0},
    {3924, 1200, 1200, 1200, 1200, 5, 2, 0}, {3932, 300, 300, 600, 600, 4, 2, 0},
    {3933, 300, 300, 600, 1200, 4, 2, 0},    {3934, 300, 300, 1200, 1200, 5, 2, 0},
    {4241, 600, 600, 600, 600, 4, 2, 0},     {4243, 600, 600, 600, 1200, 4, 2, 0},
    {4244, 1200, 1200, 1200, 1200, 5, 2, 0}, {2884, 300, 300, 1200, 600, 5, 2, 0},
    {2885, 300, 300, 1200, 1200, 5, 2, 0},   {4284, 300, 300, 1200, 600, 5, 2, 0},
    {4285, 300, 300, 1200, 1200, 5, 2, 0},   {4274, 300, 300, 1200, 600, 5, 2, 0},
    {4275, 300, 300, 1200, 1200, 5, 2, 0},   {3814, 300, 300, 2400, 1200, 5, 1, 1},
    {3815, 300, 300, 2400, 1200, 1, 1, 1},   {3331, 600, 600, 600, 600, 4, 2, 0},
    {3332, 600, 600, 600, 1200, 4, 2, 0},    {3334, 1200, 1200, 1200, 1200, 5, 2, 0},
    {3941, 600, 600, 600, 600, 4, 2, 0},     {3942, 600, 600, 600, 1200, 4, 2, 0},
    {3944, 1200, 1200, 1200, 1200, 5, 1, 0}, {4251, 600, 600, 600, 600, 4, 2, 0},
    {4252, 600, 600, 600, 1200, 4, 2, 0},    {4254, 1200, 1200, 1200, 1200, 5, 2, 0},
    {4361, 600, 600, 600, 600, 5, 2, 0},     {4363, 600, 600, 600, 1200, 5, 2, 0},
    {4364, 1200, 1200, 1200, 1200, 7, 2, 0},
};
static_assert(std::size(TableResourceParameter) == 73);
// Row size is the byte size of one whole row (eight 32-bit columns), which resource_select_from
// uses as its stride.
const tagRESOURCE_TABLE ww_ResourceParameterTable = {
    TableResourceParameter, static_cast<int>(std::size(TableResourceParameter)),
    static_cast<int>(sizeof TableResourceParameter[0])};

// Widths and heights are in 1/300 inch and are scaled by the source resolution in the PageSize
// handler. For a custom paper the handler replaces them with the stored custom size, so a row's
// own values are not used in that case.
const int32_t TablePaperSize[][PS_COLUMNS] = {
    {9, 3, 2480, 3508},     {8, 3, 3508, 4961},     {258, 3, 3886, 5705},
    {257, 3, 4961, 7016},   {666, 3, 5103, 7205},   {606, 3, 7016, 9933},
    {612, 3, 7200, 10800},  {605, 3, 9933, 14043},  {604, 3, 10795, 15260},
    {1, 3, 2550, 3300},     {5, 3, 2550, 4200},     {262, 3, 3300, 5100},
    {261, 3, 5100, 6600},   {611, 3, 6600, 10200},  {610, 3, 10200, 13200},
    {624, 3, 2700, 3600},   {625, 3, 3600, 5400},   {626, 3, 5400, 7200},
    {627, 3, 7200, 10800},  {660, 3, 9000, 12600},  {628, 3, 10800, 14400},
    {42, 3, 2953, 4169},    {669, 3, 4169, 5906},   {663, 3, 5906, 8350},
    {662, 3, 8350, 11811},  {661, 3, 11811, 17197}, {13, 3, 2150, 3035},
    {12, 3, 3035, 4299},    {259, 3, 4299, 6083},   {603, 3, 6083, 8598},
    {602, 3, 8598, 12165},  {652, 3, 12165, 8598},  {601, 3, 12165, 17197},
    {600, 3, 13205, 18661}, {653, 3, 7200, 9000},   {654, 3, 9000, 12000},
    {655, 3, 10800, 13200}, {620, 3, 3543, 4724},   {617, 3, 4724, 7087},
    {667, 3, 5906, 8268},   {616, 3, 7087, 10630},  {668, 3, 8268, 11811},
    {256, 3, -1, -1},
};
static_assert(std::size(TablePaperSize) == 43);
// The stride here is four columns, half that of the media table; the lookup works on either table
// because it takes the stride from this descriptor.
const tagRESOURCE_TABLE ww_PaperSizeTable = {
    TablePaperSize, static_cast<int>(std::size(TablePaperSize)),
    static_cast<int>(sizeof TablePaperSize[0])};

// The search is a linear scan from the first row, so with duplicate keys the earliest row wins. A
// miss returns null, which both handlers report as a failure.
const int32_t* resource_select_from(const tagRESOURCE_TABLE* table, int32_t key)
{
    // A row must hold at least one 32-bit column for its key to be read; smaller strides and empty
    // tables give null rather than reading past the data.
    if (table == nullptr || table->rows == nullptr || table->count < 1 ||
        table->rowSize < static_cast<int>(sizeof(int32_t)))
        return nullptr;
    // The walk is done over bytes so that any row width given in rowSize can serve as the stride.
    const unsigned char* row = static_cast<const unsigned char*>(table->rows);
    for (int i = 0; i < table->count; ++i, row += table->rowSize) {
        int32_t first;
        // The key is copied out instead of being read through a cast, so the read does not depend
        // on how the row bytes are aligned.
        std::memcpy(&first, row, sizeof first);
        if (first == key)
            return reinterpret_cast<const int32_t*>(row);
    }
    // Null is also returned for a key found nowhere in the table, for example a media value with
    // no row.
    return nullptr;
}
