// The swapped call: the memory file (its place, name, free-space check,
// writing and reading back), the child run in between, and the fatal end;
// and the plain call with the terminal handed over around the child.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "swap/swap_internal.h"

namespace swap {

// The options every child run gets, through both PlainCall and SwapExec.
dos::RunOptions childOptions;

namespace {

// When on, SwapExec changes back to the directory that was current at the call, once the child has
// ended.
bool restoreDirectory = false;
// Stored by SetUseResidentService; SwapExec only marks it as read.
bool useResidentService = false;

[[noreturn]] void EndProcess(int code) {
    std::exit(code);
}

} // namespace

// FatalEnd calls it with the fatal code. If a replacement returns, FatalEnd exits anyway.
void (*fatalExit)(int code) = EndProcess;

void SetRestoreDirectory(bool on) {
    restoreDirectory = on;
}

void SetUseResidentService(bool on) {
    useResidentService = on;
}

// ---- The terminal around a child ----------------------------------------------------

namespace {
// Nesting count of HoldTerminal objects. Only the outermost one suspends and resumes the console.
int holds = 0;
// True while the child-start hook, not a HoldTerminal, has suspended the console, so the end hook
// resumes only what that hook suspended.
bool hookSuspended = false;
} // namespace

HoldTerminal::HoldTerminal(ChildScreen screen) {
    // Inner holds neither suspend nor clear; the screen argument counts only for the outermost
    // one.
    if (holds++ != 0) return;
    con::Current().Suspend();
    if (screen == ChildScreen::Cleared) con::Current().ClearOutside();
}

HoldTerminal::~HoldTerminal() {
    if (--holds == 0) con::Current().Resume();
}

// The start hook suspends the console only when no HoldTerminal has. Inside SwapExec a hold is in
// place, so there both hooks do nothing.
void InstallChildHooks() {
    dos::SetChildHooks(
        [] {
            if (holds == 0 && !hookSuspended) {
                con::Current().Suspend();
                hookSuspended = true;
            }
        },
        [] {
            if (hookSuspended) {
                hookSuspended = false;
                con::Current().Resume();
            }
        });
}

// Without a HoldTerminal, the child hooks alone hand the terminal over while the child runs.
int PlainCall(std::string_view dosLine) {
    InstallChildHooks();
    return dos::RunCommandLine(dosLine, childOptions);
}

// ---- Rules ------------------------------------------------------------------------------

std::string MemoryFileName(int hour, int minute, int second, int hundredths) {
    // Packs the time into two 16-bit words, second:hundredths then hour:minute, each as four hex
    // digits. For example, 10:05:30.07 gives 0x1E07 and 0x0A05, so the name is "1E070A05".
    static const char Hex[] = "0123456789ABCDEF";
    unsigned words[2] = {unsigned(second << 8 | hundredths) & 0xFFFF,
                         unsigned(hour << 8 | minute) & 0xFFFF};
    std::string name;
    for (unsigned w : words)
        for (int shift = 12; shift >= 0; shift -= 4)
            name += Hex[(w >> shift) & 0xF];
    return name;
}

// Keeps the command up to the first NUL or CR, drops line feeds and stops at MaxCommand
// characters, so "DIR\r\nX" gives "DIR".
std::string CommandForTail(std::string_view command) {
    std::string tail;
    for (char ch : command) {
        if (ch == '\0' || ch == '\r') break;
        if (ch == '\n') continue;
        if (tail.size() == MaxCommand) break;
        tail += ch;
    }
    return tail;
}

// Bitwise reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and inverted at the
// end. The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise.
uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

namespace {

// ---- The memory file ------------------------------------------------------------------

// The file starts with this signature, the number of parts and, for each,
// its name, length and CRC-32; the parts' bytes follow in the same order.
constexpr std::string_view Signature = "ZMSWAP\x1A\x01";

// A part chosen to leave memory, together with the bytes its save produced; they are held until
// written to the file.
struct Marked {
    Swappable* part;
    std::string bytes;
};

// Each entry is a one-byte name length, the name, then the byte count and CRC-32 as four-byte
// values from PutU32.
std::string Header(const std::vector<Marked>& marked) {
    std::string h(Signature);
    PutU32(h, uint32_t(marked.size()));
    for (const Marked& m : marked) {
        h += char(m.part->name.size());
        h += m.part->name;
        PutU32(h, uint32_t(m.bytes.size()));
        PutU32(h, Crc32(m.bytes));
    }
    return h;
}

// Checks the image against the parts it was written for and hands each
// part its bytes. False when anything does not match.
bool CheckImage(std::string_view image, const std::vector<Marked>& marked,
                std::vector<std::string_view>& bytes) {
    Reader r{image};
    std::string_view sig;
    uint32_t count = 0;
    // The count must equal the number of parts marked now, and below each name must match in the
    // same order, so a file written for another set of parts is refused.
    if (!r.Bytes(Signature.size(), sig) || sig != Signature || !r.U32(count) ||
        count != marked.size())
        return false;
    // All header entries are read before any data, since the data follow the whole header. sizes
    // keeps each part's length and CRC in order.
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (const Marked& m : marked) {
        uint8_t n = 0;
        std::string_view name;
        uint32_t size = 0, crc = 0;
        if (!r.U8(n) || !r.Bytes(n, name) || name != m.part->name || !r.U32(size) || !r.U32(crc))
            return false;
        sizes.emplace_back(size, crc);
    }
    for (const auto& [size, crc] : sizes) {
        std::string_view b;
        // The views point into image, so the caller must keep image alive until every part has
        // been restored.
        if (!r.Bytes(size, b) || Crc32(b) != crc) return false;
        bytes.push_back(b);
    }
    // Bytes left over after the last part also make the image fail.
    return r.AtEnd();
}

// A location that begins with a letter and a colon names its drive. Any other, including an empty
// one, uses the current drive.
char DriveOf(std::string_view location) {
    if (location.size() >= 2 && location[1] == ':')
        return char(std::toupper(static_cast<unsigned char>(location[0])));
    return dos::CurrentDrive();
}

// Creates the memory file at the first location with room for `total`
// bytes. Returns 0 or the executor's code; `path` is the file's full name.
int CreateMemoryFile(std::string_view locations, int64_t total, dos::File& file,
                     std::string& path) {
    std::vector<std::string_view> list;
    // An empty list stands for one empty location: the current directory of the current drive.
    if (locations.empty()) {
        list.push_back("");
    } else {
        for (size_t start = 0;;) {
            // Splits on ';' and keeps empty entries: "A:;C:\TMP" gives "A:" and "C:\TMP", and a
            // trailing ';' adds an empty location.
            size_t semi = locations.find(';', start);
            list.push_back(locations.substr(start, semi - start));
            if (semi == std::string_view::npos) break;
            start = semi + 1;
        }
    }
    for (std::string_view loc : list) {
        // A location that is too long, or an invalid drive, ends the search at once, even if a
        // later location would have served.
        if (loc.size() > MaxLocation) return ErrLocationLong;
        char drive = DriveOf(loc);
        if (!dos::DriveValid(drive)) return ErrInvalidDrive;
        std::string_view rest = loc.size() >= 2 && loc[1] == ':' ? loc.substr(2) : loc;
        // A location that ends in '\' or has nothing after the drive is a directory. Otherwise an
        // existing directory of that name counts as one, and an existing file is refused.
        bool isDirectory = rest.empty() || rest.back() == '\\';
        if (!isDirectory) {
            uint8_t attr = 0;
            if (dos::GetAttr(loc, attr) == dos::Ok) {
                if (!(attr & dos::AttrDirectory)) return ErrLocationExists;
                isDirectory = true;
            }
        }
        int64_t freeBytes = 0;
        // A drive whose free space cannot be read, or is below total, is passed over for the next
        // location. ErrNoRoom comes only when no location had room.
        if (dos::FreeSpace(drive, freeBytes) != dos::Ok || freeBytes < total) continue;

        if (!isDirectory) {
            // A named file must not exist yet; it is created new and a link is not followed.
            int rc = dos::CreateNew(loc, 0, file, dos::NoFollow);
            if (rc == dos::ErrFileExists) return ErrLocationExists;
            if (rc != dos::Ok) return ErrWriteFile;
            dos::FullPath(loc, path);
            return 0;
        }
        std::string dir;
        std::string where = loc.empty() ? std::string(1, drive) + ":" : std::string(loc);
        if (dos::FullPath(where, dir) != dos::Ok) return ErrWriteFile;
        // The full path gets a trailing backslash unless it has one, so the file name joins on
        // directly.
        if (dir.back() != '\\') dir += '\\';
        // A name is taken from the clock until one is free; should the clock
        // not have moved on, the next number is tried.
        int h, m, s, hs;
        dos::Now(h, m, s, hs);
        std::string name = MemoryFileName(h, m, s, hs), last;
        // At most 65536 names are tried in one directory before it gives up with a write error.
        for (int tries = 0; tries < 65536; ++tries) {
            int rc = dos::CreateNew(dir + name, 0, file, dos::NoFollow);
            if (rc == dos::Ok) {
                path = dir + name;
                return 0;
            }
            if (rc != dos::ErrFileExists) return ErrWriteFile;
            last = name;
            dos::Now(h, m, s, hs);
            name = MemoryFileName(h, m, s, hs);
            // When the clock gives the same name again, the previous name is read as a hex number
            // and incremented, so "1E070A05" becomes "1E070A06".
            if (name == last) {
                unsigned long v = std::strtoul(last.c_str(), nullptr, 16) + 1;
                static const char Hex[] = "0123456789ABCDEF";
                for (int i = 7; i >= 0; --i, v >>= 4)
                    name[size_t(i)] = Hex[v & 0xF];
            }
        }
        return ErrWriteFile;
    }
    return ErrNoRoom;
}

// Writes in pieces of PieceSize bytes, and a short write counts as a failure. The file is closed
// here, and a failed close also fails the write.
int WriteImage(dos::File& file, std::string_view image) {
    for (size_t at = 0; at < image.size();) {
        size_t n = std::min(PieceSize, image.size() - at), written = 0;
        if (dos::Write(file, image.data() + at, n, written) != dos::Ok || written != n)
            return ErrWriteFile;
        at += n;
    }
    return file.close() == dos::Ok ? 0 : ErrWriteFile;
}

// 0, or the swap-in code: 1 the image does not match, 2 the file is gone.
int ReadImage(const std::string& path, std::string& image) {
    con::Console& c = con::Current();
    dos::File file;
    // While the file cannot be opened, the user is asked for the disk. Esc gives code 2; any other
    // key tries again, with no limit.
    while (dos::Open(path, dos::OpenMode::Read, file, dos::NoFollow) != dos::Ok) {
        c.WriteOutside("\r\nPlease insert the disk with the memory file in drive " +
                       std::string(1, path[0]) + ":\r\nPress ESCape to abort, or any other key " +
                       "to retry");
        uint16_t key = c.ReadKey();
        c.WriteOutside("\r\n");
        if ((key & 0xFF) == 27) return 2;
    }
    std::string piece(PieceSize, '\0');
    for (;;) {
        size_t got = 0;
        // Reads until a piece comes back short. A read error counts as the file being gone.
        if (dos::Read(file, piece.data(), piece.size(), got) != dos::Ok) return 2;
        image.append(piece, 0, got);
        if (got < piece.size()) break;
    }
    return file.close() == dos::Ok ? 0 : 2;
}

[[noreturn]] void FatalEnd(int code) {
    // Indexed by the code. SwapExec passes 1 or 2; codes 8 and 9 also have texts, and the other
    // entries are empty.
    static const char* const Texts[] = {
        "", "Unable to read the memory file!", "The memory file is missing!", "", "", "", "",
        "", "Unable to restore memory!",       "Unable to read EMS!"};
    // No vector was stubbed while the child ran, so the process simply ends.
    con::Current().WriteOutside(std::string("\r\nFATAL ERROR: ") + Texts[code]);
    fatalExit(code);
    std::exit(code);
}

bool InterpreterExists() {
    std::string comspec = dos::GetEnv("COMSPEC");
    if (comspec.empty()) return true; // the host's /bin/sh stands in
    std::string dosPath, found;
    // An absolute host path that has a DOS name is looked up under that name.
    if (comspec[0] == '/') {
        dos::SearchRec rec;
        if (dos::DosPathOf(comspec, dosPath)) return dos::FindFirst(dosPath, 0x27, rec) == dos::Ok;
        // A directory DOS can see without the file in it; outside every
        // drive there is nothing DOS could look at, and the loader will tell.
        std::string dir = comspec.substr(0, comspec.find_last_of('/'));
        return dir.empty() || !dos::DosPathOf(dir, dosPath);
    }
    // Any other name is searched for along the path; a match is enough.
    return dos::FindOnPath(comspec, found);
}

// The screen and mouse as they were at the call.
struct ConsoleState {
    int rows;
    int column, row;
    uint8_t cursorStart, cursorEnd;
    bool mouse;
    int pointerColumn, pointerRow;

