#include "download_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include "runtime.h"

namespace standin {
namespace {

// One step of copying on the IO thread, which others share: at most this
// much before the step hands the thread back.
constexpr size_t kBufferSize = 1 << 20;
constexpr int kBuffersPerStep = 8;

}  // namespace

cef_download_interrupt_reason_t FileErrorReason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE;
    case EFBIG:
      return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_TOO_LARGE;
    case ENAMETOOLONG:
      return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_NAME_TOO_LONG;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_TRANSIENT_ERROR;
    default:
      return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED;
  }
}

// The writing itself, in the order it was asked for. IO thread only.
class DownloadFile::Writer : public std::enable_shared_from_this<Writer> {
 public:
  Writer(std::string writing, std::string final_path, Failed failed, Written written)
      : writing_(std::move(writing)),
        final_(std::move(final_path)),
        failed_(std::move(failed)),
        written_(std::move(written)) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { CloseFile(); }

  void Open() {
    fd_ = ::open(writing_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      Fail(errno);
      return;
    }
    struct stat made {};
    regular_ = ::fstat(fd_, &made) == 0 && S_ISREG(made.st_mode);
  }
  void CatchUp(std::string source) { Add({Op::kCatchUp, std::move(source), nullptr}); }
  void StartOver() { Add({Op::kStartOver, std::string(), nullptr}); }
  void Finish(std::string source, Done done) {
    Add({Op::kFinish, std::move(source), std::move(done)});
  }
  void Discard(std::function<void()> then) {
    if (!ended_) {
      ended_ = true;
      ops_.clear();
      CloseFile();
      Remove();
    }
    Runtime::Get().PostUi(std::move(then));
  }

 private:
  struct Op {
    enum Kind { kCatchUp, kStartOver, kFinish } kind;
    std::string source;
    Done done;
  };
  enum class Copied { kAll, kMore, kFailed };

  void Add(Op op) {
    if (ended_)
      return;
    ops_.push_back(std::move(op));
    if (!stepping_) {
      stepping_ = true;
      Step();
    }
  }

  // Works on the first op for a step, then lets the thread go if more is left.
  void Step() {
    StepOps();
    // What the file holds is told as it changes: CEF counts a download's
    // bytes as they reach its file (DownloadFileImpl's BytesSoFar).
    if (!ended_ && offset_ != told_) {
      told_ = offset_;
      Runtime::Get().PostUi([written = written_, length = offset_] { written(length); });
    }
  }

  void StepOps() {
    while (!ended_ && !ops_.empty()) {
      Op& op = ops_.front();
      if (op.kind == Op::kStartOver) {
        if (::ftruncate(fd_, 0) != 0) {
          Fail(errno);
          break;
        }
        offset_ = 0;
      } else {
        const Copied copied = Copy(op);
        if (copied == Copied::kFailed)
          break;
        if (copied == Copied::kMore) {
          Runtime::Get().PostIo([self = shared_from_this()] { self->Step(); });
          return;
        }
        if (op.kind == Op::kFinish) {
          Done done = std::move(op.done);
          const std::string source = op.source;  // |op| goes with the others.
          if (!Complete(source))
            break;
          Runtime::Get().PostUi([done = std::move(done), length = offset_] { done(length); });
        }
      }
      if (!ops_.empty())
        ops_.pop_front();
    }
    stepping_ = false;
  }

  // Copies a step's worth of |op|'s source on from where the file ends.
  Copied Copy(const Op& op) {
    if (op.kind == Op::kFinish && offset_ == 0 && regular_ && MovedWhole(op.source))
      return Copied::kAll;
    const int in = ::open(op.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      // A growing source not there yet, or renamed once whole: the next op has it.
      if (op.kind != Op::kFinish)
        return Copied::kAll;
      Fail(errno, /*ours=*/false);
      return Copied::kFailed;
    }
    buffer_.resize(kBufferSize);
    Copied copied = Copied::kMore;
    for (int n = 0; n < kBuffersPerStep; ++n) {
      const ssize_t got = ::pread(in, buffer_.data(), buffer_.size(), offset_);
      if (got < 0 && errno == EINTR)
        continue;
      if (got < 0) {
        const int error = errno;
        ::close(in);
        Fail(error, /*ours=*/false);
        return Copied::kFailed;
      }
      if (got == 0) {
        copied = Copied::kAll;
        break;
      }
      if (!WriteAll(static_cast<size_t>(got))) {
        ::close(in);
        return Copied::kFailed;
      }
    }
    ::close(in);
    return copied;
  }

