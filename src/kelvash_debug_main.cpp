// kelvash-debug: the developer dumps over tf.txt of the working directory.
//
//   kelvash-debug tokens   the token dump
//   kelvash-debug reset    the run without its total line, then the reset dump
#include <cstdio>
#include <cstring>

#include "console.hpp"
#include "driver.hpp"
#include "dumps.hpp"
#include "scan.hpp"
#include "state.hpp"

namespace {

constexpr const char* PROGRAM = "kelvash-debug";

int run_then_reset()
{
    using namespace kelvash;
    const int status = __MAIN();
    if (status == 0) {
        state.final_results = gt_results();
        debugnreset();
    }
    close_input();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kelvash;
    const char* mode = argc == 2 ? argv[1] : "";
    const bool tokens = std::strcmp(mode, "tokens") == 0;
    if (!tokens && std::strcmp(mode, "reset") != 0) {
        std::fprintf(stderr, "usage: %s tokens|reset\n", PROGRAM);
        return 2;
    }
    console_prepare();
    const int status = tokens ? __Debug__TOKEN() : run_then_reset();
    return finish_output(PROGRAM, status);
}
