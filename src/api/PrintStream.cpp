/*
 * Writes the job-language header and trailer to the host's print stream, and serves as the job's
 * spool function. Every byte passes through PrintStream. PrintStream either forwards the bytes
 * through WriteToHost's loop or, while a hold is on, appends them to heldBytes;
 * SendHeldPrintStream later sends that buffer in pieces of at most INT_MAX bytes. streamError is
 * shared by all of these functions and is sticky. StartJob and EndJob ignore the result of each
 * write and report only that error at the end.
 */
#include "api/PrintStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "api/HostState.h"

// Nonzero after any failed write; it is cleared only by ClearPrintStreamError.
int streamError = 0;

namespace {

// True from HoldPrintStream until SendHeldPrintStream or DropHeldPrintStream; while true,
// PrintStream appends to heldBytes instead of calling the host.
bool held = false;
std::vector<unsigned char> heldBytes;

// Hands length bytes to the host's stream; length or -1 (sticky).
int WriteToHost(const unsigned char* bytes, int length);

}  // namespace

void ClearPrintStreamError()
{
    streamError = 0;
}

void HoldPrintStream()
{
    // Bytes left over from an earlier hold are discarded, so each hold starts empty.
    heldBytes.clear();
    held = true;
}

void DropHeldPrintStream()
{
    held = false;
    // Swapping with an empty vector releases the capacity, which clear would keep.
    std::vector<unsigned char>().swap(heldBytes);
}

int SendHeldPrintStream()
{
    // The hold ends and the buffer is moved out before any check, so heldBytes is empty on every
    // return path, failure included.
    held = false;
    std::vector<unsigned char> bytes;
    bytes.swap(heldBytes);
    // A sticky error set during the hold means the kept bytes are incomplete, so none of them are
    // sent.
    if (streamError || qzsPrintStream == nullptr)
        return QZCG_ERR_FAILURE;
    // Sent in pieces a host's int length can hold.
    for (size_t done = 0; done < bytes.size();) {
        // For example, 3,000,000,000 kept bytes go out as 2,147,483,647 bytes, then 852,516,353.
        const int n = static_cast<int>(std::min<size_t>(bytes.size() - done, INT_MAX));
        if (WriteToHost(bytes.data() + done, n) != n)
            return QZCG_ERR_FAILURE;
        done += static_cast<size_t>(n);
    }
    return QZCG_OK;
}

