// The copy engine: the set of files copied into a directory, the Copy
// command with its scope and destination questions, and Alt-C's copy to a
// new name.
#include <cctype>

#include "fileops/fileops.h"
#include "panes/panes.h"
#include "screen/screen.h"

namespace fileops {

using panes::ActivePane;
using panes::EntryFileName;
using panes::OtherPane;
using panes::WithBackslash;

namespace {
using scr::R;
using scr::Slot;

// Writes the text centred across 80 columns on the prompt row R() in colour Slot(1), over whatever
// that row held.
void Centred(std::string_view text) {
    scr::WriteAt(1, R(), Slot(1), scr::Centre(text, 80));
}
// The delay keeps the message on screen for `ms` milliseconds before the caller draws anything
// else over it.
void CentredFor(std::string_view text, int ms) {
    Centred(text);
    scr::Delay(ms);
}
// A question on the bottom row.
bool AskOnBottomRow(std::string_view text, bool defaultYes) {
    scr::WriteAt(1, R() + 1, Slot(1), scr::Centre(text, 79));
    return scr::AskYesNo(defaultYes);
}

// A trailing backslash is kept only on texts of three characters or fewer, so a root such as "C:\"
// stays whole while "C:\DOS\" becomes "C:\DOS".
std::string WithoutBackslash(std::string_view path) {
    std::string p(path);
    if (p.size() > 3 && p.back() == '\\') p.pop_back();
    return p;
}

// Two texts naming one directory: the same text, or one host directory
// reached under two paths (overlapping drives, a linked subdirectory).
bool SameDirectory(const std::string& a, const std::string& b) {
    // The cheap text comparison runs first; DOS is only asked when the texts differ.
    return a == b || dos::SameEntry(WithoutBackslash(a), WithoutBackslash(b));
}

void CopiedOntoItself() {
    CentredFor("A file may not be copied onto ifself", 1500);
}

// The copy takes the source's time stamp and attributes as the pane listed
// them, with the archive bit added.
void CarryOver(const panes::FileEntry& x, const std::string& copy) {
    // The stamp holds the time word in its low 16 bits and the date word in its high 16 bits, and
    // they are passed to SetStamp in that order.
    dos::SetStamp(copy, static_cast<uint16_t>(x.stamp & 0xFFFF),
                  static_cast<uint16_t>(x.stamp >> 16));
    dos::SetAttr(copy, static_cast<uint8_t>(x.attr | dos::AttrArchive));
}

void TargetNotReady() {
    scr::Beep();
    CentredFor("Target drive not ready...", 1500);
}

// Called on characters already upper-cased, so lower-case letters pass as capitals while spaces
// and any character outside this set are dropped.
bool NewNameChar(char c) {
    static constexpr std::string_view Others = "!#$%&()-._{}@";
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           Others.find(c) != std::string_view::npos;
}

} // namespace

// The active pane's directory is entered first because EntryFileName gives a bare name that must
// resolve there. Both paths get a trailing backslash before the comparison, so "C:\DOS" and
// "C:\DOS\" count as the same directory.
bool CopySet(std::string_view source, std::string_view target, bool currentOnly) {
    panes::Pane& p = ActivePane();
    panes::ChangeDirectory(p.path.view());
    panes::DrawBottomMenu(panes::view.menuItem);
    const std::string d = WithBackslash(source), e = WithBackslash(target);
    if (SameDirectory(d, e)) {
        CopiedOntoItself();
        return false;
    }
    if (currentOnly) {
        // A cursor outside 1..count returns false with no message.
        if (p.cursor < 1 || p.cursor > p.count) return false;
        const panes::FileEntry& x = p[p.cursor];
        const std::string name = EntryFileName(p.cursor);
        Centred("Copying " + name);
        // Only a positive result from CopyOneFile counts as a copy; the stamp and attributes are
        // set afterwards, on the finished file.
        if (panes::CopyOneFile(name, e + name) > 0) {
            CarryOver(x, e + name);
            panes::RereadOtherSide();
            return true;
        }
        if (panes::copyOntoItself) {
            CopiedOntoItself();
            return false;
        }
        // Any other failure is reported as the target not being ready; the other pane is re-read
        // only when copyFailed is set.
        TargetNotReady();
        if (panes::copyFailed) panes::RereadOtherSide();
        return false;
    }
    // Tagged entries are copied in list order, and the first failure ends the set. Files copied
    // before it stay copied, yet the result is false.
    for (int i = 1; i <= p.count; ++i) {
        const panes::FileEntry& x = p[i];
        if (!x.tagged) continue;
        const std::string name = EntryFileName(i);
        Centred("Copying " + name);
        const int r = panes::CopyOneFile(name, e + name);
        // The onto-itself flag is tested before the result, so that message wins over the
        // not-ready one. Only a negative result or copyFailed counts as a failure here.
        if (panes::copyOntoItself) {
            CopiedOntoItself();
            panes::RereadOtherSide();
            return false;
        }
        if (panes::copyFailed || r < 0) {
            TargetNotReady();
            if (panes::copyFailed) panes::RereadOtherSide();
            return false;
        }
        CarryOver(x, e + name);
    }
    // The other pane is re-read once for the whole set rather than after each file.
    panes::RereadOtherSide();
    return true;
}

// Returns a default CopyResult (nothing copied, current entry only) on an empty pane, an
// unreachable drive or a cancelled scope question.
CopyResult CopyCommand() {
    CopyResult result;
    panes::Pane& p = ActivePane();
    if (p.count == 0) return result;
    if (!panes::ChangeDirectory(p.path.view())) {
        panes::ShowDriveNotResponding();
        panes::DrawBottomMenu(1);
        return result;
    }
    std::string question = "Copy " + WithBackslash(p.path.view()) + EntryFileName(p.cursor);
    bool currentOnly = true;
    // The scope question is asked only when something is tagged. The cancel flag is reset to 0
    // here so that the next command does not see it.
    if (p.tagCount > 0) {
        currentOnly = panes::ConfirmScope();
        if (panes::scopeCancelled) {
            panes::scopeCancelled = 0;
            return result;
        }
    }
    result.currentOnly = currentOnly;
    scr::WriteAt(1, R(), Slot(1), std::string(80, ' '));
    scr::WriteAt(1, R() + 1, Slot(1), std::string(79, ' '));

    // Kind "0" marks a directory entry. Only a single current directory is refused; tagged
    // directories go on to CopySet.
    if (currentOnly && p[p.cursor].kind.view() == "0") {
        scr::ShowMessage("Can't copy a directory...");
    } else {
        if (!currentOnly)
            question = "Copy " + std::to_string(p.tagCount) + " files from " + p.path.str();
        const std::string source = p.path.str();
        // An empty answer to the destination prompt abandons the copy without a confirmation.
        auto toTyped = [&] {
            const std::string t = panes::AskDestination();
            if (t.empty()) return;
            if (AskOnBottomRow(question + " to " + t + "?  [Y]/N", true))
                result.copied = CopySet(source, t, currentOnly);
        };
        // With side 1 active and pane 2 holding no path, there is no directory to offer, so the
        // destination is typed straight away.
        if (panes::view.activeSide == 1 && panes::pane[2].path.empty()) {
            toTyped();
        } else {
            const std::string other = OtherPane().path.str();
            // Answering No to the other pane's directory falls through to the typed destination.
            if (AskOnBottomRow(question + " to " + other + "?  [Y]/N", true))
                result.copied = CopySet(source, other, currentOnly);
            else
                toTyped();
        }
    }
    panes::DrawBottomMenu(1);
    return result;
}

void CopyToNewName() {
    panes::Pane& p = ActivePane();
    // Only entries of kind "1" are copied; directories and empty panes return at once.
    if (p.count == 0 || p[p.cursor].kind.view() != "1") return;
    if (!panes::ChangeDirectory(p.path.view())) {
        panes::ShowDriveNotResponding();
        panes::DrawBottomMenu(1);
        return;
    }
    const std::string source = EntryFileName(p.cursor);
    // The prompt takes at most 12 characters, which is the length of an 8.3 name with its dot.
    const std::string typed = scr::PromptLine("New name to copy " + source + " to: ", 12);
    std::string name;
    // Each character is upper-cased and then filtered, so "new-1.txt" becomes "NEW-1.TXT" and "a
    // b.c" becomes "AB.C".
    for (char c : typed) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (NewNameChar(c)) name += c;
    }
    if (!name.empty()) {
        uint8_t attr = 0;
        // Only an existing entry that is neither a directory nor a volume label stops the copy.
        if (dos::GetAttr(name, attr) == dos::Ok &&
            !(attr & (dos::AttrDirectory | dos::AttrVolume))) {
            scr::ShowMessage("Filename exists... not copied!");
        } else {
            Centred("Copying " + name);
            // This copy gets the archive attribute alone and keeps its own time stamp, unlike
            // CopySet's CarryOver.
            if (panes::CopyOneFile(source, name) > 0)
                dos::SetAttr(name, dos::AttrArchive);
            else
                TargetNotReady();
        }
    }
    panes::DrawBottomMenu(1);
}

} // namespace fileops
