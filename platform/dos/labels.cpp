// Volume labels: kept in the drive map, written back to the map file.
#include "platform/dos/fat.h"
#include "platform/dos/internal.h"

#include <fstream>
#include <sstream>

namespace dos {

using namespace detail;

namespace {

// Stores the drive's label in the map file, or creates the file from the
// drives in use when there is none yet.
bool Persist(const DriveSpec& changed) {
    const std::string& file = MapFilePath();
    if (file.empty()) return true; // a map given by the caller, kept in memory
    std::ifstream in(file);
    std::string text;
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        text = MapWithLabel(ss.str(), changed);
    } else {
        std::vector<DriveSpec> all;
        for (char l = 'A'; l <= 'Z'; ++l)
            if (const DriveSpec* d = Drive(l)) all.push_back(l == changed.letter ? changed : *d);
        text = FormatDriveMap(all);
    }
    return WriteFileAtomically(file, text);
}

int Store(char drive, bool has, const std::string& label) {
    DriveState* d = State(drive ? drive : CurrentDrive());
    if (!d) return ErrInvalidDrive;
    if (d->mapping.readOnly) return ErrWriteProtected;
    DriveSpec next = d->mapping;
    next.hasLabel = has;
    next.label = has ? label : "";
    if (!Persist(next)) return ErrAccessDenied;
    d->mapping = next;
    return Ok;
}

} // namespace

int GetLabel(char drive, std::string& label) {
    if (fat::OnImage(drive)) return fat::GetLabel(drive, label);
    DriveState* d = State(drive ? drive : CurrentDrive());
    if (!d) return ErrInvalidDrive;
    if (!d->mapping.hasLabel) return ErrNoMoreFiles;
    label = d->mapping.label;
    return Ok;
}

int SetLabel(char drive, std::string_view label) {
    std::string l = UpperAscii(label.substr(0, 11));
    while (!l.empty() && l.back() == ' ')
        l.pop_back();
    if (l.empty()) return ErrAccessDenied;
    // Characters that would break the map file or a directory entry.
    for (char c : l)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("*?/\\|.,;:+=<>[]\"").find(c) != std::string_view::npos)
            return ErrAccessDenied;
    if (fat::OnImage(drive)) return fat::SetLabel(drive, l);
    return Store(drive, true, l);
}

int DeleteLabel(char drive) {
    if (fat::OnImage(drive)) return fat::DeleteLabel(drive);
    DriveState* d = State(drive ? drive : CurrentDrive());
    if (!d) return ErrInvalidDrive;
    if (d->mapping.readOnly) return ErrWriteProtected;
    if (!d->mapping.hasLabel) return ErrFileNotFound;
    return Store(drive, false, "");
}

} // namespace dos
