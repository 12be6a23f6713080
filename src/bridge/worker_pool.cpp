/*
 * Runs submitted jobs on a fixed set of jthreads that share one queue, one mutex and one condition
 * variable; the destructor requests stop on each thread and then joins them.
 */
#include "bridge/worker_pool.hpp"

namespace zel::bridge {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([this](std::stop_token stop) { work(stop); });
  }
}

WorkerPool::~WorkerPool() {
  for (auto& thread : threads_) thread.request_stop();
  threads_.clear();  // joins
}

void WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::work(std::stop_token stop) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      // The wait returns false only when stop is requested and the queue is empty; while jobs
      // remain, the thread keeps taking them.
      if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); })) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The job runs outside the lock, so submit and the other workers are not blocked while it
    // runs.
    job();
  }
}

}  // namespace zel::bridge
