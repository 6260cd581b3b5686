// The renderer: frames of PC cells to the fewest terminal bytes.
#include <cstdio>

#include "platform/console/console.h"

namespace con {

namespace {

// BIOS colours have blue in bit 0 and red in bit 2; ANSI the other way round.
constexpr int Ansi(int bios) {
    return (bios & 2) | ((bios & 1) << 2) | ((bios & 4) >> 2);
}

void AppendNumber(std::string& out, int n) {
    char buf[12];
    int len = std::snprintf(buf, sizeof buf, "%d", n);
    out.append(buf, size_t(len));
}

// DECSCUSR shape for a BIOS cursor: a tall cursor is a block, a short one an
// underline; both blink, as the hardware cursor did.
int ShapeOf(uint8_t start, uint8_t end) {
    int height = int(end & 0x1F) - int(start & 0x1F) + 1;
    return height >= 4 ? 1 : 3;
}

} // namespace

bool CursorVisible(uint8_t start, uint8_t end) {
    return !(start & 0x20) && (start & 0x1F) <= (end & 0x1F);
}

Renderer::Renderer() {
    Invalidate();
}

void Renderer::Invalidate() {
    full_ = true;
    styleKnown_ = false;
    cursorKnown_ = false;
    cursorShape_ = -1;
    termCol_ = termRow_ = 0;
    DamageAll();
}

void Renderer::Damage(int row, int from, int to) {
    if (row < 1 || row > MaxRows) return;
    int& f = damageFrom_[row - 1];
    int& t = damageTo_[row - 1];
    if (t == 0) {
        f = from;
        t = to;
    } else {
        if (from < f) f = from;
        if (to > t) t = to;
    }
}

void Renderer::DamageAll() {
    for (int r = 0; r < MaxRows; ++r) {
        damageFrom_[r] = 1;
        damageTo_[r] = Columns;
    }
}

Renderer::Style Renderer::StyleFor(uint8_t attr, uint8_t videoMode, ColourDepth depth) {
    Style s;
    s.blink = attr & 0x80;
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    if (videoMode == 7 || depth == ColourDepth::Mono) {
        // The monochrome adapter: intensity, underline (foreground 1 on
        // black), reverse (black on white); everything else is normal.
        s.fg = s.bg = 0;
        s.bold = fg & 8;
        if (bg == 7 && (fg & 7) == 0)
            s.reverse = true;
        else if (bg == 0 && (fg & 7) == 1)
            s.underline = true;
        return s;
    }
    if (depth == ColourDepth::Colours8) {
        s.bold = fg & 8;
        s.fg = 30 + Ansi(fg & 7);
    } else {
        s.fg = fg < 8 ? 30 + Ansi(fg) : 90 + Ansi(fg & 7);
    }
    s.bg = 40 + Ansi(bg);
    return s;
}

std::string Renderer::Sgr(uint8_t attr, uint8_t videoMode, ColourDepth depth) {
    Renderer r;
    std::string out;
    r.SetStyle(out, StyleFor(attr, videoMode, depth));
    return out;
}

void Renderer::SetStyle(std::string& out, const Style& want) {
    if (styleKnown_ && want == style_) return;
    std::string params;
    auto add = [&](int n) {
        if (!params.empty()) params += ';';
        AppendNumber(params, n);
    };
    if (!styleKnown_) {
        add(0);
        style_ = Style{};
        style_.fg = style_.bg = 0; // the terminal's defaults, known to differ
    }
    if (want.bold != style_.bold) add(want.bold ? 1 : 22);
    if (want.underline != style_.underline) add(want.underline ? 4 : 24);
    if (want.blink != style_.blink) add(want.blink ? 5 : 25);
    if (want.reverse != style_.reverse) add(want.reverse ? 7 : 27);
    if (want.fg != style_.fg) add(want.fg ? want.fg : 39);
    if (want.bg != style_.bg) add(want.bg ? want.bg : 49);
    out += "\x1B[";
    out += params;
    out += 'm';
    style_ = want;
    styleKnown_ = true;
}

void Renderer::MoveTo(std::string& out, int column, int row) {
    if (termRow_ == row && termCol_ == column) return;
    out += "\x1B[";
    if (termRow_ == row && termCol_ != 0) {
        AppendNumber(out, column);
        out += 'G';
    } else {
        if (row != 1 || column != 1) AppendNumber(out, row);
        if (column != 1) {
            out += ';';
            AppendNumber(out, column);
        }
        out += 'H';
    }
    termRow_ = row;
    termCol_ = column;
}

std::string Renderer::Frame(const Cells& cells, int rows, const CursorState& cursor,
                            uint8_t videoMode, ColourDepth depth) {
    std::string out;
    bool mono = videoMode == 7 || depth == ColourDepth::Mono;
    if (full_ || rows != sentRows_) {
        // Clear in the normal style, then send every cell.
        out += "\x1B[0m\x1B[2J";
        styleKnown_ = false;
        termCol_ = termRow_ = 0;
        DamageAll();
        full_ = false;
        sentRows_ = rows;
        for (Cell& c : sent_)
            c = Cell{0, 0xFF}; // never equal to a real cell after a clear
    }
    bool visible = CursorVisible(cursor.start, cursor.end);
    // Hide the cursor while drawing so it does not flicker over the screen.
    bool drew = false;
    for (int r = 1; r <= rows; ++r) {
        int from = damageFrom_[r - 1], to = damageTo_[r - 1];
        if (to == 0) continue;
        damageFrom_[r - 1] = damageTo_[r - 1] = 0;
        if (from < 1) from = 1;
        if (to > Columns) to = Columns;
        for (int c = from; c <= to; ++c) {
            size_t i = size_t((r - 1) * Columns + (c - 1));
            Cell want = cells[i];
            if (want == sent_[i]) continue;
            if (!drew && cursorShown_ && cursorKnown_) {
                out += "\x1B[?25l";
                cursorShown_ = false;
            }
            drew = true;
            Style st = StyleFor(want.attr, videoMode, depth);
            uint8_t ch = want.ch;
            // An invisible monochrome attribute (black on black) shows nothing.
            if (mono && (want.attr & 0x77) == 0) ch = ' ';
            MoveTo(out, c, r);
            SetStyle(out, st);
            out += Cp437ToUtf8(ch);
            sent_[i] = want;
            // Autowrap is off: at the last column the cursor stays put.
            termCol_ = c < Columns ? c + 1 : 0;
        }
    }
    for (int r = rows + 1; r <= MaxRows; ++r)
        damageFrom_[r - 1] = damageTo_[r - 1] = 0;

    if (visible) {
        int shape = ShapeOf(cursor.start, cursor.end);
        if (shape != cursorShape_) {
            out += "\x1B[";
            AppendNumber(out, shape);
            out += " q";
            cursorShape_ = shape;
        }
        MoveTo(out, cursor.column, cursor.row);
        if (!cursorShown_ || !cursorKnown_) out += "\x1B[?25h";
    } else if (cursorShown_ || !cursorKnown_) {
        out += "\x1B[?25l";
    }
    cursorShown_ = visible;
    cursorKnown_ = true;
    return out;
}

} // namespace con
