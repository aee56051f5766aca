// The PDN import as far as storing: the reader, the tag section and set-up positions, every move
// entered on a hidden game document under the rules with its variations and annotations, and the
// record text storage would write; in keep-going mode (the resync after a failed game) and
// stopping at the first error. The same bytes are also replayed on a bare position.
#include "documentsink.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"
#include "pdnreplaysink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

struct QuietProgress : cb::PdnImportProgress {
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    QuietProgress progress;
    {
        cb::fuzz::DocumentSink sink;
        cb::PdnImport(sink, progress, cb::PdnImportMode::KeepGoing).run(bytes);
    }
    cb::PdnReplaySink replay;
    cb::PdnImport(replay, progress, cb::PdnImportMode::StopAtError).run(bytes);
    return 0;
}
