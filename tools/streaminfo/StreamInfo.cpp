// qz_streaminfo: reads a print stream back (StreamReader.h) and prints what
// it found; with a preview prefix it writes the previews, with --html it
// appends a section on the stream to the fragment of an index page (its
// title, options, route, input image and a region shown at 1:1 given by
// --title, --options, --route, --input and --crop); with --failed the
// section says why no stream was made. --finish-html turns the fragment
// into the page (heading --title).
//
// Every input or output it cannot use is one line on stderr that names the
// file and the reason, exit status 1, and every file left as it was: the
// previews and the index page are outputs of one group (OutputFile.h),
// renamed over their names only when the run succeeds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "HostIo.h"
#include "IndexPage.h"
#include "StreamReader.h"
#include "StreamReport.h"

namespace {

using streaminfo::StreamReport;

constexpr int32_t kMaxGivenPitch = 4096;
constexpr size_t kMaxStreamBytes = size_t{1} << 31;

constexpr const char* kUsage =
    "usage: qz_streaminfo [--page-size WxH] [--pitch N] [--layered]\n"
    "                     [--html index.html [--title T] [--options O] [--route R] [--input in.png]\n"
    "                      [--crop x,y,w,h]] [--] job.prn [preview-prefix]\n"
    "       qz_streaminfo --html index.html [--title T] [--options O] [--route R] --failed WHY job.prn\n"
    "       qz_streaminfo --finish-html index.html [--title T]\n"
    "       qz_streaminfo --help\n";

constexpr const char* kHelp =
    "Reads a print stream back: its commands and pages; each raster page decoded into dots\n"
    "(bits a dot from each raster command's header; how far apart a command's rows lie, and\n"
    "whether they carry the model's layered colours, found from the rows), the dots per ink\n"
    "beside the dot counts the stream carries; each page-image page decoded into its image.\n"
    "\n"
    "Inputs:\n"
    "  job.prn           a print stream as the library writes it (raster or page-image route)\n"
    "  preview-prefix    writes the previews of each page p: PREFIX-pP-dots.ppm (all inks, their\n"
    "                    colours a rough simulation of the inks), PREFIX-pP-inkC.pgm (ink code C),\n"
    "                    PREFIX-pP-image.ppm (a page image), each also as .png; its folder must\n"
    "                    exist. One pixel a dot; a frame longer than 1200 dots on a side is\n"
    "                    shrunk, n x n dots a pixel, as the page line and the captions say. A\n"
    "                    page image is shrunk the same way, each pixel the mean of the n x n\n"
    "                    image pixels it stands for.\n"
    "\n"
    "Reading:\n"
    "  --page-size WxH   the frame the previews show: W dots by H lines from the page's top-left\n"
    "                    corner (the input image's size lays them over it); without it, down to\n"
    "                    the last inked line and dot. Dots outside it are counted, not drawn.\n"
    "  --pitch N         reads a raster command's rows N lines apart (1 to 4096) instead of\n"
    "                    finding the pitch; one that does not fit the rows is reported, with the\n"
    "                    reading that does (exit status 2).\n"
    "  --layered         reads every command's rows as two inks, the model's layered colours,\n"
    "                    instead of finding whether they are.\n"
    "\n"
    "Index page:\n"
    "  --html FILE       appends a section on the stream to FILE, the fragment of an index page\n"
    "                    (a new or empty file, or one these tools began; any other is refused).\n"
    "  --title T         the section's heading (default: the stream's file name); with\n"
    "                    --finish-html, the page's heading.\n"
    "  --options O       how the stream was made, shown in the section.\n"
    "  --route R         the route in words, for a raster stream made through the job interface.\n"
    "  --input IMG       the input image as PNG, a file name beside FILE, shown beside the previews.\n"
    "  --crop X,Y,W,H    a region of W x H dots at X, Y shown at 1:1 from the input and the\n"
    "                    composite preview.\n"
    "  --failed WHY      appends a section saying the job failed and why (job.prn is not read).\n"
    "  --finish-html FILE  turns the fragment FILE into the finished page (any other file is\n"
    "                    refused).\n"
    "  --help            prints this text.\n"
    "  --                ends the flags: a name after it that begins with - is a file.\n"
    "\n"
    "Several jobs in one stream (streams joined) are read one by one, each checked on its own:\n"
    "a line per job, its pages numbered within it, its previews PREFIX-jJ-pP-... (job J).\n"
    "\n"
    "Exit status: 0 read, every job whole, every page fits its reading and each job's dot\n"
    "counts agree; 2 read, with a problem (a reading that does not fit, dot counts that differ,\n"
    "an ink the job does not use, a job of raster commands and page images both, or a page\n"
    "beyond this reader's limits: raster ink farther than 2^30 lines or dots from the page's\n"
    "corner, a page image larger than it decodes), the report, previews and section written all\n"
    "the same; 1 bad usage, a file that cannot be read or written (a stream over 2 GiB, or one\n"
    "the memory cannot hold, is not read), or one that is not a whole print stream: not one,\n"
    "damaged, or a job cut short (a job that starts with its job header ends only with the\n"
    "trailer's job end); one line on stderr, every file as it was. No output may be the stream\n"
    "or another output; the previews and FILE are replaced or appended to only by a read that\n"
    "does not fail.\n"
    "\n"
    "Examples:\n"
    "  qz_streaminfo job.prn\n"
    "  qz_streaminfo --page-size 1200x800 job.prn out/job\n"
    "  qz_streaminfo --html out/index.html --title \"one pass\" --input in.png job.prn out/job\n"
    "  qz_streaminfo --finish-html out/index.html --title \"Print streams\"\n";

constexpr const char* kIntro =
    "<p>Each stream was printed from the input image and read back by qz_streaminfo: the raster route's pages "
    "decoded into dots (all inks composited, and each ink alone), the page-image route's pages decoded into the "
    "page image. Every preview is drawn from the page's top-left corner, one pixel a dot (a page longer than "
    "1200 dots on a side is shrunk, n x n dots a pixel, as its caption says), so it lies over the input image and "
    "over the previews of the other streams. An image wider than the column is shown shrunk smoothly by the factor under "
    "it (click it for its full size); the crops show one region at 1:1.</p>";

using tools::BaseName;
using tools::FolderOf;

// A usage error: the reason, the usage, status 1.
int UsageError(const std::string& why)
{
    std::fprintf(stderr, "qz_streaminfo: %s\n%s(qz_streaminfo --help explains every flag)\n", why.c_str(), kUsage);
    return 1;
}

// A file that cannot be used: one line, status 1.
int FileError(const std::string& file, const std::string& why)
{
    std::fprintf(stderr, "qz_streaminfo: %s: %s\n", file.c_str(), why.c_str());
    return 1;
}

bool ParseSize(const std::string& text, streaminfo::Frame* frame)
{
    unsigned long w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%lu%c%lu%c", &w, &x, &h, &rest) != 3 || x != 'x' || text[0] < '0' ||
        text[0] > '9')
        return false;
    if (w < 1 || h < 1 || w > 1 << 20 || h > 1 << 20) return false;
    *frame = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
    return true;
}

