#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread that runs jobs in the order they were queued, for a service whose calls must never
// wait in a frame (a database another program may lock, a command that may hang). A job that
// waits on something outside can ask to be run again after a while when no other job comes.
class Worker {
public:
    using Job = std::function<void()>;
    Worker();
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Queue(Job job);
    // Waits until every job queued so far has run.
    void Flush();
    // From a job, on the worker: run `job` every `wait` while no other job comes, until
    // CancelRetry. A later call replaces it.
    void RetryEvery(std::chrono::milliseconds wait, Job job);
    void CancelRetry() { retry_ = nullptr; }
    // Runs what is queued, then ends the thread; the jobs asked for are done before the game goes.
    void Stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    // The worker's own: read and written only on its thread.
    Job retry_;
    std::chrono::milliseconds retryWait_{0};
    std::thread thread_;
};
