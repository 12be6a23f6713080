// Reads a 200 MiB file through the data-file origin in consecutive 400 KiB ranges, as media
// playback asks for it, against `dd bs=409600` over the same file. The two alternate for a number
// of rounds; the file is read once beforehand, so both run with the page cache warm.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "datafiles/data_origin.hpp"
#include "os/allocator.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t file_size = 200ull << 20;
constexpr std::uint64_t range_length = 409600;
constexpr const char* data_origin = "zel-data://localhost";
constexpr const char* app_origin = "zel://localhost";

std::string percent_encode(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("/-._~").contains(c)) {
      out += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

void write_file(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(42);
  std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
  for (std::uint64_t written = 0; written < file_size; written += block.size() * 8) {
    for (auto& word : block) word = random();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

// Seconds to read the whole file range by range through serve_data_file.
double read_through_origin(const fs::path& root, const fs::path& file) {
  const zel::files::PathScope scope(root);
  zel::platform::Request request{.url = std::string(data_origin) + "/" + percent_encode(file.string()),
                                 .method = "GET",
                                 .headers = {{"Range", ""}}};
  std::uint64_t total = 0;
  const auto start = Clock::now();
  for (std::uint64_t at = 0; at < file_size; at += range_length) {
    request.headers[0].second = "bytes=" + std::to_string(at) + "-" + std::to_string(at + range_length - 1);
    const auto response = zel::datafiles::serve_data_file(scope, request, data_origin, app_origin);
    if (response.status != 206) {
      std::fprintf(stderr, "unexpected status %d at %llu\n", response.status, static_cast<unsigned long long>(at));
      std::exit(1);
    }
    total += response.body.size();
  }
  const std::chrono::duration<double> took = Clock::now() - start;
  if (total != file_size) {
    std::fprintf(stderr, "read %llu bytes, expected %llu\n", static_cast<unsigned long long>(total),
                 static_cast<unsigned long long>(file_size));
    std::exit(1);
  }
  return took.count();
}

// Seconds that dd reports for copying the file to /dev/null (its own figure, without process start).
double read_with_dd(const fs::path& file) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) std::exit(1);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_ends[1], STDERR_FILENO);
    ::close(pipe_ends[0]);
    const std::string input = "if=" + file.string();
    ::execlp("dd", "dd", input.c_str(), "of=/dev/null", "bs=409600", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // "... bytes (...) copied, 0.0512 s, 4.1 GB/s"
  const auto copied = report.find("copied, ");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || copied == std::string::npos) {
    std::fprintf(stderr, "dd failed: %s\n", report.c_str());
    std::exit(1);
  }
  return std::strtod(report.c_str() + copied + 8, nullptr);
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  zel::os::keep_freed_response_memory();  // as the shell does at start
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const fs::path root = fs::temp_directory_path() / ("zel-bench-ranges-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const fs::path file = root / "video sample.bin";  // a space, so the URL carries an escape
  write_file(file);
  read_with_dd(file);  // warms the page cache
  read_through_origin(root, file);

  const double megabytes = static_cast<double>(file_size) / 1e6;
  std::vector<double> ours, dd;
  for (int round = 1; round <= rounds; ++round) {
    ours.push_back(megabytes / read_through_origin(root, file));
    dd.push_back(megabytes / read_with_dd(file));
    std::printf("round %d: serve_data_file %.0f MB/s, dd %.0f MB/s\n", round, ours.back(), dd.back());
  }
  fs::remove_all(root);

  const double ours_median = median(ours), dd_median = median(dd);
  std::printf("\n%llu MiB in %llu-byte ranges, %d rounds each, alternating, page cache warm for both\n",
              static_cast<unsigned long long>(file_size >> 20), static_cast<unsigned long long>(range_length), rounds);
  std::printf("median serve_data_file %.0f MB/s, dd %.0f MB/s, ratio %.3f (target >= 0.8)\n", ours_median,
              dd_median, ours_median / dd_median);
}
