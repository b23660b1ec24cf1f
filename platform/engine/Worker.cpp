#include "platform/engine/Worker.h"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page built without threads has only its main thread: each job runs at once, in order. The
// services that use a worker there keep their data in the page's memory (the files IndexedDB
// keeps a copy of), which never waits on a lock or a disk, so nothing ever needs a retry.
Worker::Worker() = default;
void Worker::Queue(Job job) {
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    if (busy_) return;  // a job queued by a job runs after it, as on a thread
    busy_ = true;
    while (!jobs_.empty()) {
        Job next = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        next();
        lock.lock();
    }
    busy_ = false;
}
void Worker::Flush() {}
// Asked for only by a job whose store was busy, which these stores never are.
void Worker::RetryEvery(std::chrono::milliseconds wait, Job job) {
    retryWait_ = wait;
    retry_ = std::move(job);
}
void Worker::Stop() { stop_ = true; }
#else
Worker::Worker() {
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto woken = [this] { return stop_ || !jobs_.empty(); };
            if (retry_)
                wake_.wait_for(lock, retryWait_, woken);
            else
                wake_.wait(lock, woken);
            Job job;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            } else if (stop_) {
                break;  // stopping, and nothing left to do
            } else if (retry_) {
                job = retry_;  // nothing came in the while: try again
            } else {
                continue;
            }
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    });
}

void Worker::Queue(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void Worker::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void Worker::RetryEvery(std::chrono::milliseconds wait, Job job) {
    retryWait_ = wait;
    retry_ = std::move(job);
}

void Worker::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}
#endif