bool ParseCount(const std::string& text, long low, long high, long* value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) return false;
    *value = v;
    return true;
}

// The input's bytes, held once: a regular file mapped read-only (its pages
// are the file's, read as the reader reaches them), any other input (a
// pipe, a device) read whole.
// The input read once into memory of its size (a pipe in blocks, joined as
// each is freed), and viewed from there. It is not mapped: a mapped file
// that another process cuts short while it is read ends the reader with
// SIGBUS.
class InputStream {
public:
    // False with the reason.
    bool Load(const std::string& path, std::string* why)
    {
        struct stat st{};
        if (stat(path.c_str(), &st) != 0) {
            *why = std::strerror(errno);
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            *why = "is a directory, not a print stream";
            return false;
        }
        return tools::ReadWholeFile(path, kMaxStreamBytes, &read_, why);
    }

    jobstream::ByteView Bytes() const { return jobstream::ByteView(read_); }

private:
    jobstream::StreamBytes read_;
};

// The line a read with problems leaves on stderr: the first problem, and
// each job whose dot counts differ (in a stream of several, by number).
std::string ProblemLine(const StreamReport& report)
{
    std::string line = report.problems.empty() ? std::string() : report.problems.front();
    if (report.problems.size() > 1) line += " (and " + std::to_string(report.problems.size() - 1) + " more)";
    for (size_t j = 0; j < report.jobs.size(); ++j) {
        int differ = 0;
        for (const streaminfo::PlaneCount& p : report.jobs[j].counts) differ += p.compared && !p.agree;
        if (differ == 0) continue;
        line += (line.empty() ? "" : "; ") +
                (report.jobs.size() == 1 ? std::string("the stream's") : "job " + std::to_string(j + 1) + ": the") +
                " dot counts differ from the decoded dots on " + std::to_string(differ) + " plane(s)";
    }
    return line;
}