    // Reads every field at the call; Give puts them back on the same console.
    static ConsoleState Take() {
        con::Console& c = con::Current();
        return {c.Rows(),      c.CursorColumn(),   c.CursorRow(),     c.CursorStart(),
                c.CursorEnd(), c.MouseInstalled(), c.PointerColumn(), c.PointerRow()};
    }
    void Give() const {
        con::Console& c = con::Current();
        // The row count is changed only when it differs, and then to the tall mode or to 25 rows.
        if (c.Rows() != rows) c.SetTallMode(rows > 25);
        c.SetCursor(column, row);
        c.SetCursorShape(cursorStart, cursorEnd);
        // The pointer is moved back only when a mouse was there at the call and still is.
        if (mouse && c.MouseInstalled()) c.MovePointer(pointerColumn, pointerRow);
    }
};

} // namespace

int SwapExec(std::string_view locations, uint16_t kilobytes, std::string_view command) {
    (void)useResidentService; // no vectors: nothing to offer the service
    InstallChildHooks();
    con::Console& c = con::Current();
    // Taken first, so that every return, error or not, can give the screen back.
    const ConsoleState saved = ConsoleState::Take();
    std::string savedDir;
    // Kept for restoreDirectory, which changes back to it after the child.
    dos::GetCurrentDir(0, savedDir);
    // The child starts with a visible cursor in the mode's shape, the same as ShowCursor gives.
    if (c.VideoMode() == 7)
        c.SetCursorShape(12, 13);
    else
        c.SetCursorShape(6, 7);

    if (!InterpreterExists()) {
        saved.Give();
        return ErrNoInterpreter;
    }
    const std::string tail = CommandForTail(command);

    // What goes: from the last part down, while the need lasts.
    std::vector<Marked> marked;
    // Zero kilobytes means every part goes. Otherwise 4 KB more than asked is freed, so 60 asks
    // for 65536 bytes.
    int64_t need = kilobytes == 0 ? INT64_MAX : (int64_t(kilobytes) + 4) * 1024;
    auto parts = Parts();
    // Parts are taken from the last one down and stop once the need is met. Inserting at the front
    // keeps marked in the original order. Parts that save nothing stay in memory.
    for (auto it = parts.rbegin(); it != parts.rend() && need > 0; ++it) {
        std::string bytes;
        (*it)->save(bytes);
        if (bytes.empty()) continue;
        need -= int64_t(bytes.size());
        marked.insert(marked.begin(), Marked{*it, std::move(bytes)});
    }

    std::string path;
    if (!marked.empty()) {
        std::string image = Header(marked);
        for (const Marked& m : marked)
            image += m.bytes;
        dos::File file;
        // The file must have room for the header and all parts together.
        int rc = CreateMemoryFile(locations, int64_t(image.size()), file, path);
        if (rc == 0) rc = WriteImage(file, image);
        // On failure nothing has been released yet: the partial file is closed and removed, and
        // the error is returned with the screen put back.
        if (rc != 0) {
            if (file.isOpen()) file.close();
            if (!path.empty()) dos::Delete(path);
            saved.Give();
            return rc;
        }
        // Only once the whole image is on disk do the parts give up their memory, and their saved
        // copies are freed too.
        for (Marked& m : marked) {
            m.part->release();
            m.bytes.clear();
            m.bytes.shrink_to_fit();
        }
    }

    int result;
    {
        // The hold keeps the terminal handed over through the child run and the reading back, so
        // the disk prompt and a fatal message appear outside the program's screen.
        HoldTerminal hold;
        result = PlainCall(tail);
        // The directory is changed back before the file is read; path is a full name, so reading
        // it does not depend on this.
        if (restoreDirectory) dos::ChangeDir(savedDir, true);

        if (!marked.empty()) {
            std::string image;
            std::vector<std::string_view> bytes;
            int code = ReadImage(path, image);
            if (code == 0 && !CheckImage(image, marked, bytes)) code = 1;
            // Parts are restored in file order, and the first refusal stops the rest. Any failure
            // ends the program, since the released parts cannot come back otherwise.
            for (size_t i = 0; code == 0 && i < marked.size(); ++i)
                if (!marked[i].part->restore(bytes[i])) code = 1;
            if (code != 0) FatalEnd(code);
            // The file is removed only after every part has taken its bytes.
            dos::Delete(path);
        }
    }
    saved.Give();
    // A child result of 8 is reported as the executor's out-of-memory code; any other result is
    // passed through.
    return result == 8 ? ErrNoMemory : result;
}

} // namespace swap
