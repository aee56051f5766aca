#pragma once

#include <cctype>
#include <string>

namespace cb::test {

// Names each row of a parameter table after its `name` field, so that every row is a test of
// its own name; characters that a test name cannot hold become "_".
struct RowName {
    template <typename Info> std::string operator()(const Info& info) const
    {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

} // namespace cb::test
