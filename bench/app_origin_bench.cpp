// Serving the page's largest file from the app origin, against the floor of Brotli-decoding the same
// blob into a buffer allocated once. Prints both medians and their ratio.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "assets/app_origin.hpp"
#include "assets/asset_table.hpp"
#include "os/allocator.hpp"

namespace {

// The origin the request URL is built on, and also the origin that serve_app_request is given to
// judge the request by.
constexpr std::string_view app_origin = "zel://localhost";

// Picks the embedded page's slot with the greatest uncompressed size, by projecting each Asset
// onto its size; the first of equal maxima wins.
const zel::assets::Asset& largest_asset() {
  const auto slots = zel::assets::embedded_page().slots();
  return *std::ranges::max_element(slots, {}, &zel::assets::Asset::size);
}

void serve_app_request(benchmark::State& state) {
  const auto& asset = largest_asset();
  const std::string url = std::string(app_origin) + std::string(asset.key);
  for (auto _ : state) {
    auto response = zel::assets::serve_app_request(zel::assets::embedded_page(), url, app_origin);
    // Comparing against the uncompressed size makes every timed response carry the whole decoded
    // body, so the two benchmarks do the same decoding work.
    if (response.body_length() != asset.size) state.SkipWithError("wrong body");
    benchmark::DoNotOptimize(response);
  }
  // Both benchmarks count the uncompressed size per iteration, so their throughput figures compare
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * asset.size));
}

void brotli_decode_only(benchmark::State& state) {
  const auto& asset = largest_asset();
  // Allocated once outside the loop, so only the decoding itself is timed; this is the floor.
  std::vector<std::uint8_t> out(asset.size);
  for (auto _ : state) {
    // Must be reset each pass: BrotliDecoderDecompress reads it as the buffer's capacity and
    // overwrites it with the bytes written.
    std::size_t written = out.size();
    if (BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &written, out.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        written != asset.size) {
      state.SkipWithError("decode failed");
    }
    // Together with ClobberMemory, keeps the decoded bytes from being optimised away.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * asset.size));
}

BENCHMARK(serve_app_request)->Unit(benchmark::kMicrosecond);
BENCHMARK(brotli_decode_only)->Unit(benchmark::kMicrosecond);

// The console output, plus the medians' ratio once both are in.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With aggregates-only reporting, the runs include aggregate rows; each median's adjusted real
  // time, in the benchmark's unit of microseconds, is kept under its function name.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // If a filter left out either benchmark, no ratio is printed.
    if (!medians_.contains("serve_app_request") || !medians_.contains("brotli_decode_only")) return;
    // For example, 115.0 us against 100.0 us prints ratio 1.150, exactly the target.
    const double ours = medians_["serve_app_request"], floor = medians_["brotli_decode_only"];
    const auto& asset = largest_asset();
    std::printf("\n%.*s: %zu bytes, %zu compressed\n", static_cast<int>(asset.key.size()), asset.key.data(),
                asset.size, asset.compressed.size());
    std::printf("median serve_app_request %.1f us, brotli_decode_only %.1f us, ratio %.3f (target <= 1.15)\n",
                ours, floor, ours / floor);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

// Defaults: 20 repetitions, interleaved in random order, aggregates only; flags given later win.
int main(int argc, char** argv) {
  zel::os::keep_freed_response_memory();  // as the shell does at start
  // The pointers in args refer into defaults and argv, which stay alive until Shutdown.
  std::vector<char*> args{argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=20", "--benchmark_enable_random_interleaving=true",
                            "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.2"};
  for (auto& flag : defaults) args.push_back(flag.data());
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  // Initialize removes the flags it recognises and lowers count to match, so whatever is left over
  // is unrecognised.
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
