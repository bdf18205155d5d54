// Writes the model resource file the demo and the whole-job tests print
// with: link tables (type 3000), the halftone engine's resources (type 2000)
// and the pass engine's resource 256 (type 4000).
//
//   qz_resgen out.rsc
#include <cstdio>

#include "support/ModelResources.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qz_resgen out.rsc\n");
        return 1;
    }
    qztest::ResourceFileBuilder file;
    qztest::AddModelResources(file, {});
    file.WriteTo(argv[1]);
    std::printf("%s\n", argv[1]);
    return 0;
}
