#include "ReplacedFile.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tools {

namespace {

void NoteCopyFailure(error_context* context, const char*, ...);

// The first failure of an attribute copy, by the failing call's errno.
struct CopyFailure {
    error_context context{NoteCopyFailure, nullptr, nullptr};  // first: the library hands it back
    int error = 0;
};

void NoteCopyFailure(error_context* context, const char*, ...)
{
    auto* failure = reinterpret_cast<CopyFailure*>(context);
    if (failure->error == 0) failure->error = errno != 0 ? errno : EIO;
}

// The attributes copied: those the system's list keeps with a file's data
// (not its ACL, set apart), less a file capability.
int CopiedAttribute(const char* name, error_context* context)
{
    return std::strcmp(name, "security.capability") != 0 && attr_copy_check_permissions(name, context);
}

bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

std::string Failed(const char* what, int error) { return std::string("cannot keep its ") + what + ": " + std::strerror(error); }

// The old file's access ACL on the new one, or (the old one having none)
// the permission bits alone: an ACL the folder's default gave the new file
// is replaced by the bits' own.
std::string KeepAcl(int fd, const OldFile& old)
{
    const int extended = ::acl_extended_file(old.path.c_str());
    if (extended < 0 && !Unsupported(errno)) return Failed("ACL", errno);
    if (extended > 0) {
        acl_t acl = ::acl_get_file(old.path.c_str(), ACL_TYPE_ACCESS);
        if (acl == nullptr) return Failed("ACL", errno);
        const int set = ::acl_set_fd(fd, acl);
        const int error = errno;
        ::acl_free(acl);
        return set == 0 ? std::string() : Failed("ACL", error);
    }
    if (::fchmod(fd, old.mode) != 0) return Failed("permission bits", errno);
    if (::acl_extended_fd(fd) <= 0) return {};
    acl_t acl = ::acl_from_mode(old.mode);
    if (acl == nullptr) return Failed("ACL", errno);
    const int set = ::acl_set_fd(fd, acl);
    const int error = errno;
    ::acl_free(acl);
    return set == 0 ? std::string() : Failed("ACL", error);
}

}  // namespace

std::string KeepWhatItHad(int fd, const std::string& path, const OldFile& old)
{
    // The owner first: a change of owner clears set-ID bits and a file
    // capability, and the bits and attributes are set after it.
    if ((old.uid != ::geteuid() || old.gid != ::getegid()) && ::fchown(fd, old.uid, old.gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.gid);  // not permitted: the file stays the writer's
    CopyFailure failure;
    if (::attr_copy_file(old.path.c_str(), path.c_str(), CopiedAttribute, &failure.context) != 0)
        return Failed("extended attributes", failure.error != 0 ? failure.error : errno);
    return KeepAcl(fd, {old.path, old.uid, old.gid, static_cast<mode_t>(old.mode & 0777)});
}

}  // namespace tools