struct Arguments {
    streaminfo::ReadOptions read;
    std::string html, finish, failed;
    bool help = false;
    streaminfo::StreamLabels labels;
    std::vector<std::string> files;  // job.prn [preview-prefix]
};

// Parses the command line; an empty string when it is sound, else why not.
std::string Parse(int argc, char** argv, Arguments* a)
{
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--") {
            a->files.insert(a->files.end(), argv + i + 1, argv + argc);
            break;
        }
        if (flag == "--help" || flag == "-h") {
            a->help = true;
            continue;
        }
        if (flag == "--layered") {
            a->read.request.layered = true;
            continue;
        }
        static const char* const kValued[] = {"--pitch", "--page-size", "--html",  "--finish-html", "--failed",
                                              "--title", "--options",   "--route", "--input",       "--crop"};
        bool valued = false;
        for (const char* v : kValued) valued = valued || flag == v;
        if (!valued) {
            if (flag.size() > 1 && flag[0] == '-')
                return "unknown option " + flag + " (a file name that begins with -: give -- before it)";
            a->files.push_back(flag);
            continue;
        }
        if (i + 1 >= argc) return flag + " needs a value";
        const std::string value = argv[++i];
        if (flag == "--pitch") {
            long pitch = 0;
            if (!ParseCount(value, 1, kMaxGivenPitch, &pitch))
                return "--pitch " + value + ": not a whole number of lines from 1 to " + std::to_string(kMaxGivenPitch);
            a->read.request.pitch = static_cast<int32_t>(pitch);
        } else if (flag == "--page-size") {
            if (!ParseSize(value, &a->read.pageSize))
                return "--page-size " + value + ": not WIDTHxHEIGHT in dots (each 1 to 1048576), e.g. 1200x800";
        } else if (flag == "--crop") {
            if (!tools::ParseCrop(value, &a->labels.crop))
                return "--crop " + value + ": not X,Y,WIDTH,HEIGHT in dots, e.g. 480,300,480,360";
        } else if (flag == "--html" || flag == "--finish-html") {
            if (const std::string bad = tools::OutputNameFault(value); !bad.empty())
                return flag + " \"" + value + "\": " + bad;
            (flag == "--html" ? a->html : a->finish) = value;
        } else if (flag == "--failed") a->failed = value;
        else if (flag == "--title") a->labels.title = value;
        else if (flag == "--options") a->labels.options = value;
        else if (flag == "--route") a->labels.route = value;
        else if (flag == "--input") a->labels.input = value;
    }
    if (a->help) return {};
    if (!a->finish.empty()) {
        if (!a->files.empty() || !a->html.empty()) return "--finish-html takes the index page alone";
        return {};
    }
    if (a->files.empty()) return "no print stream given";
    if (a->files.size() > 2) return "one print stream and one preview prefix at most (" + a->files[2] + "?)";
    if (!a->failed.empty() && (a->html.empty() || a->files.size() != 1))
        return "--failed takes --html and the stream's name, no preview prefix";
    if (a->files.size() == 2) {
        const std::string& prefix = a->files[1];
        if (!prefix.empty() && prefix.back() == '/')
            return "preview prefix " + prefix + ": names a folder, not a preview prefix (e.g. " + prefix + "job)";
        // The previews' names are made from it.
        if (const std::string bad = tools::DerivedNameFault(prefix); !bad.empty())
            return "preview prefix \"" + prefix + "\": " + bad;
    }
    return {};
}

