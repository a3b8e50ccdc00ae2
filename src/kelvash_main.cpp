// kelvash: runs the statement in tf.txt of the working directory.
#include "console.hpp"
#include "driver.hpp"
#include "output.hpp"
#include "scan.hpp"
#include "state.hpp"

int main()
{
    using namespace kelvash;
    console_prepare();
    const int status = __MAIN();
    state.final_results = gt_results();
    if (state.ok == 1) {
        put("results: ", state.final_results);
    }
    close_input();
    console_hold_if_alone();
    return finish_output("kelvash", status);
}
