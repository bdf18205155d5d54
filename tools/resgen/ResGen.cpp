// Writes the model resource file the demo and the whole-job tests print
// with: link tables (type 3000), the halftone engine's resources (type 2000)
// and the pass engine's resource 256 (type 4000).
//
//   qz_resgen out.rsc
#include <cstdio>
#include <string>

#include "support/EngineResources.h"
#include "support/HostPrintMode.h"
#include "support/LinkTableBuilder.h"
#include "support/PassEngineResourceBuilder.h"
#include "support/ResourceFileBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qz_resgen out.rsc\n");
        return 1;
    }
    qztest::ResourceFileBuilder file;

    qztest::LinkTableBuilder lt;
    qztest::AddHostPrintMode(lt);
    lt.AddTo(file);

    const qztest::EngineResourceSet engine = qztest::MinimalEngineResources(qztest::ResourceForm::kCompressed);
    for (uint32_t id = 0; id < 16; ++id)
        if (const qztest::Blob* bytes = engine.Stored(id)) file.Add(static_cast<uint16_t>(id + 100), 2000, *bytes);

    qztest::PeResource pass = qztest::SmallestPageReadyResource();
    pass.modes[0].id = 0x25;
    pass.units[0].id = 0x25;
    pass.commands[0].id = 0x25;
    pass.units[0].sources[0].modeRefs = {{0x25, 0}};
    pass.units[0].sourceMask = 0x8;  // paper source 3: the print mode selects roll paper
    file.Add(256, 4000, qztest::BuildPassEngineResource(pass, true));

    file.WriteTo(argv[1]);
    std::printf("%s\n", argv[1]);
    return 0;
}
