// Writes the model resource file the demo and the whole-job tests print
// with: link tables (type 3000), the halftone engine's resources (type 2000)
// and the pass engine's resource 256 (type 4000).
//
//   qz_resgen [--exact-lut] [--white-ink | --coat-ink] [--ubec-dither] [--] out.rsc
//
// The flags (kHelp says what each does) pick the recipe's variants. A file
// that cannot be written is named with the reason, and what was at its path
// is left as it was.
#include <cstdio>
#include <exception>
#include <string>

#include "HostIo.h"
#include "support/ModelResources.h"

namespace {

// Shown on every usage error, after the reason, and at the head of the --help text.
constexpr const char* kUsage =
    "usage: qz_resgen [--exact-lut] [--white-ink | --coat-ink] [--ubec-dither] [--] out.rsc\n";

// Printed only by --help, together with kUsage; the tool's exit status and file behaviour that it
// describes come from Main's paths below.
constexpr const char* kHelp =
    "Writes the printer model's resource file: the file a host names with\n"
    "qzcgSetResource (or in the job interface's resource list). It holds the link\n"
    "tables that map print options to print modes, the halftone engine's LUTs, dither\n"
    "matrix and dot-size tables, and the pass engine's head and weave tables.\n"
    "\n"
    "  out.rsc        the file to write: an existing one is replaced once the new\n"
    "                 one is written whole, and left as it was when it cannot be\n"
    "                 (/dev/stdout or a FIFO is written directly)\n"
    "  --exact-lut    LUTs whose grid nodes give each ink 0 or 255 only, so that a\n"
    "                 colour on a node prints all dots off or all dots on (for test\n"
    "                 prints that must halftone predictably)\n"
    "  --white-ink    ink set 39: the white ink (code 16) in place of deep yellow\n"
    "                 (code 11), for qz_engine_demo -f white-print\n"
    "  --coat-ink     ink set 27, whose last ink is the coat (code 10), laid under\n"
    "                 every colour and on paper; the under-white forms clear it on\n"
    "                 paper (qz_engine_demo -f under-white); not with --white-ink\n"
    "  --ubec-dither  a 16 x 16 UBEC dither matrix, read from x offsets only, in place\n"
    "                 of the 128 x 128 blue-noise one: the matrix an engine host that\n"
    "                 asks for RH data can hand to the printer (qz_engine_demo -f\n"
    "                 rh-data)\n"
    "  --help         this text\n"
    "  --             ends the flags: a name after it that begins with - is a file\n"
    "\n"
    "Without flags: the model qz_demo prints with (eight inks, every MediaType).\n"
    "Exit status 0 when the file was written, 1 on a usage error or a file that\n"
    "cannot be written.\n"
    "\n"
    "example: qz_resgen model.rsc && qz_demo -r model.rsc -l\n";

// Hands the tool name, the reason and kUsage to tools::UsageError and passes on its return value
// as the exit status.
int Usage(const std::string& why) { return tools::UsageError("qz_resgen", why, kUsage); }

int Main(int argc, char** argv)
{
    qztest::ModelRecipe recipe;
    const char* out = nullptr;
    // Once "--" is seen, each later argument, even one beginning with '-', is taken as the output
    // name.
    bool flags = true;  // until --
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (flags && arg == "--") {
            flags = false;
        } else if (flags && arg.size() > 1 && arg[0] == '-') {
            // --help returns at once, so arguments after it are never checked: "x.rsc --help
            // y.rsc" prints help and writes nothing.
            if (arg == "--help") return tools::PrintHelp(kUsage, kHelp);
            if (arg == "--exact-lut")
                recipe.exactLut = true;
            else if (arg == "--white-ink")
                recipe.whiteInk = true;
            else if (arg == "--coat-ink")
                recipe.coatInk = true;
            else if (arg == "--ubec-dither")
                recipe.ubecDither = true;
            else
                return Usage("unknown option " + arg + " (a file name that begins with -: give -- before it)");
        } else if (out != nullptr) {
            // A second name is refused whichever order it comes in, e.g. "a.rsc b.rsc" or "a.rsc
            // -- b.rsc".
            return Usage("one output file only, not " + std::string(out) + " and " + arg);
        } else {
            out = argv[i];
        }
    }
    // The checks run in this order before anything is built: a missing name, a faulty name, then
    // the --white-ink and --coat-ink clash.
    if (out == nullptr) return Usage("no output file given");
    if (const std::string bad = tools::OutputNameFault(out); !bad.empty())
        return Usage("output \"" + std::string(out) + "\": " + bad);
    if (recipe.whiteInk && recipe.coatInk) return Usage("--white-ink and --coat-ink exclude each other");
    tools::OutputGroup outputs;
    // A fault found here skips building and writing and falls through to the report that names the
    // file.
    std::string why = tools::OutputFault(out);
    try {
        // The builder exists even when `why` is already set; the model's resources go into it only
        // when no fault was found.
        qztest::ResourceFileBuilder file;
        if (why.empty()) qztest::AddModelResources(file, recipe);
        // The file counts as written, and its name is reported, only when both WriteFile and
        // outputs.Commit succeed.
        if (why.empty() && tools::WriteFile(out, file.Bytes(), &why)) {
            if (outputs.Commit(&why)) {
                std::fprintf(tools::ReportFile(), "%s\n", out);
                return 0;
            }
            std::fprintf(stderr, "qz_resgen: %s\n", why.c_str());  // names the file
            return 1;
        }
    } catch (const std::exception& e) {
        // An exception from building, writing or committing becomes the reason, reported with the
        // file's name below.
        why = e.what();
    }
    // Reached when OutputFault or WriteFile gives a reason, or when an exception is caught.
    std::fprintf(stderr, "qz_resgen: %s: %s\n", out, why.c_str());
    return 1;
}

}  // namespace

// RunTool is handed the tool's name and Main, and its return value is the process's exit status.
int main(int argc, char** argv) { return tools::RunTool("qz_resgen", argc, argv, Main); }
