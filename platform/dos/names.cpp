// 8.3 names: the DOS character set, wildcard matching on the expanded name
// and extension fields, and the aliases that give every host name an 8.3
// name of its own.
#include "platform/dos/internal.h"

#include <algorithm>
#include <cstring>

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

std::string GeneratedAlias(const AliasStem& stem, unsigned n) {
    std::string tail = "~" + std::to_string(n);
    size_t keep = tail.size() >= 8 ? 0 : 8 - tail.size();
    std::string a = stem.base.substr(0, std::min(keep, stem.base.size())) + tail;
    if (!stem.ext.empty()) a += "." + stem.ext;
    return a;
}

void AliasTable::Give(const std::string& host, const std::string& alias) {
    aliasOf_[host] = alias;
    hostOf_[alias] = host;
}

void AliasTable::Assign(std::vector<std::string> hostNames) {
    std::vector<std::string> fresh;
    for (auto& h : hostNames)
        if (!aliasOf_.count(h)) fresh.push_back(std::move(h));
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
            Give(fresh[i], up);
            done[i] = 1;
        }
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        if (done[i]) continue;
        AliasStem stem = StemOf(fresh[i]);
        std::string key = stem.base.substr(0, 8) + "." + stem.ext;
        unsigned& n = nextNumber_[key];
        if (n == 0) n = 1;
        std::string alias = GeneratedAlias(stem, n);
        while (Taken(alias))
            alias = GeneratedAlias(stem, ++n);
        Give(fresh[i], alias);
    }
}

void AliasTable::Claim(const std::string& host, const std::string& alias) {
    auto owner = hostOf_.find(alias);
    if (owner != hostOf_.end() && owner->second != host) aliasOf_.erase(owner->second);
    auto old = aliasOf_.find(host);
    if (old != aliasOf_.end() && old->second != alias) hostOf_.erase(old->second);
    Give(host, alias);
}

void AliasTable::Forget(const std::string& host) {
    auto it = aliasOf_.find(host);
    if (it == aliasOf_.end()) return;
    hostOf_.erase(it->second);
    aliasOf_.erase(it);
}

const std::string* AliasTable::AliasOf(const std::string& host) const {
    auto it = aliasOf_.find(host);
    return it == aliasOf_.end() ? nullptr : &it->second;
}

const std::string* AliasTable::HostOf(const std::string& alias) const {
    auto it = hostOf_.find(alias);
    return it == hostOf_.end() ? nullptr : &it->second;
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
