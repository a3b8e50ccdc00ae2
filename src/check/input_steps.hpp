// SPDX-License-Identifier: MIT
// The inputs of kelvash-check in the order they are given, each with its
// file read ahead, and the problems of the lists between them: made by a
// walk through the paths and lists, used one at a time by the runs. Where
// the platform has threads, the walk goes ahead on a thread of its own, so
// that the files are opened and read while the runs before them are made
// and written: the cost is the larger of the two rather than their sum.
#pragma once

#include <functional>
#include <string>

#include "check/input_path.hpp"
#include "io/waiting_read.hpp"

namespace kelvash {

// What reading the lists came to.
enum class Lists { read, failed, usage_error };

struct Step {
    enum class Kind {
        input,    // check `path`
        problem,  // tell `problem` on standard error
        end,      // nothing follows; the lists came to `lists`
    };
    Kind kind = Kind::input;
    std::string path;          // as given
    std::string file;          // the file it stands for
    bool from_folder = false;  // `file` is the tf.txt in the folder `path`
    // Read ahead into `ahead`, or why not.
    Ahead ahead_read = Ahead::at_its_turn;
    ReadAhead ahead;
    std::string problem;  // a line, with its line feed
    Lists lists = Lists::read;
};

// Where a walk puts its steps: take() gives the step to fill, give() hands it
// on once filled, and settle() waits until every step given has been used
// (a run that reads standard input is over before the walk reads on, from
// a list on standard input say). The walk ends with a step of kind end.
class Steps {
   public:
    Steps() = default;
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
    Steps(Steps&&) = delete;
    Steps& operator=(Steps&&) = delete;
    virtual ~Steps() = default;
    virtual Step& take() = 0;
    virtual void give() = 0;
    virtual void settle() = 0;
};

// Calls `walk`, and `use` for each step it gives, in order, the end step
// last. With `ahead` (and threads on the platform) the walk runs on a thread
// of its own, at most a few dozen steps ahead; otherwise each step is used
// as soon as it is given.
void walk_steps(bool ahead, const std::function<void(Steps&)>& walk,
                const std::function<void(Step&)>& use);

}  // namespace kelvash
