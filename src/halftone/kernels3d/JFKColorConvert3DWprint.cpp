// The white-print kernels of every ink count. Only the Normal and the
// vertical-expansion geometries are defined here, so only they are
// instantiated; the ReduceH slot of the white-print rows holds the empty
// kernel (the halving scale is refused with white print).
#include "halftone/kernels3d/JFKColorConvert3DExpand.h"
#include "halftone/kernels3d/JFKColorConvert3DNormal.h"
#include "halftone/kernels3d/JFKColorConvert3DWprintForm.h"

template struct JFKColorConvert3DKernelSet<1, JFKColorConvert3DWprintForm>;
template struct JFKColorConvert3DKernelSet<4, JFKColorConvert3DWprintForm>;
template struct JFKColorConvert3DKernelSet<5, JFKColorConvert3DWprintForm>;
template struct JFKColorConvert3DKernelSet<6, JFKColorConvert3DWprintForm>;
template struct JFKColorConvert3DKernelSet<7, JFKColorConvert3DWprintForm>;
template struct JFKColorConvert3DKernelSet<8, JFKColorConvert3DWprintForm>;
template struct JFKColorConvert3DKernelSet<9, JFKColorConvert3DWprintForm>;
template struct JFKColorConvert3DKernelSet<10, JFKColorConvert3DWprintForm>;
template struct JFKColorConvert3DKernelSet<12, JFKColorConvert3DWprintForm>;