int PrintStream(const void* buffer, int length)
{
    // Under a sticky error every call gives -1. Otherwise length 0 gives 0, and a negative length
    // gives -1 without setting the error.
    if (streamError || length <= 0)
        return (length == 0 && !streamError) ? 0 : -1;
    // A missing host stream or buffer sets the sticky error, so later writes fail too.
    if (qzsPrintStream == nullptr || buffer == nullptr) {
        streamError = 1;
        return -1;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    if (held) {
        try {
            // A failed allocation marks the stream failed, so SendHeldPrintStream later sends
            // nothing.
            heldBytes.insert(heldBytes.end(), bytes, bytes + length);
        } catch (const std::bad_alloc&) {
            streamError = 1;
            return -1;
        }
        return length;
    }
    return WriteToHost(bytes, length);
}

namespace {

int WriteToHost(const unsigned char* bytes, int length)
{
    int total = 0;
    while (total < length) {
        const int remaining = length - total;
        // The host may take only part of the bytes, and the rest is offered again; for example,
        // length 100 taken as 60, then 40, returns 100.
        const int accepted = qzsPrintStream(bytes + total, remaining);
        // A stream that takes nothing would be asked forever, and one that
        // claims more than it was given has lost track of the data: both
        // are failures of the stream, like a negative return.
        if (accepted <= 0 || accepted > remaining) {
            streamError = 1;
            return -1;
        }
        total += accepted;
    }
    return length;
}

}  // namespace

int print_spool(void*, const void* buffer, unsigned int length)
{
    // A length that an int cannot hold cannot pass through PrintStream, so it counts as a spool
    // failure and sets the sticky error.
    if (length > static_cast<unsigned>(INT_MAX)) {
        streamError = 1;
        return 0;
    }
    const int n = static_cast<int>(length);
    return PrintStream(buffer, n) == n ? n : 0;
}

namespace {

// Remote-mode command: two letters, 16-bit little-endian parameter length.
template <int N>
void RemoteCommand(const char (&name)[3], const unsigned char (&params)[N])
{
    // The four header bytes come first, then the N parameter bytes; for example, "TI" with eight
    // parameters starts T, I, 0x08, 0x00.
    unsigned char cmd[4 + N];
    cmd[0] = static_cast<unsigned char>(name[0]);
    cmd[1] = static_cast<unsigned char>(name[1]);
    cmd[2] = static_cast<unsigned char>(N & 0xFF);
    cmd[3] = static_cast<unsigned char>(N >> 8);
    std::memcpy(cmd + 4, params, N);
    PrintStream(cmd, sizeof cmd);
}

template <int N>
void WriteBytes(const unsigned char (&bytes)[N])
{
    PrintStream(bytes, N);
}

const unsigned char kExitRemote[] = {0x1B, 0x00, 0x00, 0x00};
const unsigned char kReset[] = {0x1B, 0x40};

// Reports whether any write since the error was last cleared failed, since the callers drop each
// write's own result.
int StreamResult()
{
    return streamError ? QZCG_ERR_FAILURE : QZCG_OK;
}

}  // namespace

int cmdStartRemote()
{
    static const unsigned char kStartRemote[] = {0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R',
                                                 'E',  'M',  'O',  'T',  'E',  '1'};
    return PrintStream(kStartRemote, sizeof kStartRemote);
}

int StartJob(const char* jobName)
{
    static const unsigned char kJobLanguage[] = {
        0x00, 0x00, 0x00, 0x1B, 0x01, '@', 'V', 'Q', 'Z', ' ', '1', '2', '8', '4',
        '.',  '4',  0x0A, '@',  'V',  'Q', 'Z', ' ', ' ', ' ', ' ', ' ', 0x0A};
    static_assert(sizeof kJobLanguage == 27);
    WriteBytes(kJobLanguage);
    WriteBytes(kReset);
    WriteBytes(kReset);
    cmdStartRemote();

    qzcgLocalTime now{};
    // Without a host clock, every time field stays zero.
    if (qzsGetLocalTime != nullptr)
        qzsGetLocalTime(&now);
    // The year goes high byte first, after a leading zero byte; each other field takes one byte.
    const unsigned char time[] = {0x00,
                                  static_cast<unsigned char>(now.year >> 8),
                                  static_cast<unsigned char>(now.year & 0xFF),
                                  now.month,
                                  now.day,
                                  now.hour,
                                  now.minute,
                                  now.second};
    RemoteCommand("TI", time);
    static const unsigned char kJobStart[] = {0x00, 0x00, 0x00, 0x00};
    RemoteCommand("JS", kJobStart);

    if (jobName != nullptr) {
        // The name is cut at kJobNameSize - 1 bytes and is sent without its terminator.
        const int nameLength = static_cast<int>(strnlen(jobName, kJobNameSize - 1));
        // The length byte counts the name and the six bytes before it; it
        // is written as the low byte of the 16-bit length.
        const unsigned char jh[] = {'J', 'H', static_cast<unsigned char>(nameLength + 6), 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        WriteBytes(jh);
        PrintStream(jobName, nameLength);
    }

    static const unsigned char kHeadData[] = {0x00, 0x03, 0x04};
    RemoteCommand("HD", kHeadData);
    WriteBytes(kExitRemote);
    return StreamResult();
}

int EndJob()
{
    WriteBytes(kReset);
    // Remote mode is entered again for the end commands and left at the end, as in StartJob.
    cmdStartRemote();
    static const unsigned char kLD[] = {'L', 'D', 0x00, 0x00};
    WriteBytes(kLD);
    static const unsigned char kJobEnd[] = {0x00};
    RemoteCommand("JE", kJobEnd);
    WriteBytes(kExitRemote);
    return StreamResult();
}
