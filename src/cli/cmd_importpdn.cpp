#include "commands.h"

#include <cstdio>

namespace cb::cli {

int runImportPdn(const Args&)
{
    std::fputs("crownbook-cli: this command is not available yet\n", stderr);
    return 1;
}

} // namespace cb::cli
