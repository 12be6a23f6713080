// Reads a 200 MiB file through the data-file origin in consecutive 400 KiB ranges, as media
// playback asks for it, against `dd bs=409600` over the same file. Each body is read from its file
// span in 400 KiB reads, and again in the 8 KiB reads the web view makes. The runs alternate for a
// number of rounds; the file is read once beforehand, so all run with the page cache warm.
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
#include <span>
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

// Reads the body as the web view does, `chunk` bytes at a time; the bytes read.
std::uint64_t read_body(zel::platform::Response& response, std::vector<char>& buffer, std::size_t chunk) {
  auto& span = std::get<zel::platform::FileSpan>(response.body);
  std::uint64_t total = 0;
  for (;;) {
    const auto count = span.read(std::span(buffer).first(chunk));
    if (!count) {
      std::fprintf(stderr, "read failed: errno %d\n", count.error());
      std::exit(1);
    }
    if (*count == 0) return total;
    total += *count;
  }
}

// Seconds to read the whole file range by range through serve_data_file, the bodies `chunk` bytes
// at a time.
double read_through_origin(const fs::path& root, const fs::path& file, std::size_t chunk) {
  const zel::files::PathScope scope(root);
  zel::platform::Request request{.url = std::string(data_origin) + "/" + percent_encode(file.string()),
                                 .method = "GET",
                                 .headers = {{"Range", ""}}};
  std::vector<char> buffer(range_length);
  std::uint64_t total = 0;
  const auto start = Clock::now();
  for (std::uint64_t at = 0; at < file_size; at += range_length) {
    request.headers[0].second = "bytes=" + std::to_string(at) + "-" + std::to_string(at + range_length - 1);
    auto response = zel::datafiles::serve_data_file(scope, request, data_origin, app_origin);
    if (response.status != 206) {
      std::fprintf(stderr, "unexpected status %d at %llu\n", response.status, static_cast<unsigned long long>(at));
      std::exit(1);
    }
    total += read_body(response, buffer, chunk);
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
  read_through_origin(root, file, range_length);

  constexpr std::size_t web_view_chunk = 8192;
  const double megabytes = static_cast<double>(file_size) / 1e6;
  std::vector<double> whole_reads, web_view_reads, dd;
  for (int round = 1; round <= rounds; ++round) {
    whole_reads.push_back(megabytes / read_through_origin(root, file, range_length));
    web_view_reads.push_back(megabytes / read_through_origin(root, file, web_view_chunk));
    dd.push_back(megabytes / read_with_dd(file));
    std::printf("round %d: serve_data_file %.0f MB/s (8 KiB reads %.0f MB/s), dd %.0f MB/s\n", round,
                whole_reads.back(), web_view_reads.back(), dd.back());
  }
  fs::remove_all(root);

  const double dd_median = median(dd);
  std::printf("\n%llu MiB in %llu-byte ranges, %d rounds each, alternating, page cache warm for all\n",
              static_cast<unsigned long long>(file_size >> 20), static_cast<unsigned long long>(range_length), rounds);
  for (const auto& [name, figures] : {std::pair{"400 KiB reads", &whole_reads}, {"8 KiB reads", &web_view_reads}}) {
    const double ours = median(*figures);
    std::printf("median serve_data_file, bodies in %s: %.0f MB/s, dd %.0f MB/s, ratio %.3f (target >= 0.8)\n", name,
                ours, dd_median, ours / dd_median);
  }
}
