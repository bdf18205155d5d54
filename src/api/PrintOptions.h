// Print options: the host chooses eight options by keyword; the chosen
// values are kept process-wide and applied at job start, in a fixed order,
// to the front end's PRTSTRUCT3, HTSTRUCT3 and page information. Keywords
// are compared without regard to case.
#ifndef QZ_API_PRINTOPTIONS_H
#define QZ_API_PRINTOPTIONS_H

#include <cstdint>

#include "api/OptionTables.h"
#include "job_records.h"

// Paper id and PageSize value of a custom page size.
constexpr int32_t kCustomPaperId = 256;
// The print-mode bits that the media table sets.
constexpr uint32_t kMediaMwTypeBits = MW_TYPE_MW | MW_TYPE_SP | MW_TYPE_HS;

// The option handler the host interface calls.
struct tagOPTIONHANDLER {
    int (*Init)();
    int (*InitPrintParam)(PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
    int (*FreePrintParam)(PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
    int (*ConvertPrintParam)(PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
    int (*GetOptionList)(int* count, const char** names);
    int (*GetChoiceList)(const char* option, int* count, const char** names);
    int (*SetOptionChoiceByOrder)(const char* option, const char* choice);
};

extern tagOPTIONHANDLER optionHandlerInterface;

// Fills table with the handler; one handler serves every model.
void wwEnableOptionHander(tagOPTIONHANDLER* table);
int converter_enable_model_option_handler(const char* model, tagOPTIONHANDLER* table);

using ValueFunction = int32_t (*)(const char* keyword);

// One option: its name, its choices and how a keyword becomes its value.
struct tagKEYWORDHANDLER {
    const char* option;
    const tagCHOICE* choices;
    int count;
    ValueFunction value;
};
extern const tagKEYWORDHANDLER ww_KeywordHandlers[];

// The chosen value of each option, in the order the handlers run.
struct tagPARAMDEPORDER {
    const char* option;
    int32_t value;
};
extern tagPARAMDEPORDER ww_ParamDepOrders[];

using ParamHandler = int (*)(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
struct tagPARAMHANDLER {
    const char* option;
    ParamHandler handler;
};
extern const tagPARAMHANDLER ww_ParamHandlers[];

// Custom page size in 1/360 inch, from the last accepted "custom." keyword.
extern uint32_t ww_CustomPageSizeWidth;
extern uint32_t ww_CustomPageSizeHeight;

int ww_InitOptionHander();
int ww_InitPrintParam(PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_FreePrintParam(PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_ConvertPrintParam(PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_GetOptionList(int* count, const char** names);
int ww_GetChoiceList(const char* option, int* count, const char** names);
// Stores the option's value for choice (a null choice resets it to -1);
// an unknown option or choice gives -1200 and changes nothing.
int ww_SetOptionChoiceByOrder(const char* option, const char* choice);

int32_t ww_find_symbol_value(const tagCHOICE* table, int count, const char* keyword);
// Value functions: the keyword's value, -1 for an unknown keyword.
extern const ValueFunction ww_get_value_MediaType;
extern const ValueFunction ww_get_value_Color;
extern const ValueFunction ww_get_value_HighSpeed;
extern const ValueFunction ww_get_value_Mode;
extern const ValueFunction ww_get_value_AutoCut;
extern const ValueFunction ww_get_value_BlackDensity;
extern const ValueFunction ww_get_value_ColorDensity;
// Also accepts "custom." sizes (value 256).
int32_t ww_get_value_PageSize(const char* keyword);

// "custom.<w>x<h><unit>": 256 when accepted (the size is stored in
// ww_CustomPageSizeWidth/Height), -1 when out of range, -1200 when the text
// cannot be read.
int32_t convert_custom_pagesize_to_360dpi(const char* keyword);

int ww_check_and_set_MediaType(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_check_and_set_Color(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_check_and_set_HighSpeed(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_check_and_set_Mode(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_check_and_set_PageSize(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_check_and_set_AutoCut(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_check_and_set_BlackDensity(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);
int ww_check_and_set_ColorDensity(int32_t value, PRTSTRUCT3* prt, HTSTRUCT3* ht, uint32_t* pageInfo);

// Puts every chosen value back to -1 (not chosen) and forgets the custom
// size; for tests, which share the process-wide choices.
void ww_ResetChoices();

#endif
