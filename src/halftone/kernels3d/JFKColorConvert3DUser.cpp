// The user-table kernels of every ink count: the Normal geometry only (it
// serves both slots of the user-table rows, whose ReduceH slot holds the
// empty kernel), over the form template's user bit (the form the dispatch
// tables name JFKColorConvert3DUserForm; that header is not included here, as
// its kernel names would instantiate the other forms in this file).
#include "halftone/kernels3d/JFKColorConvert3DNormal.h"
#include "halftone/kernels3d/JFKColorConvertForm.h"

template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 1, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 4, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 5, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 6, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 7, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 8, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 9, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 10, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 12, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;
