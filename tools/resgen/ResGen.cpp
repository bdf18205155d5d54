// Writes the model resource file the demo and the whole-job tests print
// with: link tables (type 3000), the halftone engine's resources (type 2000)
// and the pass engine's resource 256 (type 4000).
//
//   qz_resgen [--exact-lut] [--white-ink | --coat-ink] [--ubec-dither] out.rsc
//
// --exact-lut: LUTs (the RGB one and the CMYK jobs' one) whose grid nodes
// give ink 0 or 255 only, for prints that must halftone predictably.
// --white-ink: ink set 39, the white ink (16) in place of ink 11, for hosts
// that drive the engine's white print.
// --coat-ink: ink set 27, whose last ink is the coat (10) that the CMYK
// under-white forms clear on paper; the LUTs give it at every node.
// --ubec-dither: a 16 x 16 UBEC dither matrix read from x offsets only, the
// matrix an engine host that asks for RH data can hand to the printer.
#include <cstdio>
#include <string>

#include "support/ModelResources.h"

int main(int argc, char** argv)
{
    qztest::ModelRecipe recipe;
    bool ok = argc >= 2;
    for (int i = 1; ok && i + 1 < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--exact-lut")
            recipe.exactLut = true;
        else if (flag == "--white-ink")
            recipe.whiteInk = true;
        else if (flag == "--coat-ink")
            recipe.coatInk = true;
        else if (flag == "--ubec-dither")
            recipe.ubecDither = true;
        else
            ok = false;
    }
    if (!ok || argv[argc - 1][0] == '-' || (recipe.whiteInk && recipe.coatInk)) {
        std::fprintf(stderr, "usage: qz_resgen [--exact-lut] [--white-ink | --coat-ink] [--ubec-dither] out.rsc\n");
        return 1;
    }
    qztest::ResourceFileBuilder file;
    qztest::AddModelResources(file, recipe);
    file.WriteTo(argv[argc - 1]);
    std::printf("%s\n", argv[argc - 1]);
    return 0;
}
