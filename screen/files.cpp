// The two file helpers of the screen layer: does a file exist, and forget a
// drive's stored directory list.
#include "platform/dos/dos.h"
#include "screen/screen.h"

namespace scr {

// Opened for reading only: asking for write access, as the default file
// mode would, calls a read-only file missing.
bool FileExists(std::string_view name) {
    dos::File f;
    if (dos::Open(name, dos::OpenMode::Read, f) != dos::Ok) return false;
    f.close();
    return true;
}

void ForgetTreeFile(char driveLetter) {
    // A list that is not there is no error; the deletion's result is not used.
    (void)dos::Delete(TreeFileName(driveLetter));
}

} // namespace scr
