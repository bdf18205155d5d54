// The user-table form: a pixel whose intent byte carries the user mark
// (0x04) takes the ink combination of user-table entry [its last
// component] instead of a LUT lookup, whatever its intent class, and a
// block holding such a pixel is never flat. The same policy serves the
// three-input family (component 2) and the four-input family (component 3);
// the table's entries are laid out like LUT node entries.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DUSERFORM_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DUSERFORM_H

#include <cstdint>

#include "halftone/kernels3d/JFKColorConvert3DPlainForm.h"

// The intent bit that marks a user-table pixel.
inline constexpr uint32_t kJFKIntentUserMark = 0x04;

template <int UserComponent>
struct JFKColorConvertUserForm : JFKColorConvert3DPlainForm {
  JFKColorConvertUserForm(JFKColorCvtLut* const* lutPair, const void* formBlock)
      : JFKColorConvert3DPlainForm(lutPair, formBlock), table_(static_cast<const uint32_t*>(formBlock)) {}

  static bool MayBeFlat(uint32_t intents) { return (intents & kJFKIntentUserMark) == 0; }

  template <int N, class Px>
  [[gnu::always_inline]] bool OwnEntry(const Px& px, jfk3d::Entry<N>& entry) const {
    if ((px.intent & kJFKIntentUserMark) == 0) return false;
    entry = jfk3d::Entry<N>::Load(table_ + static_cast<size_t>(px.C(UserComponent)) * jfk3d::Entry<N>::kWords);
    return true;
  }

 private:
  const uint32_t* table_;
};


using JFKColorConvert3DUserForm = JFKColorConvertUserForm<2>;

#endif
