// SPDX-License-Identifier: MIT
#include "check/input_steps.hpp"

// Windows' C runtime opens a file inside the run (its text mode), so there
// is nothing to read ahead; the web build has no threads.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace kelvash {

namespace {

// Each step used as soon as the walk gives it.
class InPlace final : public Steps {
   public:
    explicit InPlace(const std::function<void(Step&)>& use) : use_(use) {}
    Step& take() override
    {
        return step_;
    }
    void give() override
    {
        use_(step_);
    }
    void settle() override {}

   private:
    const std::function<void(Step&)>& use_;
    Step step_;
};

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)

// A ring of steps between the walk's thread, which gives them, and the
// runs', which uses them in order. Either side that finds nothing to do
// sleeps until there is a batch of it, so that a side that keeps up is
// woken once a batch rather than once a step.
class Ring final : public Steps {
   public:
    Ring() : steps_(SIZE) {}

    // The walk's side.
    Step& take() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (given_ - used_ == SIZE) {
            // The runs may be waiting for a batch that cannot come now.
            if (wanted_given_ != 0) {
                given_one_.notify_one();
            }
            walk_waits_ = true;
            freed_.wait(lock, [this] { return room(); });
            walk_waits_ = false;
        }
        return steps_[given_ % SIZE];
    }
    void give() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const Step& step = steps_[given_ % SIZE];
        ended_ = step.kind == Step::Kind::end;
        given_ += 1;
        const bool wake = wanted_given_ != 0 && (given_ - used_ >= wanted_given_ || ended_);
        lock.unlock();
        if (wake) {
            given_one_.notify_one();
        }
    }

    void settle() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wanted_given_ != 0) {
            given_one_.notify_one();
        }
        walk_waits_ = true;
        freed_.wait(lock, [this] { return used_ == given_; });
        walk_waits_ = false;
    }

    // The runs' side: the next step, and done with it.
    Step& next()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (given_ == used_) {
            // A walk that stops short of a batch (a list typed at a terminal,
            // a slow pipe) is not waited on for more than a moment.
            wanted_given_ = BATCH;
            given_one_.wait_for(lock, std::chrono::milliseconds(1),
                                [this] { return given_ - used_ >= BATCH || ended_; });
            wanted_given_ = 1;
            given_one_.wait(lock, [this] { return given_ != used_; });
            wanted_given_ = 0;
        }
        return steps_[used_ % SIZE];
    }
    // Done with the step next() gave.
    void done()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        used_ += 1;
        // room() or, settling, all used.
        const bool wake = walk_waits_ && (room() || used_ == given_);
        lock.unlock();
        if (wake) {
            freed_.notify_one();
        }
    }

   private:
    // The ring holds some milliseconds of the walk's work, so that a side
    // that a busy machine leaves without a processor for a while finds the
    // other still busy when it comes back.
    static constexpr std::size_t SIZE = 1024;
    static constexpr std::size_t BATCH = 256;

    // Whether the walk may go on: a batch of steps free.
    bool room() const
    {
        return SIZE - (given_ - used_) >= BATCH;
    }

    // The steps from used_ to given_ are the runs' to read; the others, the
    // walk's to fill. Both counts only grow.
    std::vector<Step> steps_;
    std::mutex mutex_;
    std::condition_variable given_one_;
    std::condition_variable freed_;
    std::size_t given_ = 0;
    std::size_t used_ = 0;
    bool ended_ = false;
    std::size_t wanted_given_ = 0;  // the runs sleep until this many are given
    bool walk_waits_ = false;       // the walk sleeps until there is room()
};

#endif

}  // namespace

void walk_steps(bool ahead, const std::function<void(Steps&)>& walk,
                const std::function<void(Step&)>& use)
{
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    if (ahead) {
        Ring ring;
        std::thread walker([&walk, &ring] { walk(ring); });
        for (;;) {
            Step& step = ring.next();
            use(step);
            const bool end = step.kind == Step::Kind::end;
            ring.done();
            if (end) {
                break;
            }
        }
        walker.join();
        return;
    }
#else
    (void)ahead;
#endif
    InPlace in_place(use);
    walk(in_place);
}

}  // namespace kelvash
