// Keyword and value tables of the print options: the choices of each
// option, the media table (TableResourceParameter) and the paper-size table
// (TablePaperSize). Constant data only.
#ifndef QZ_API_OPTIONTABLES_H
#define QZ_API_OPTIONTABLES_H

#include <cstdint>

// One choice of an option: its keyword and the value it stands for.
struct tagCHOICE {
    const char* keyword;
    int32_t value;
};

// A table of fixed-size rows of signed 32-bit columns whose first column
// is the key.
struct tagRESOURCE_TABLE {
    const void* rows;
    int count;
    int rowSize; // bytes
};

extern const tagCHOICE ww_MediaTypeChoices[];
extern const int ww_MediaTypeChoiceCount;
extern const tagCHOICE ww_ColorChoices[];
extern const int ww_ColorChoiceCount;
extern const tagCHOICE ww_OnOffChoices[]; // HighSpeed and AutoCut
extern const int ww_OnOffChoiceCount;
extern const tagCHOICE ww_ModeChoices[];
extern const int ww_ModeChoiceCount;
extern const tagCHOICE ww_PageSizeChoices[];
extern const int ww_PageSizeChoiceCount;
extern const tagCHOICE ww_DensityChoices[]; // BlackDensity and ColorDensity
extern const int ww_DensityChoiceCount;

// Media rows: {media value, source resolution x, y, printer resolution x, y,
// mw_type bits to add, bit_p_color, black printed through the colour format}.
enum {
    RP_KEY, RP_SRC_RES_X, RP_SRC_RES_Y, RP_PRT_RES_X, RP_PRT_RES_Y,
    RP_MW_TYPE, RP_BIT_P_COLOR, RP_BLACK_THROUGH_COLOR, RP_COLUMNS
};
extern const int32_t TableResourceParameter[][RP_COLUMNS];
extern const tagRESOURCE_TABLE ww_ResourceParameterTable;

// Paper rows: {paper id, unused (3), width, height} in 1/300 inch.
enum { PS_ID, PS_UNUSED, PS_WIDTH, PS_HEIGHT, PS_COLUMNS };
extern const int32_t TablePaperSize[][PS_COLUMNS];
extern const tagRESOURCE_TABLE ww_PaperSizeTable;

// The first row whose key equals key, or null (also for a count below 1).
const int32_t* resource_select_from(const tagRESOURCE_TABLE* table, int32_t key);

#endif
