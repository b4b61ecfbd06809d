// The asset kit core's two speed targets:
// - a listing reply of 2,000 members (about 600 KB, twelve metadata keys each) decodes in under 20 ms;
// - 10,000 tasks, each with a synchronous owner-thread step, pass through an 8-worker queue in under
//   0.5 s in all.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "assetkit/core/serialize/json_decode.h"
#include "assetkit/core/thread/queue.h"
#include "platform/foundation/run_loop.h"

namespace {

// The text is built once, before timing starts. Pieces are appended to one string, and each member
// is formatted in a stack buffer that must hold the longest record, since snprintf cuts off what
// does not fit and the JSON would then be broken.
std::string ListingReply(int members) {
    std::string reply = "{\"collection\": {\"id\": \"urn:collection:root\", \"name\": \"Root\"},\n \"children\": [\n";
    char member[1024];
    for (int i = 0; i < members; ++i) {
        // Multiplying by an unsigned constant wraps modulo 2^32, so %08x gives eight digits for
        // any index: member 1 gets the id part 9e3779b1. Members 0, 7, 14 and so on are trashed.
        // The last member gets no comma, which JSON would reject before the closing bracket.
        std::snprintf(member, sizeof member,
                      "  {\"id\": \"urn:asset:%08x-4a1b-11e3\", \"name\": \"Sketch %d.dorvo\", \"type\": \"image/png\", \"created\": "
                      "\"2013-06-%02dT10:%02d:31Z\", \"modified\": \"2013-07-%02dT18:%02d:02.512Z\", \"size\": %d, "
                      "\"width\": %d, \"height\": %d, \"etag\": \"\\\"%08x%08x\\\"\", \"trashed\": %s, "
                      "\"path\": \"/files/F%d/Sketch %d.dorvo\", "
                      "\"links\": {\"rendition\": \"/r/%08x\"}}%s\n",
                      i * 2654435761u, i, i % 28 + 1, i % 60, i % 28 + 1, i % 60, 100000 + i * 37, 1024 + i % 512,
                      768 + i % 256, i * 40503u, i * 2246822519u, i % 7 ? "false" : "true", i % 20, i,
                      i * 3266489917u, i + 1 < members ? "," : "");
        reply += member;
    }
    reply += " ]}\n";
    return reply;
}

void BM_DecodeListingReply(benchmark::State& state) {
    const std::string reply = ListingReply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Decoding consumes the stream, so each iteration needs a new one; copying the text into
        // it is part of the measured time.
        std::istringstream stream(reply);
        assetra::serialize::JsonValue value;
        assetra::serialize::JsonParseError error;
        if (!assetra::serialize::JsonDecode(value, stream, error, 500, 0)) state.SkipWithError(error.message.c_str());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_DecodeListingReply)->Arg(2000)->Unit(benchmark::kMillisecond);

class CountingTask : public assetra::thread::Queue::Task {
public:
    // The task keeps only a reference to the counter, which must outlive it.
    explicit CountingTask(std::atomic<int>& done) : Task(kNotifySynchronous), mDone(done) {}
    const char* TaskIdentifier() const override { return "CountingTask"; }
    void TaskPerformOnWorkerThread() override { benchmark::DoNotOptimize(mWork += 1); }
    void TaskPerformOnOwnerThread() override {
        // fetch_add returns the count before the addition, so only the task that raises it from
        // 9,999 to 10,000 wakes the main loop.
        if (mDone.fetch_add(1) + 1 == kTasks) ns::RunLoop::main().wakeUp();
    }
    static constexpr int kTasks = 10000;

private:
    std::atomic<int>& mDone;
    int mWork = 0;
};

void BM_SynchronousTasksThroughEightWorkers(benchmark::State& state) {
    for (auto _ : state) {
        // Declared before the queue, so it is destroyed after it.
        std::atomic<int> done{0};
        auto queue = assetra::thread::Queue::Create(nullptr, nullptr);
        for (int i = 0; i < CountingTask::kTasks; ++i) queue->Schedule(std::make_shared<CountingTask>(done));
        // Ends only when as many owner steps have run as tasks were scheduled; both sides use
        // kTasks, and a larger target here would never be reached.
        ns::RunLoop::main().runUntil([&] { return done.load() == CountingTask::kTasks; });
        queue->Terminate();
    }
}
// Real time, because the main thread's processor time would leave out the work done on the
// workers.
BENCHMARK(BM_SynchronousTasksThroughEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
