// What the engine core asks the binarisation controller while it prepares
// its SML, dither and UBEC data: answers by binariser kind from constant
// tables, and a few computed ones. None records an error code.
#ifndef QZ_HALFTONE_BINARIZE_JFKBINARIZEPARAM_H
#define QZ_HALFTONE_BINARIZE_JFKBINARIZEPARAM_H

#include <cstdint>

#include "qz_export.h"

struct JFKBnrzCtrl;
struct JFKBnrzEvrClr;
struct JFKBnrzDither;

// Kind-table answers: 0 for a null controller or a kind other than 1 or 2.
QZ_EXPORT uint32_t JFKGetBnrzSmlGradNum(const JFKBnrzCtrl* ctrl);            // 256
QZ_EXPORT uint32_t JFKIfUseDth(const JFKBnrzCtrl* ctrl);                     // 1
QZ_EXPORT uint32_t JFKGetBnrzDthOrder(const JFKBnrzCtrl* ctrl);              // 1
QZ_EXPORT uint32_t JFKGetBnrzDthDataBytes(const JFKBnrzCtrl* ctrl);          // 2
QZ_EXPORT uint32_t JFKGetBnrzDthThreshUpdatePixel(const JFKBnrzCtrl* ctrl);  // 4
QZ_EXPORT uint32_t JFKGetBnrzUBECBlockSize(const JFKBnrzCtrl* ctrl);         // 1
QZ_EXPORT uint32_t JFKGetBnrzUBECEncodeStep(const JFKBnrzCtrl* ctrl);        // 1
QZ_EXPORT uint32_t JFKGetBnrzUBECTableType(const JFKBnrzCtrl* ctrl);         // 1

// Threshold addition: 0x2000 through a kind-1 controller whose every-colour
// binariser has a dither binariser; 0 for any null on the way.
QZ_EXPORT uint32_t JFKGetBnrzDthThreshAddition(const JFKBnrzCtrl* ctrl);
QZ_EXPORT uint32_t JFKGetBnrzEvrClrDthThreshAddition(const JFKBnrzEvrClr* evrClr);
QZ_EXPORT uint32_t JFKGetBnrzDitherDthThreshAddition(const JFKBnrzDither* dither);

// Dither data type: 2 when every halftone colour is UBEC-binarised, 1
// otherwise; 0 for null, a kind other than 1 or no halftone colours.
QZ_EXPORT uint32_t JFKGetBnrzDthDataType(const JFKBnrzCtrl* ctrl);
QZ_EXPORT uint32_t JFKGetBnrzEvrClrDthDataType(const JFKBnrzEvrClr* evrClr);

// 1 when every halftone colour is UBEC-binarised (never in this system).
QZ_EXPORT uint32_t JFKIfUseUBEC(const JFKBnrzCtrl* ctrl);
QZ_EXPORT uint32_t JFKGetBnrzEvrClrUsingUBECTable(const JFKBnrzEvrClr* evrClr);

// Always 0.
QZ_EXPORT uint32_t JFKBnrzIfAddBiggerDotRate();
QZ_EXPORT uint32_t JFKIfExecUBECSmlCalib();

#endif
