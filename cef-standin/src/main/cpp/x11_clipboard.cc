/*
 * Shares text with the desktop's X11 clipboard from a thread of its own, which alone talks to the
 * display. Own and Read only queue work and wake that thread through an eventfd; Loop takes turns
 * between that work, the X events and the deadline of the read in progress. Owned text stays here
 * and is handed out whenever another program asks. Reads are answered one at a time and in order,
 * and a read that cannot be served gets nullopt rather than silence.
 */
#include "x11_clipboard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "log.h"

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;

// How long a holder of the clipboard has to answer.
constexpr auto kAnswerTime = std::chrono::seconds(1);

// The thread starts in the constructor's body, when all members are initialised, and the
// destructor joins it before closing the eventfd it polls. Read callbacks run on the clipboard
// thread, or on the caller's own thread once the clipboard thread has ended.
class XcbClipboard : public X11Clipboard {
 public:
  XcbClipboard() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this] {
      try {
        Run();
      } catch (const std::exception& e) {
        SLOG_ERROR << "the desktop's clipboard failed: " << e.what();
      }
      // Runs however Run ended: no display, a lost connection, an exception or kQuit. Without it,
      // queued callbacks would never be called.
      FailReads();
    });
  }

  ~XcbClipboard() override {
    Post({Work::kQuit, {}, nullptr});
    thread_.join();
    if (wake_ >= 0)
      close(wake_);
  }

  void Own(std::string text) override { Post({Work::kOwn, std::move(text), nullptr}); }

  void Read(Text done) override { Post({Work::kRead, {}, std::move(done)}); }

 private:
  struct Work {
    enum Kind { kOwn, kRead, kQuit } kind;
    std::string text;
    Text done;
  };

  void Post(Work work) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!ended_) {
        work_.push_back(std::move(work));
        // A moved-from std::function may still hold its target, so it is cleared by hand; a set
        // |done| below then means exactly that the work was refused.
        work.done = nullptr;
      }
    }
    // Called after |lock_| is released, so the callback may itself call Read or Own.
    if (work.done) {
      work.done(std::nullopt);  // The display is gone: nothing to read.
      return;
    }
    // The work is queued before the eventfd is written, so the thread finds it when it wakes.
    const uint64_t one = 1;
    if (wake_ >= 0 && write(wake_, &one, sizeof(one)) < 0) {
      // Already woken: the counter is full.
    }
  }

  // Clipboard thread.
  void Do(Work& work) {
    if (work.kind == Work::kOwn) {
      owned_ = std::move(work.text);
      owning_ = true;
      xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
      xcb_flush(connection_);
      return;
    }
    // Only kRead gets here, since Loop returns on kQuit. One conversion runs at a time because all
    // of them share |property_| and |received_|; FinishRead starts the next one.
    reads_.push_back(std::move(work.done));
    if (!reading_)
      StartRead();
  }

  void Run() {
    const char* display = std::getenv("DISPLAY");
    int screen_number = 0;
    connection_ = xcb_connect(display, &screen_number);
    // xcb_connect returns an object even on failure, so the error has to be asked for; FailReads
    // disconnects that object too.
    if (xcb_connection_has_error(connection_)) {
      SLOG_WARNING << "no connection to the display " << (display ? display : "")
                   << ": the clipboard stays Chromium's own";
      return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // The display's screen number picks the root window: ":0.1" gives 1, so the iterator steps
    // once.
    for (int i = 0; i < screen_number && screens.rem; ++i)
      xcb_screen_next(&screens);
    window_ = xcb_generate_id(connection_);
    // Property events on this window announce the pieces of an INCR transfer; OnProperty depends
    // on them. The window is never mapped and serves only as the selection's owner and the place
    // where answers arrive.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    clipboard_ = Atom("CLIPBOARD");
    utf8_ = Atom("UTF8_STRING");
    targets_ = Atom("TARGETS");
    text_ = Atom("TEXT");
    text_plain_ = Atom("text/plain;charset=utf-8");
    incr_ = Atom("INCR");
    property_ = Atom("STANDIN_CLIPBOARD");
    // Bytes one property change may carry.
    max_bytes_ = xcb_get_maximum_request_length(connection_) * 4 - 64;
    xcb_flush(connection_);
    ready_ = true;
    Loop();
  }

  void Loop() {
    for (;;) {
      std::deque<Work> work;
      {
        std::lock_guard<std::mutex> guard(lock_);
        work.swap(work_);
      }
      for (Work& item : work) {
        if (item.kind == Work::kQuit)
          return;
        Do(item);
      }
      // Drained before poll, because waiting for a reply can move events from the socket into
      // xcb's own queue, where poll would not see them.
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        Handle(*event);
        std::free(event);
      }
      if (xcb_connection_has_error(connection_)) {
        SLOG_WARNING << "the display closed its connection: the clipboard stays Chromium's own";
        return;
      }
      // -1 sleeps until an event or a wake-up; only a read in progress sets a limit.
      int timeout = -1;
      if (reading_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        if (left.count() <= 0) {
          SLOG_WARNING << "the clipboard's holder did not answer in time: Chromium keeps its own";
          FinishRead(std::nullopt);
          // FinishRead may have begun the next read, with a new deadline and perhaps events
          // already queued, so the round starts over instead of going to poll.
          continue;
        }
        // The cast cuts off fractions, so one is added to keep poll from returning just before the
        // deadline: 999.6 ms left becomes 999, then 1000.
        timeout = static_cast<int>(left.count()) + 1;
      }
      pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_, POLLIN, 0}};
      if (poll(fds, 2, timeout) < 0 && errno != EINTR)
        return;
      // One read resets the counter to zero however many posts raised it; the next round takes the
      // whole queue at once.
      if (fds[1].revents & POLLIN) {
        uint64_t count;
        if (read(wake_, &count, sizeof(count)) < 0) {
          // Nothing to take: another wake-up took it.
        }
      }
    }
  }

  // Answers what still waits once the display is gone.
  void FailReads() {
    std::deque<Work> work;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Set under the same lock that empties the queue, so work is either in |work| here or
      // refused by Post; none falls between.
      ended_ = true;
      work.swap(work_);
    }
    ready_ = false;
    for (Work& item : work) {
      if (item.done)
        reads_.push_back(std::move(item.done));
    }
    // The list is moved out before the callbacks run. A callback that calls Read again is answered
    // by Post at once, as |ended_| is set.
    for (Text& done : std::exchange(reads_, {}))
      done(std::nullopt);
    if (connection_) {
      xcb_disconnect(connection_);
      connection_ = nullptr;
    }
  }

  // Creates the atom if the server lacks it and waits for the reply; XCB_ATOM_NONE when there is
  // no reply.
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  void Handle(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client, as SelectionNotify is: 0x9F & 0x7F gives
    // 31, XCB_SELECTION_NOTIFY.
    switch (event.response_type & 0x7F) {
      case XCB_SELECTION_REQUEST:
        Serve(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        break;
      case XCB_SELECTION_CLEAR:
        // Another owner has taken the clipboard, so the text kept for serving is dropped.
        if (reinterpret_cast<const xcb_selection_clear_event_t&>(event).selection == clipboard_) {
          owning_ = false;
          owned_.clear();
        }
        break;
      case XCB_SELECTION_NOTIFY:
        OnConverted(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
        break;
      case XCB_PROPERTY_NOTIFY:
        OnProperty(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        break;
      default:
        break;
    }
  }

  // Another program asks for the text this one holds.
  void Serve(const xcb_selection_request_event_t& request) {
    // Old clients may leave the property out; by convention the target's name is then used. From
    // here on, XCB_ATOM_NONE in |property| means a refusal.
    xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (!owning_ || request.selection != clipboard_) {
      property = XCB_ATOM_NONE;
    } else if (request.target == targets_) {
      // TARGETS is answered with the list of formats; it has to match the targets accepted in the
      // next branch.
      const xcb_atom_t offered[] = {targets_, utf8_, text_plain_, text_, XCB_ATOM_STRING};
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                          XCB_ATOM_ATOM, 32, std::size(offered), offered);
    } else if (request.target == utf8_ || request.target == text_plain_ ||
               request.target == text_ || request.target == XCB_ATOM_STRING) {
      const std::string bytes = request.target == XCB_ATOM_STRING ? Latin1(owned_) : owned_;
      if (bytes.size() > max_bytes_) {
        SLOG_WARNING << "the clipboard's " << bytes.size()
                     << " bytes are more than one answer to the display carries";
        property = XCB_ATOM_NONE;
      } else {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            request.target == XCB_ATOM_STRING ? xcb_atom_t{XCB_ATOM_STRING} : utf8_,
                            8, static_cast<uint32_t>(bytes.size()), bytes.data());
      }
    } else {
      property = XCB_ATOM_NONE;
    }
    // Sent for refusals too, since the asking program waits for this event. The data is written to
    // its property first, so it is there when the event arrives.
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
  }

  // STRING is Latin-1 by convention. "é" (C3 A9) gives (3 << 6) | 0x29 = 0xE9 and is kept; U+0100
  // (C4 80) gives 0x100 and becomes '?'. A longer sequence such as "€" (E2 82 AC) becomes a single
  // '?', its continuation bytes skipped. A stray continuation byte is dropped.
  static std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
        const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        out += code < 0x100 ? static_cast<char>(code) : '?';
      } else if (c >= 0xC0) {
        out += '?';
        while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
          ++i;
      }
    }
    return out;
  }

  void StartRead() {
    if (reads_.empty())
      return;
    if (!ready_) {
      FinishRead(std::nullopt);
      return;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
    const xcb_window_t holder = owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(owner);
    if (holder == XCB_WINDOW_NONE || holder == window_) {
      FinishRead(std::nullopt);  // Nobody's, or Chromium's already.
      return;
    }
    reading_ = true;
    incremental_ = false;
    received_.clear();
    deadline_ = Clock::now() + kAnswerTime;
    // Clears what an earlier read may have left, before the holder writes its answer to the same
    // property.
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, clipboard_, utf8_, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
  }

  // The holder's answer: the text, or the start of it in pieces (INCR).
  void OnConverted(const xcb_selection_notify_event_t& notify) {
    if (!reading_ || notify.requestor != window_ || notify.selection != clipboard_)
      return;
    if (notify.property == XCB_ATOM_NONE) {
      SLOG_WARNING << "the clipboard's holder has no text: Chromium keeps its own";
      FinishRead(std::nullopt);
      return;
    }
    xcb_atom_t type = XCB_ATOM_NONE;
    std::string bytes = TakeProperty(&type);
    // The bytes that come with INCR are not text and are dropped; the pieces follow through
    // OnProperty.
    if (type == incr_) {
      incremental_ = true;
      deadline_ = Clock::now() + kAnswerTime;
      return;  // Deleting the property asked for the first piece.
    }
    FinishRead(std::move(bytes));
  }

  void OnProperty(const xcb_property_notify_event_t& notify) {
    // Deletions raise this event too, including those made by TakeProperty, so only new values
    // count.
    if (!reading_ || !incremental_ || notify.window != window_ || notify.atom != property_ ||
        notify.state != XCB_PROPERTY_NEW_VALUE)
      return;
    xcb_atom_t type = XCB_ATOM_NONE;
    const std::string piece = TakeProperty(&type);
    // An empty piece ends the transfer. The text moves into FinishRead's parameter before that
    // method clears |received_|.
    if (piece.empty()) {
      FinishRead(std::move(received_));
      return;
    }
    received_ += piece;
    // The time limit applies to each piece, not to the whole transfer, so a long text may take
    // longer than kAnswerTime.
    deadline_ = Clock::now() + kAnswerTime;
  }

  // The property's bytes, deleted as they are read.
  std::string TakeProperty(xcb_atom_t* type) {
    // The length is in units of four bytes and large enough to ask for the whole value; the server
    // deletes a property only when nothing of it is left unread. In an INCR transfer that deletion
    // asks the holder for the next piece.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 1, window_, property_,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                               nullptr);
    std::string bytes;
    if (reply) {
      *type = reply->type;
      const int length = xcb_get_property_value_length(reply);
      if (length > 0)
        bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)), length);
      std::free(reply);
    }
    xcb_flush(connection_);
    return bytes;
  }

  // Ends the current read and starts the next. State is reset and the callback taken off the queue
  // before it is called. When nobody holds the clipboard, StartRead comes straight back here,
  // until |reads_| is empty.
  void FinishRead(std::optional<std::string> text) {
    reading_ = false;
    incremental_ = false;
    received_.clear();
    if (reads_.empty())
      return;
    Text done = std::move(reads_.front());
    reads_.pop_front();
    done(std::move(text));
    StartRead();
  }

  const int wake_;
  std::mutex lock_;
  std::deque<Work> work_;  // Guarded by |lock_|.
  // Once true it stays true, and Post takes no more work.
  bool ended_ = false;     // Guarded by |lock_|.
  std::thread thread_;

  // The clipboard's thread only.
  xcb_connection_t* connection_ = nullptr;
  // True from the end of the setup in Run until FailReads.
  bool ready_ = false;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = 0, utf8_ = 0, targets_ = 0, text_ = 0, text_plain_ = 0, incr_ = 0,
             property_ = 0;
  size_t max_bytes_ = 0;
  std::string owned_;
  bool owning_ = false;
  std::deque<Text> reads_;
  bool reading_ = false;
  bool incremental_ = false;
  std::string received_;
  Clock::time_point deadline_;
};

}  // namespace

// Only checks that DISPLAY is set; the connection is made later on the thread. A display that
// cannot be opened still yields an object, whose reads get nullopt.
std::unique_ptr<X11Clipboard> X11Clipboard::Connect() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    return nullptr;
  return std::make_unique<XcbClipboard>();
}

}  // namespace standin
