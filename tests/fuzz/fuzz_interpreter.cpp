// libFuzzer target: every input is a tf.txt. Runs the interpreter and both
// dumps over it in process, then puts the state back for the next input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "driver.hpp"
#include "dumps.hpp"
#include "scan.hpp"
#include "state.hpp"

namespace {

char scratch[] = "/tmp/kelvash-fuzz-XXXXXX";

void remove_scratch()
{
    unlink("tf.txt");
    rmdir(scratch);
}

void write_input(const std::uint8_t* data, std::size_t size)
{
    std::FILE* out = std::fopen("tf.txt", "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        std::perror("fuzz: writing tf.txt");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // A scratch folder of its own for tf.txt, and the traces go nowhere.
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0 ||
        std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("fuzz: setting up");
        std::abort();
    }
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvash;
    write_input(data, size);

    // The run, then the dumps as a developer would call them after it.
    reset_state();
    __MAIN();
    if (state.run_flag != 0) {
        std::abort();  // the driver must make exactly one pass
    }
    state.final_results = gt_results();
    debugnreset();
    __Debug__TOKEN();
    close_input();

    // The token dump on a fresh state walks the whole text.
    reset_state();
    __Debug__TOKEN();
    debugnreset();

    reset_state();
    return 0;
}
