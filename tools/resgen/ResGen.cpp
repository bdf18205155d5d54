// Writes the model resource file the demo and the whole-job tests print
// with: link tables (type 3000), the halftone engine's resources (type 2000)
// and the pass engine's resource 256 (type 4000).
//
//   qz_resgen [--exact-lut] out.rsc
//
// --exact-lut: a LUT whose grid nodes give ink 0 or 255 only, for prints
// that must halftone predictably.
#include <cstdio>
#include <string>

#include "support/ModelResources.h"

int main(int argc, char** argv)
{
    qztest::ModelRecipe recipe;
    const bool exact = argc == 3 && std::string(argv[1]) == "--exact-lut";
    if (argc != 2 && !exact) {
        std::fprintf(stderr, "usage: qz_resgen [--exact-lut] out.rsc\n");
        return 1;
    }
    recipe.exactLut = exact;
    qztest::ResourceFileBuilder file;
    qztest::AddModelResources(file, recipe);
    file.WriteTo(argv[argc - 1]);
    std::printf("%s\n", argv[argc - 1]);
    return 0;
}
