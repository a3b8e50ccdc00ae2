// SPDX-License-Identifier: MIT
// kelvash: runs the statement in tf.txt of the working directory.
#include "core/programs.hpp"
#include "io/console.hpp"
#include "io/output.hpp"

int main()
{
    using namespace kelvash;
    output_prepare();
    console_prepare();
    const int status = programs().front().run();
    console_hold_if_alone();
    return finish_output("kelvash", status);
}
