// The printer on the first parallel port (LPT1), in the shape the BIOS
// printer service gives it: initialise, status byte, write a byte.
//
// What stands behind LPT1 is named by the environment variable ZMPRINTER:
//   - a host file path: the bytes are appended to that file (a device such
//     as /dev/usb/lp0 is a file too);
//   - "|command": the bytes are piped to the command, run by /bin/sh (for
//     example "|lp -o raw"); its output is discarded, since the screen
//     belongs to the program. One run of the command is one print job: it
//     starts at the first byte and ends with EndJob, Initialise or the end
//     of the program;
//   - unset or empty: no printer. The status reports it not responding and
//     every write fails, which is how the programs' printer test sees an
//     absent printer.
// Bytes go out exactly as sent: code page 437 text, ESC sequences, CR LF,
// form feeds; nothing is translated or buffered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace printer {

// Status byte bits, as the BIOS reports them.
constexpr uint8_t StatusTimeOut = 0x01;
constexpr uint8_t StatusIoError = 0x08;
constexpr uint8_t StatusSelected = 0x10;
constexpr uint8_t StatusOutOfPaper = 0x20;
constexpr uint8_t StatusAcknowledge = 0x40;
constexpr uint8_t StatusNotBusy = 0x80;

// The states a file or pipe can be in:
// ready (not busy, selected) - the target is open and took every byte;
constexpr uint8_t StatusReady = StatusNotBusy | StatusSelected;
// not responding (time-out, I/O error) - no printer, the file cannot be
// opened, the command cannot start or has gone away;
constexpr uint8_t StatusNotResponding = StatusTimeOut | StatusIoError;
// out of paper - the file's disk is full;
constexpr uint8_t StatusNoPaper = StatusOutOfPaper | StatusIoError | StatusSelected;
// I/O error - any other failed write.
constexpr uint8_t StatusFault = StatusIoError | StatusSelected;

// True when the status byte reports a printer that cannot print.
constexpr bool StatusIsError(uint8_t status) {
    return (status & (StatusTimeOut | StatusIoError | StatusOutOfPaper)) != 0;
}

// DOS results of a write.
enum : int {
    Ok = 0,
    ErrNotReady = 21,   // no printer, or it does not respond
    ErrOutOfPaper = 28, // the target's disk is full
    ErrWriteFault = 29, // any other write error; a print command that failed
};

// One printer. Opens its target at the first use and closes it (ending a
// piped job and waiting for its command) when destroyed.
class Device {
public:
    // `target` as ZMPRINTER gives it: "", a file path, or "|command".
    explicit Device(std::string target);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Resets the printer: ends a job in progress, clears a reported error
    // and opens the target again. Returns the status byte.
    uint8_t Initialise();
    // The status byte; opens the target when it is not open yet. An error
    // stays reported until Initialise or a write that goes through.
    uint8_t Status();
    // Sends bytes; 0 when every byte went out, else one of the errors above
    // (the bytes before the failing one have gone out).
    int Write(uint8_t byte);
    int Write(std::string_view bytes);
    // Writes are unbuffered; the result is that of the last write.
    int Flush();
    // Ends the print job: closes the file, or closes the pipe and waits for
    // the command. 0, or 29 when the command failed.
    int EndJob();

    const std::string& target() const { return target_; }

    // How long a print command may take nothing, or go on after its job
    // ended, before it is given up (stopped), as the BIOS gives up on a
    // printer that stays busy: the write then reports the time-out status.
    void SetTimeout(int ms) { timeoutMs_ = ms; }

private:
    bool open();
    void fail(uint8_t status, int error);
    // Stops and reaps a print command that no longer answers.
    void GiveUp();

    std::string target_;
    int fd_ = -1;
    pid_t child_ = -1;
    uint8_t status_ = StatusReady;
    int lastError_ = Ok;
    int timeoutMs_ = 30000;
};

// The program-wide LPT1, made from ZMPRINTER at the first call.
Device& Lpt1();
// Replaces LPT1 with another target (the previous one ends its job).
void UseLpt1(std::string target);
// Forgets LPT1, so that the next Lpt1() reads ZMPRINTER again.
void ResetLpt1();

} // namespace printer
