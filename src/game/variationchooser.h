#pragma once

#include <string>
#include <vector>

namespace cb {

// Lets the user pick which line to follow when the next move has alternatives. The game window
// implements it with its modal "Select Variation" dialog.
class VariationChooser {
public:
    virtual ~VariationChooser() = default;

    // Shows the choices (the continuation first, preselected, then the first move of each
    // alternative) and returns the position of the chosen line, 0 for the first. There is no
    // cancel: closing the chooser returns the line selected.
    virtual int chooseVariation(const std::vector<std::string>& choices) = 0;
};

} // namespace cb
