#pragma once

#include "prompter.h"

namespace cb {

// A Prompter for work with nobody to ask (the command-line tool, benchmarks): it shows nothing,
// answers No to a question and Ok to anything else. Callers report failures themselves.
class SilentPrompter : public Prompter {
public:
    Answer show(const Message& message) override
    {
        return message.buttons == MessageButtons::YesNo ? Answer::No : Answer::Ok;
    }
};

} // namespace cb