int Finish(const Arguments& a)
{
    std::string why = tools::FragmentFault(a.finish, true);
    if (why.empty()) why = tools::OutputFault(a.finish);
    if (!why.empty()) return FileError(a.finish, why);
    std::string error;
    if (!tools::FinishIndexPage(a.finish, a.labels.title.empty() ? "Print streams read back" : a.labels.title, kIntro,
                                &error)) {
        std::fprintf(stderr, "qz_streaminfo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// An output that could not be written: the first output's failure, or the
// file and errno's reason.
int WriteError(const std::string& file)
{
    if (!tools::OutputFailure().empty()) {
        std::fprintf(stderr, "qz_streaminfo: %s\n", tools::OutputFailure().c_str());
        return 1;
    }
    return FileError(file, std::string("cannot write") + (errno ? ": " + std::string(std::strerror(errno)) : ""));
}

// Reads and reports the stream; its previews and the index page's section
// are `outputs`, committed when the read is not a failure.
int Run(const Arguments& a, tools::OutputGroup* outputs, StreamReport* report)
{
    streaminfo::StreamLabels labels = a.labels;
    const std::string& input = a.files[0];
    if (labels.title.empty()) labels.title = BaseName(input);
    // Nothing is written over the stream, nor over the input image the
    // section shows (a file name beside the index page).
    tools::NoteInput(input);
    if (!a.html.empty() && !labels.input.empty())
        tools::NoteInput(a.html.find('/') == std::string::npos ? labels.input : FolderOf(a.html) + "/" + labels.input);
    std::string why;
    if (!a.html.empty()) {
        why = tools::OutputFault(a.html);
        if (why.empty()) why = tools::FragmentFault(a.html, false);
        if (!why.empty()) return FileError(a.html, why);
    }
    if (!a.failed.empty()) {
        errno = 0;
        if (!streaminfo::AppendFailedSection(a.html, input, labels, a.failed)) return WriteError(a.html);
        return outputs->Commit(&why) ? 0 : WriteError(a.html);
    }
    InputStream stream;
    if (!stream.Load(input, &why)) return FileError(input, why);
    streaminfo::ReadOptions options = a.read;
    if (a.files.size() == 2) {
        options.prefix = a.files[1];
        const std::string folder = FolderOf(options.prefix);
        struct stat st{};
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return FileError(options.prefix, "cannot write previews: no folder " + folder);
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            return FileError(options.prefix, "cannot write previews in " + folder + ": " + std::strerror(errno));
    }
    std::string text;
    const streaminfo::ReadStatus status = streaminfo::Inspect(input, stream.Bytes(), options, &text, report);
    if (status == streaminfo::kReadFailed) {
        // A preview that could not be written says why itself.
        const std::string failure = tools::OutputFailure().empty() ? report->failure : tools::OutputFailure();
        std::fprintf(stderr, "qz_streaminfo: %s\n", failure.c_str());
        return 1;
    }
    errno = 0;
    if (!a.html.empty() && !streaminfo::AppendHtmlSection(a.html, *report, labels)) return WriteError(a.html);
    if (!outputs->Commit(&why)) return WriteError(a.html);
    tools::PutText(tools::ReportFile(), text);
    if (status == streaminfo::kReadProblems)
        std::fprintf(stderr, "qz_streaminfo: %s: %s\n", input.c_str(), ProblemLine(*report).c_str());
    return status;
}

int Main(int argc, char** argv)
{
    Arguments a;
    if (const std::string why = Parse(argc, argv, &a); !why.empty()) return UsageError(why);
    if (a.help) return tools::PrintHelp(kUsage, kHelp);
    if (!a.finish.empty()) return Finish(a);
    // Dropped unless Run commits them: a failed run leaves every file as it was.
    tools::OutputGroup outputs;
    StreamReport report;
    int status = 1;
    try {
        status = Run(a, &outputs, &report);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "qz_streaminfo: %s: out of memory reading it\n", a.files[0].c_str());
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qz_streaminfo: %s: %s\n", a.files[0].c_str(), e.what());
        status = 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) { return tools::RunTool("qz_streaminfo", argc, argv, Main); }
