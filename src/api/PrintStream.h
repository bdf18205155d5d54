// Job-language header and trailer. These bytes go straight to the host's
// print stream (qzsPrintStream), not through the job's spooler. All writes
// pass PrintStream, which keeps a sticky error: after the first failed
// write every later write fails without calling the host, until a new job
// clears it with ClearPrintStreamError.
#ifndef QZ_API_PRINTSTREAM_H
#define QZ_API_PRINTSTREAM_H

extern int streamError;

// Writes length bytes; returns length, 0 for length 0, or -1 on failure.
int PrintStream(const void* buffer, int length);
void ClearPrintStreamError();

// While the stream is held, PrintStream keeps the bytes back instead of
// calling the host: a job start that fails then writes nothing.
// SendHeldPrintStream ends the hold and writes what was kept (0 or -1000);
// DropHeldPrintStream ends it and forgets them.
void HoldPrintStream();
int SendHeldPrintStream();
void DropHeldPrintStream();

// ESC ( R with "REMOTE1": enters remote mode.
int cmdStartRemote();
// Header with the job name (null omits the name item); 0 or -1000.
int StartJob(const char* jobName);
// Trailer; 0 or -1000.
int EndJob();

// The job's spool function (TOLVAOPT lpfuncSpool): hands the bytes to the
// print stream through PrintStream's loop; the length when every byte was
// taken, else 0 (a spool failure; the sticky error is set). The context is
// not used.
int print_spool(void* context, const void* buffer, unsigned int length);

#endif
