// 8.3 names: the DOS character set, wildcard matching on the expanded name
// and extension fields, and the aliases that give every host name an 8.3
// name of its own.
#include "platform/dos/internal.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace dos {
namespace detail {

bool IsDosNameChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

FcbName ExpandFcb(std::string_view name) {
    FcbName f;
    std::memset(f.name, ' ', sizeof f.name);
    std::memset(f.ext, ' ', sizeof f.ext);
    std::string_view base = name, ext;
    if (name != "." && name != "..") {
        size_t dot = name.rfind('.');
        if (dot != std::string_view::npos) {
            base = name.substr(0, dot);
            ext = name.substr(dot + 1);
        }
    }
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < base.size() && i < 8; ++i)
        f.name[i] = up(base[i]);
    for (size_t i = 0; i < ext.size() && i < 3; ++i)
        f.ext[i] = up(ext[i]);
    return f;
}

namespace {

// `*` ends the comparison of its field; `?` takes any character, the
// padding included.
bool FieldMatch(const char* pat, const char* name, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (pat[i] == '*') return true;
        if (pat[i] != '?' && pat[i] != name[i]) return false;
    }
    return true;
}

size_t Utf8SequenceLength(std::string_view s, size_t i) {
    unsigned char c = s[i];
    size_t n = (c >= 0xC2 && c <= 0xDF)   ? 2
               : (c >= 0xE0 && c <= 0xEF) ? 3
               : (c >= 0xF0 && c <= 0xF4) ? 4
                                          : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// Upper case in the DOS set; each foreign character (one UTF-8 sequence, or
// one stray byte of a name that is not UTF-8) becomes one "_".
std::string Sanitise(std::string_view s) {
    std::string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        if (c < 0x80) {
            r += IsDosNameChar(c) ? UpperAscii(std::string_view(&s[i], 1))[0] : '_';
            ++i;
        } else {
            size_t n = Utf8SequenceLength(s, i);
            r += '_';
            i += n ? n : 1;
        }
    }
    return r;
}

} // namespace

AliasStem StemOf(std::string_view hostName) {
    std::string s;
    for (char c : hostName)
        if (c != ' ') s += c;
    // Leading points (dot files) do not start an extension.
    size_t lead = s.find_first_not_of('.');
    std::string_view v =
        lead == std::string::npos ? std::string_view() : std::string_view(s).substr(lead);
    AliasStem st;
    size_t dot = v.rfind('.');
    std::string_view base = v, ext;
    if (dot != std::string_view::npos) {
        base = v.substr(0, dot);
        ext = v.substr(dot + 1);
    }
    std::string b;
    for (char c : base)
        if (c != '.') b += c;
    st.base = Sanitise(b);
    st.ext = Sanitise(ext);
    // Cut after sanitising so that a foreign character counts once.
    if (st.ext.size() > 3) st.ext.resize(3);
    if (st.base.empty()) st.base = "_";
    return st;
}

namespace {
char SanitisedAscii(unsigned char c) {
    if (!IsDosNameChar(c)) return '_';
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
}
} // namespace

// The same walk as StemOf's, keeping only the first character of the base
// and the extension, without building either.
uint32_t AliasClassOf(std::string_view hostName) {
    std::string spaceless;
    std::string_view s = hostName;
    if (s.find(' ') != std::string_view::npos) {
        for (char c : s)
            if (c != ' ') spaceless += c;
        s = spaceless;
    }
    size_t lead = s.find_first_not_of('.');
    std::string_view v = lead == std::string_view::npos ? std::string_view() : s.substr(lead);
    size_t dot = v.rfind('.');
    std::string_view base = dot == std::string_view::npos ? v : v.substr(0, dot);
    uint32_t first = '_';
    size_t b = base.find_first_not_of('.');
    if (b != std::string_view::npos) {
        unsigned char c = base[b];
        first = uint32_t(uint8_t(c < 0x80 ? SanitisedAscii(c) : '_'));
    }
    uint32_t ext = 0;
    if (dot != std::string_view::npos) {
        std::string_view e = v.substr(dot + 1);
        int taken = 0;
        for (size_t i = 0; i < e.size() && taken < 3; ++taken) {
            unsigned char c = e[i];
            char out;
            if (c < 0x80) {
                out = SanitisedAscii(c);
                ++i;
            } else {
                size_t n = Utf8SequenceLength(e, i);
                out = '_';
                i += n ? n : 1;
            }
            ext |= uint32_t(uint8_t(out)) << (16 - 8 * taken);
        }
    }
    return first << 24 | ext;
}

bool AliasClassMayMatch(uint32_t aliasClass, const FcbName& pattern) {
    char ext[3];
    for (int k = 0; k < 3; ++k) {
        char c = char((aliasClass >> (16 - 8 * k)) & 0xFF);
        ext[k] = c ? c : ' ';
    }
    char first = char(aliasClass >> 24);
    bool nameMay = pattern.name[0] == '*' || pattern.name[0] == '?' || pattern.name[0] == first;
    return nameMay && FieldMatch(pattern.ext, ext, 3);
}

std::string GeneratedAlias(const AliasStem& stem, unsigned n) {
    std::string tail = "~" + std::to_string(n);
    size_t keep = tail.size() >= 8 ? 0 : 8 - tail.size();
    std::string a = stem.base.substr(0, std::min(keep, stem.base.size())) + tail;
    if (!stem.ext.empty()) a += "." + stem.ext;
    return a;
}

