// Counted strings of fixed capacity: a length and up to N characters, as the
// programs hold every text. Assigning a longer text keeps its first N
// characters; comparison is byte order with a shorter prefix first. Widths,
// cuts and sort orders all over the programs depend on exactly this.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t N> class Counted {
public:
    static constexpr std::size_t capacity = N;

    Counted() = default;
    Counted(std::string_view s) { assign(s); }
    Counted(const char* s) { assign(s); }
    Counted(const std::string& s) { assign(s); }

    Counted& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    Counted& operator=(const char* s) { return *this = std::string_view(s); }
    Counted& operator=(const std::string& s) { return *this = std::string_view(s); }

    // Truncating assignment: what does not fit is dropped.
    void assign(std::string_view s) {
        len_ = s.size() < N ? s.size() : N;
        s.copy(data_.data(), len_);
    }
    // Appends what still fits.
    Counted& operator+=(std::string_view s) {
        std::size_t room = N - len_;
        std::size_t n = s.size() < room ? s.size() : room;
        s.copy(data_.data() + len_, n);
        len_ += n;
        return *this;
    }
    Counted& operator+=(char c) { return *this += std::string_view(&c, 1); }

    // Pads with the character up to the full capacity.
    void padTo(std::size_t width, char c = ' ') {
        if (width > N) width = N;
        while (len_ < width) data_[len_++] = c;
    }
    void clear() { len_ = 0; }
    void resize(std::size_t n, char c = ' ') {
        if (n > N) n = N;
        while (len_ < n) data_[len_++] = c;
        len_ = n;
    }

    std::size_t size() const { return len_; }
    std::size_t length() const { return len_; }
    bool empty() const { return len_ == 0; }
    char operator[](std::size_t i) const { return data_[i]; }
    char& operator[](std::size_t i) { return data_[i]; }
    char back() const { return data_[len_ - 1]; }
    std::string_view view() const { return {data_.data(), len_}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }

    friend bool operator==(const Counted& a, const Counted& b) { return a.view() == b.view(); }
    friend bool operator==(const Counted& a, std::string_view b) { return a.view() == b; }
    // char_traits<char> compares as unsigned char, as the PC did.
    friend auto operator<=>(const Counted& a, const Counted& b) { return a.view() <=> b.view(); }

private:
    std::size_t len_ = 0;
    std::array<char, N> data_{};
};
