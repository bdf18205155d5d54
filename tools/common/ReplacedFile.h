// What a file written anew over an existing one keeps of it: its owner and
// group where the process may set them, its permission bits without
// set-user-ID, set-group-ID and sticky, its access ACL and its extended
// attributes but a file capability (the new bytes are not the program those
// rights were given to). The group class of the new file never holds a
// right the old one did not give: the old file's ACL is set whole, or the
// run fails, never its mask turned into the owning group's bits.
#ifndef QZ_TOOLS_COMMON_REPLACEDFILE_H
#define QZ_TOOLS_COMMON_REPLACEDFILE_H

#include <sys/types.h>

#include <string>

namespace tools {

// The old file's owner, group and permission bits (stat's).
struct OldFile {
    std::string path;  // the file itself, not a link to it
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
};

// Gives the new file open at `fd` (named `path`) what `old` has; empty, or
// the reason it cannot ("cannot keep its ACL: <system reason>").
std::string KeepWhatItHad(int fd, const std::string& path, const OldFile& old);

}  // namespace tools

#endif
