#include "platform/gtk/file_span_stream.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zel::platform::gtk {
namespace {

struct FileSpanStream {
  GInputStream parent;
  FileSpan* span;
};

struct FileSpanStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(FileSpanStream, file_span_stream, G_TYPE_INPUT_STREAM)

struct LoopTurn {
  std::mutex mutex;
  std::condition_variable seen;
  bool idle = false;
};

// The web view hands every chunk read to the web process from the event loop and does not wait for
// it to be taken, so a reader that ran ahead would pile the file up in memory. Each read waits until
// the loop has nothing more urgent to do (at most a second, so a busy loop slows a body but never
// stops it).
void wait_for_an_idle_loop() {
  auto turn = std::make_shared<LoopTurn>();
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer data) {
        auto& reached = **static_cast<std::shared_ptr<LoopTurn>*>(data);
        {
          std::lock_guard lock(reached.mutex);
          reached.idle = true;
        }
        reached.seen.notify_one();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<LoopTurn>(turn), +[](gpointer data) { delete static_cast<std::shared_ptr<LoopTurn>*>(data); });
  std::unique_lock lock(turn->mutex);
  turn->seen.wait_for(lock, std::chrono::seconds(1), [&] { return turn->idle; });
}

gssize read_span(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  wait_for_an_idle_loop();
  const auto read = reinterpret_cast<FileSpanStream*>(stream)->span->read({static_cast<char*>(buffer), count});
  if (!read) {
    g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(read.error()), g_strerror(read.error()));
    return -1;
  }
  return static_cast<gssize>(*read);
}

void finalize_span(GObject* object) {
  delete reinterpret_cast<FileSpanStream*>(object)->span;
  G_OBJECT_CLASS(file_span_stream_parent_class)->finalize(object);
}

void file_span_stream_class_init(FileSpanStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = finalize_span;
  G_INPUT_STREAM_CLASS(type)->read_fn = read_span;
}

void file_span_stream_init(FileSpanStream* stream) { stream->span = nullptr; }

}  // namespace

GInputStream* file_span_stream_new(FileSpan span) {
  auto* stream = static_cast<FileSpanStream*>(g_object_new(file_span_stream_get_type(), nullptr));
  stream->span = new FileSpan(std::move(span));
  return G_INPUT_STREAM(stream);
}

}  // namespace zel::platform::gtk