namespace {
uint64_t epoch = 1;
} // namespace

uint64_t AliasEpoch() {
    return epoch;
}

void NewAliasEpoch() {
    ++epoch;
}

namespace {
size_t HashName(std::string_view s) {
    return std::hash<std::string_view>{}(s);
}
} // namespace

uint32_t AliasTable::Lookup(const std::vector<uint32_t>& index, std::string_view key,
                            bool alias) const {
    if (index.empty()) return None;
    size_t mask = index.size() - 1;
    for (size_t slot = HashName(key) & mask;; slot = (slot + 1) & mask) {
        uint32_t i = index[slot];
        if (i == None) return None;
        if (Key(i, alias) == key) return i;
    }
}

void AliasTable::Insert(std::vector<uint32_t>& index, uint32_t i, bool alias) {
    size_t mask = index.size() - 1;
    size_t slot = HashName(Key(i, alias)) & mask;
    while (index[slot] != None)
        slot = (slot + 1) & mask;
    index[slot] = i;
}

// Linear probing without tombstones: the entries after the freed slot that
// could live there move back, so every search still ends at a free slot.
void AliasTable::Remove(std::vector<uint32_t>& index, uint32_t i, bool alias) {
    size_t mask = index.size() - 1;
    size_t hole = HashName(Key(i, alias)) & mask;
    while (index[hole] != i)
        hole = (hole + 1) & mask;
    for (size_t j = (hole + 1) & mask; index[j] != None; j = (j + 1) & mask) {
        size_t home = HashName(Key(index[j], alias)) & mask;
        bool staysPut = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (staysPut) continue;
        index[hole] = index[j];
        hole = j;
    }
    index[hole] = None;
}

// Keeps both indexes at most half full.
void AliasTable::Grow() {
    if ((entries_.size() + 1) * 2 <= byHost_.size()) return;
    size_t n = byHost_.empty() ? 16 : byHost_.size() * 2;
    byHost_.assign(n, None);
    byAlias_.assign(n, None);
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].alias.empty()) continue; // forgotten
        Insert(byHost_, i, false);
        Insert(byAlias_, i, true);
    }
}

void AliasTable::Give(std::string host, std::string alias) {
    Grow();
    entries_.push_back({std::move(host), std::move(alias)});
    uint32_t i = uint32_t(entries_.size() - 1);
    Insert(byHost_, i, false);
    Insert(byAlias_, i, true);
    ++live_;
}

void AliasTable::Assign(const std::vector<std::string>& hostNames) {
    std::vector<std::string> fresh;
    for (const auto& h : hostNames)
        if (Find(h) == None) fresh.push_back(h);
    if (fresh.empty()) return;
    // Byte order, so that the same directory always gives the same aliases.
    std::sort(fresh.begin(), fresh.end());
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    std::vector<char> done(fresh.size(), 0);
    // Names already upper case claim their own name first, then names that
    // are valid once upper-cased.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < fresh.size(); ++i) {
            if (done[i]) continue;
            std::string up = UpperAscii(fresh[i]);
            if (!ValidShortName(up) || (pass == 0 && up != fresh[i]) || Taken(up)) continue;
            Give(std::move(fresh[i]), std::move(up));
            done[i] = 1;
        }
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        if (done[i]) continue;
        AliasStem stem = StemOf(fresh[i]);
        // Every alias the stem can get keeps at most the first 6 characters
        // of its base: stems alike in those share one count, so a run of
        // names that differ only further on does not count up from 1 each.
        std::string key = stem.base.substr(0, 6) + "." + stem.ext;
        unsigned& n = nextNumber_[key];
        if (n == 0) n = 1;
        std::string alias = GeneratedAlias(stem, n);
        while (Taken(alias))
            alias = GeneratedAlias(stem, ++n);
        Give(std::move(fresh[i]), std::move(alias));
    }
}

void AliasTable::Claim(const std::string& host, const std::string& alias) {
    NewAliasEpoch();
    uint32_t owner = Lookup(byAlias_, alias, true);
    uint32_t mine = Find(host);
    if (owner != None && owner == mine) return;
    if (owner != None) Forget(entries_[owner].host);
    if (mine != None) {
        Remove(byAlias_, mine, true);
        entries_[mine].alias = alias;
        Insert(byAlias_, mine, true);
        return;
    }
    Give(host, alias);
}

void AliasTable::Forget(const std::string& host) {
    NewAliasEpoch();
    uint32_t i = Find(host);
    if (i == None) return;
    Remove(byHost_, i, false);
    Remove(byAlias_, i, true);
    entries_[i] = Entry{};
    --live_;
}

const std::string* AliasTable::AliasOf(std::string_view host) const {
    uint32_t i = Find(host);
    return i == None ? nullptr : &entries_[i].alias;
}

const std::string* AliasTable::HostOf(std::string_view alias) const {
    uint32_t i = Lookup(byAlias_, alias, true);
    return i == None ? nullptr : &entries_[i].host;
}

} // namespace detail

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    detail::FcbName p = detail::ExpandFcb(pattern), n = detail::ExpandFcb(name);
    // A pattern without a point still gets a blank extension: "*" does not
    // match "TEST.EXE".
    return detail::FieldMatch(p.name, n.name, 8) && detail::FieldMatch(p.ext, n.ext, 3);
}

bool ValidShortName(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : base)
        if (!detail::IsDosNameChar(static_cast<unsigned char>(c))) return false;
    for (char c : ext)
        if (!detail::IsDosNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace dos
