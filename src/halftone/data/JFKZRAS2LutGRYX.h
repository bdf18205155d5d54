// The monochrome-photo ("GRYX") LUT: up to 256 gray levels of 16-bit ink
// amounts from the LUT resource's "gryx" chunk, shaped by the host's
// monochrome-photo parameters (tone curve stages, tint on a colour circle,
// total-ink limit). Binarisation reads it per gray level.
#ifndef QZ_HALFTONE_JFKZRAS2LUTGRYX_H
#define QZ_HALFTONE_JFKZRAS2LUTGRYX_H

#include <cstdint>

struct JFKClrMgr;
struct JFKLutResParser;
struct JFKMemMgr;

// G x N ink values, entry e ink i at e x N + i.
struct JFKZRAS2LutGRYXData {
  uint32_t* values;
  uint32_t gridNum;
};

constexpr uint32_t kJFKGRYXErrDeleteNull = 7401;
constexpr int32_t kJFKGRYXEntries = 256;

// Words of the monochrome-photo parameter block (option words 7-15).
enum JFKGRYXParam : int {
  kGRYXCircleX = 0,
  kGRYXCircleY,
  kGRYXMonoGamma,
  kGRYXBrightness,
  kGRYXContrast,
  kGRYXShadow,
  kGRYXHighlight,
  kGRYXMaxOD,
  kGRYXHighlightPoint,
  kGRYXParamWords
};

// Work record of the GRYX LUT while it is adjusted.
struct JFKGRYXAdjustData {
  uint32_t* entries;  // G x N values
  int32_t gridNum;
  int32_t inkNum;
  int32_t gamma;          // hundredths
  int32_t totalInkDuty;   // "inkd" duty of ink code 20
  int32_t maxValue;
  int32_t incDecMode;     // tint rates in 1/100 (1) or 1/1000 (2)
  int32_t tone[3][6];     // tint records: tone values and range bounds
  int32_t rate[3][6];
  int32_t order[5];       // LUT colour orders of ink codes 1, 4, 2, 5, 3 (-1 absent)
};

// The GRYX LUT, or null: the "gryx" inks must be the LUT colours, codes 4 and
// 5 both present or both absent, dimension 1, exactly 256 entries, four
// values per tone record and usable colour-control records, and the
// adjustment must accept the parameters.
JFKZRAS2LutGRYXData* JFKCreateZRAS2LutGRYXData(const JFKLutResParser* parser, int32_t dimension,
                                               int32_t targetGrid, uint32_t docType,
                                               const int32_t* params, const JFKClrMgr* clr,
                                               JFKMemMgr* mem);
// 7401 for null, else frees the values and the object.
uint32_t JFKDeleteZRAS2LutGRYXData(JFKZRAS2LutGRYXData* data, JFKMemMgr* mem);

// Shapes the record by the parameter block: 0, or 1 for a parameter out of
// range, a record that cannot take the tint, or no memory.
uint32_t JFKAdjustColorGRYX(JFKGRYXAdjustData* rec, const int32_t* params, JFKMemMgr* mem);

// Ascending bubble sort of six values (five passes), companions moved along.
void gryx_sort(int32_t* values, int32_t* companions);

#endif