  bool WriteAll(size_t length) {
    size_t done = 0;
    while (done < length) {
      const ssize_t put = ::pwrite(fd_, buffer_.data() + done, length - done, offset_);
      if (put < 0 && errno == EINTR)
        continue;
      if (put < 0) {
        Fail(errno);
        return false;
      }
      done += static_cast<size_t>(put);
      offset_ += put;
    }
    return true;
  }

  // Nothing written yet: the whole source takes the file's place, when it
  // lies on the same file system.
  bool MovedWhole(const std::string& source) {
    if (::rename(source.c_str(), final_.c_str()) != 0)
      return false;
    struct stat moved {};
    offset_ = ::stat(final_.c_str(), &moved) == 0 ? moved.st_size : 0;
    if (writing_ != final_)
      ::unlink(writing_.c_str());
    moved_ = true;
    return true;
  }

  // The last byte is in: the file takes its name, the source goes.
  bool Complete(const std::string& source) {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
      Fail(errno);
      return false;
    }
    if (!moved_) {
      if (writing_ != final_ && ::rename(writing_.c_str(), final_.c_str()) != 0) {
        Fail(errno);
        return false;
      }
      ::unlink(source.c_str());
    }
    ended_ = true;
    finished_ = true;
    ops_.clear();
    return true;
  }

  // |ours|: the file's own error, else the source's.
  void Fail(int error, bool ours = true) {
    ended_ = true;
    ops_.clear();
    CloseFile();
    Remove();
    Failed failed = std::move(failed_);
    const cef_download_interrupt_reason_t reason =
        ours ? FileErrorReason(error) : CEF_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED;
    if (failed)
      Runtime::Get().PostUi([failed = std::move(failed), reason] { failed(reason); });
  }

  void CloseFile() {
    if (fd_ >= 0)
      ::close(std::exchange(fd_, -1));
  }

  // What was written goes; a device or the like written to stays.
  void Remove() {
    if (regular_ && !finished_)
      ::unlink(writing_.c_str());
    regular_ = false;
  }

  const std::string writing_;
  const std::string final_;
  Failed failed_;
  const Written written_;
  std::deque<Op> ops_;
  std::vector<char> buffer_;
  int fd_ = -1;
  bool regular_ = false;   // The file is a regular one, which may be removed.
  int64_t offset_ = 0;     // Written so far; the source's bytes before it are in.
  int64_t told_ = 0;       // The length last told.
  bool stepping_ = false;  // A step is on its way.
  bool moved_ = false;     // The source itself became the file.
  bool ended_ = false;
  bool finished_ = false;
};

DownloadFile::DownloadFile(std::string writing,
                           std::string final_path,
                           Failed failed,
                           Written written)
    : writer_(std::make_shared<Writer>(std::move(writing),
                                       std::move(final_path),
                                       std::move(failed),
                                       std::move(written))) {
  Post([](Writer& writer) { writer.Open(); });
}

DownloadFile::~DownloadFile() = default;

void DownloadFile::Post(std::function<void(Writer&)> work) {
  Runtime::Get().PostIo([writer = writer_, work = std::move(work)] { work(*writer); });
}

void DownloadFile::CatchUp(const std::string& source) {
  Post([source](Writer& writer) { writer.CatchUp(source); });
}

void DownloadFile::StartOver() {
  Post([](Writer& writer) { writer.StartOver(); });
}

void DownloadFile::Finish(const std::string& source, Done done) {
  Post([source, done = std::move(done)](Writer& writer) mutable {
    writer.Finish(source, std::move(done));
  });
}

void DownloadFile::Discard(std::function<void()> then) {
  Post([then = std::move(then)](Writer& writer) mutable { writer.Discard(std::move(then)); });
}

}  // namespace standin
