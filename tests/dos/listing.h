// Lists a DOS directory through find first / find next.
#pragma once

#include "platform/dos/dos.h"

#include <string>
#include <vector>

struct Listed {
    std::string name;
    uint8_t attr;
    int32_t size;
};

inline std::vector<Listed> List(const std::string& pattern, uint8_t mask = dos::AttrAnyFile) {
    std::vector<Listed> out;
    dos::SearchRec r;
    // Collects entries until FindFirst or FindNext returns anything but Ok, so the end of the
    // search and an error both end the list without being reported.
    for (int rc = dos::FindFirst(pattern, mask, r); rc == dos::Ok; rc = dos::FindNext(r))
        out.push_back({r.name, r.attr, r.size});
    return out;
}

inline std::vector<std::string> Names(const std::string& pattern, uint8_t mask = dos::AttrAnyFile) {
    std::vector<std::string> out;
    // Same search as List, keeping only the names in find order.
    for (const auto& l : List(pattern, mask))
        out.push_back(l.name);
    return out;
}
