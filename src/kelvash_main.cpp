// SPDX-License-Identifier: MIT
// kelvash: runs the statement in tf.txt of the working directory.
#include "console.hpp"
#include "driver.hpp"

int main()
{
    using namespace kelvash;
    console_prepare();
    const int status = run_statement();
    console_hold_if_alone();
    return finish_output("kelvash", status);
}
