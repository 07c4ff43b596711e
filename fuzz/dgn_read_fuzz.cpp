// Fuzz target: the header check and a whole master pass over arbitrary bytes, in 2-D and
// 3-D, integer and double output; every reference the design attaches is the design itself.
#include <cstddef>
#include <cstdint>

#include "dgn/dgn_api.h"
#include "memory_callback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryCallback callback(data, size);
    callback.ServeReferences(true);
    std::uint32_t parser = 0;
    if (DgnCreateParser(&callback, &parser) != S_OK) return 0;
    DgnOpenDesign(parser, MemoryCallback::kFile);
    callback.Rewind();
    // The last byte picks the options, so one input reaches every output route.
    DgnSetOptions(parser, size ? (data[size - 1] & 7u) : 0u);
    DgnReadDesign(parser, MemoryCallback::kFile, nullptr);
    int count = 0;
    DgnGetViewCount(parser, &count);
    DgnDestroyParser(parser);
    return 0;
}
