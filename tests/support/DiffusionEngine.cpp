#include "support/DiffusionEngine.h"

#include <string>
#include <vector>

#include "job/JobMakers.h"
#include "platform/ResourceFile.h"
#include "support/EngineResources.h"
#include "support/EngineResourcesDither.h"

namespace qztest {

DiffusionEngine::DiffusionEngine(int inks) : m_inks(inks)
{
    IndexText index;
    IndexMode mode = index.modes[0];
    // Values as strings (assigning a literal into a map entry trips a
    // false overlap warning of the optimiser at -O3).
    mode["DocType"] = std::string("PHOTO");
    mode["H-RES"] = std::string("360");
    mode["OUT_BIT"] = std::string("2");  // the band buffer holds 2-bit rows
    index.modes.clear();
    for (const char* halftone : {"HED5", "HED6"})
        for (const char* v : {"360", "720"}) {
            mode["Halftone"] = std::string(halftone);
            mode["V-RES"] = std::string(v);
            index.modes.push_back(mode);
        }
    EngineResourceSet set = MinimalEngineResources();
    set.Add(0, index.Bytes());
    Blob codes = {1, 2, 3, 0};
    if (inks == 8) {
        codes = {1, 4, 2, 5, 3, 0, 7, 11};  // ink set 9, in its LUT order
        m_inkSet = 9;
        LutResource lut = MinimalLut();
        ClutRecipe c;
        c.grid = 17;
        c.unitSize = 8;
        c.inkCodes = codes;
        lut.chunks[0] = Clut(c);
        set.Add(1, lut);
    }
    // Three dot sizes per ink: 2-bit output.
    SmlResource sml = MinimalSml();
    sml.colours.resize(codes.size(), sml.colours[0]);
    for (size_t i = 0; i < codes.size(); ++i) {
        sml.colours[i].inkCode = codes[i];
        sml.colours[i].weights10 = {100, 300, 700};
    }
    set.Add(2, sml.Bytes());
    m_loaded = qzs_resLoadFile(set.WriteFile().c_str()) == 0;
    m_dll.reset(DefaultJobMakers().EngineBinder("jfk"));
}

DiffusionEngine::~DiffusionEngine()
{
    m_dll.reset();
    if (m_loaded) qzs_resUnLoadFile();
}

BandParams DiffusionEngine::Params(uint32_t width, uint32_t type) const
{
    BandParams p;
    p.width = width;
    p.planes = m_inks;
    p.halftoneType = type;
    p.colorCorrection = 0;
    p.withSequencer = false;
    return p;
}

void DiffusionEngine::Bind(BandRig& rig) const
{
    rig.init.pJFKDLL = Dll();
    rig.init.ulPrinterFormat = m_inkSet;
}

}  // namespace qztest
