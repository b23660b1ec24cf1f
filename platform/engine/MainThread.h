#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// Work handed to the main thread by the services' own threads (a fetch, a scheduler), run by
// the engine at the start of the next frame, so that the game only ever sees one thread.
class MainThreadQueue {
public:
    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        if (auto w = wake.load()) w();
    }
    // Called on the posting thread after each Post, so that a main loop asleep until its next
    // event wakes; a plain function, set and read from any thread.
    std::atomic<void (*)()> wake{nullptr};
    // Runs what has been posted so far; work posted while it runs waits for the next call.
    // True when there was any.
    bool Run() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queue_);
        }
        for (auto& work : batch) work();
        return !batch.empty();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};
