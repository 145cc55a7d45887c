// The rest of a download that was paused, fetched by Chromium in a hidden
// page of the stand-in's and read here as the page would read it: Chromium
// can only cancel its own downloads, not pause them. The server is asked for
// the bytes from where the file ends (a Range request, as Chromium resumes a
// download); one that sends the whole body again has it written from the
// start. Reading stops while held, and the server waits. UI thread only.
#ifndef CEF_STANDIN_SRC_RANGE_TRANSFER_H_
#define CEF_STANDIN_SRC_RANGE_TRANSFER_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "chromium_engine.h"
#include "include/internal/cef_types.h"

namespace standin {

class RangeTransfer : public std::enable_shared_from_this<RangeTransfer> {
 public:
  // The file's length so far: 0 when the server sent the whole body again
  // and the file started over.
  using Progress = std::function<void(int64_t length)>;
  // The file is whole, or the transfer failed for |reason|.
  using Done = std::function<void(bool ok, cef_download_interrupt_reason_t reason)>;

  // Appends what |url| has beyond the |file|'s current length.
  static std::shared_ptr<RangeTransfer> Start(ChromiumEngine& engine,
                                              const std::string& url,
                                              const std::string& file,
                                              Progress progress,
                                              Done done);
  RangeTransfer(const RangeTransfer&) = delete;
  RangeTransfer& operator=(const RangeTransfer&) = delete;
  ~RangeTransfer();

  void Hold();
  void Go();
  // Ends it; nothing more is told.
  void Stop();

 private:
  RangeTransfer(ChromiumEngine& engine, std::string url, std::string file, Progress, Done);
  void Open();
  void OnEvent(const std::string& method, const Json& params);
  void OnRequest(const Json& params);
  void OnResponse(const Json& params);
  void ReadNext();
  void Finish(bool ok, cef_download_interrupt_reason_t reason);
  void Send(const std::string& method, Json params, ChromiumEngine::Reply reply = nullptr);

  ChromiumEngine& engine_;
  const std::string url_;
  const std::string file_;
  Progress progress_;
  Done done_;
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> out_;
  int64_t length_ = 0;
  int64_t whole_length_ = -1;  // What the response says the file comes to; -1 unknown.
  std::string target_;
  std::string session_;
  std::string request_;  // The document's request, once paused.
  std::string stream_;
  bool held_ = false;
  bool reading_ = false;
  bool ended_ = false;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_RANGE_TRANSFER_H_
