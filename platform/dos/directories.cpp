// Making and removing directories.
#include "platform/dos/internal.h"

#include <unistd.h>

#include <cerrno>

namespace dos {

using namespace detail;

int MakeDir(std::string_view path) {
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
    if (t.drv().mapping.readOnly) return ErrWriteProtected;
    if (t.name.empty() || t.exists) return ErrAccessDenied;
    std::string hostName;
    if (int rc = NewHostName(t, hostName); rc != Ok) return rc;
    if (mkdir(HostJoin(t.hostDir, hostName).c_str(), 0777) != 0)
        return FromErrno(errno, ErrPathNotFound);
    EntryCreated(t.hostDir, hostName, t.name);
    return Ok;
}

int RemoveDir(std::string_view path) {
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
    if (t.drv().mapping.readOnly) return ErrWriteProtected;
    if (t.name.empty()) return ErrAccessDenied;
    if (!t.exists) return ErrPathNotFound;
    std::string host = t.host();
    struct stat target;
    bool isDir;
    uint8_t attr = AttrOfHost(host, t.hostName, t.st, target, isDir);
    if (!isDir) return ErrPathNotFound;
    if (JoinDos(t.drive, t.parts).substr(2) == t.drv().cwd) return ErrCurrentDirectory;
    // As for Delete: the table up to date before it is told.
    MapFor(t.hostDir);
    if (S_ISLNK(t.st.st_mode)) {
        // The entry is a link: it goes, the tree it points to stays.
        if (unlink(host.c_str()) != 0) return FromErrno(errno);
    } else {
        if (attr & AttrReadOnly) return ErrAccessDenied;
        if (rmdir(host.c_str()) != 0) return FromErrno(errno, ErrPathNotFound);
    }
    EntryRemoved(t.hostDir, t.hostName);
    return Ok;
}

} // namespace dos
