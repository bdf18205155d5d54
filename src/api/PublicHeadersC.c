/* The public headers are C-callable: this unit compiles them as C with the
   library's warnings, so a C++-only construct in them breaks the build. */
#include "job_interface.h"
#include "job_records.h"
#include "qzcg.h"
