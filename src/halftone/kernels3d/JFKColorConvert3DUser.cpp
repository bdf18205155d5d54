// The user-table kernels of every ink count. Only the Normal geometry is
// defined here, so only it is instantiated: it serves both slots of the
// user-table rows, whose ReduceH slot holds the empty kernel.
#include "halftone/kernels3d/JFKColorConvert3DNormal.h"
#include "halftone/kernels3d/JFKColorConvert3DUserForm.h"

template struct JFKColorConvert3DKernelSet<1, JFKColorConvert3DUserForm>;
template struct JFKColorConvert3DKernelSet<4, JFKColorConvert3DUserForm>;
template struct JFKColorConvert3DKernelSet<5, JFKColorConvert3DUserForm>;
template struct JFKColorConvert3DKernelSet<6, JFKColorConvert3DUserForm>;
template struct JFKColorConvert3DKernelSet<7, JFKColorConvert3DUserForm>;
template struct JFKColorConvert3DKernelSet<8, JFKColorConvert3DUserForm>;
template struct JFKColorConvert3DKernelSet<9, JFKColorConvert3DUserForm>;
template struct JFKColorConvert3DKernelSet<10, JFKColorConvert3DUserForm>;
template struct JFKColorConvert3DKernelSet<12, JFKColorConvert3DUserForm>;
