// One page's DevTools commands in the order the embedder gave them. CEF
// carries a browser's input, script and navigation to its renderer over
// one ordered channel; DevTools takes them on different paths (input through
// the browser process, script straight to the renderer's agent), where a
// later command can overtake an earlier one. So a command waits until every
// earlier command of another kind that settles has been answered; commands
// of one kind follow each other at once. UI thread only.
#ifndef CEF_STANDIN_SRC_ORDERED_SENDER_H_
#define CEF_STANDIN_SRC_ORDERED_SENDER_H_

#include <array>
#include <deque>
#include <functional>
#include <memory>

namespace standin {

class OrderedSender {
 public:
  enum class Kind {
    kInput,
    kScript,
    kNavigation,
    kGeometry,
    kDevTools,
    kCapture,
    kClipboard,
    kCount
  };
  // Called once the command's answer has come.
  using Answered = std::function<void()>;
  // Sends one command and calls |answered| when its answer comes.
  using SendFn = std::function<void(Answered answered)>;

  OrderedSender() = default;
  OrderedSender(const OrderedSender&) = delete;
  OrderedSender& operator=(const OrderedSender&) = delete;

  // Runs |send| once the commands before it allow. With |settles| later
  // commands of other kinds wait for its answer; a command whose answer may
  // take long for reasons of its own (a navigation, an awaited promise)
  // does not settle.
  void Send(Kind kind, bool settles, SendFn send);

  // Counts every unanswered command of |kind| as settled: Chromium never
  // acknowledges input that reached a document a navigation then replaced,
  // where CEF's renderer drops it and goes on with what follows.
  void Settle(Kind kind);

 private:
  struct Command {
    Kind kind;
    bool settles;
    SendFn send;
  };

  void Pump();
  bool Blocked(Kind kind) const;

  std::deque<Command> waiting_;
  std::array<int, static_cast<size_t>(Kind::kCount)> unsettled_{};
  // Answers of an earlier generation of a kind were settled already.
  std::array<unsigned, static_cast<size_t>(Kind::kCount)> generation_{};
  bool pumping_ = false;
  // Replies still to come hold this: a sender gone leaves them harmless.
  std::shared_ptr<OrderedSender*> self_ = std::make_shared<OrderedSender*>(this);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_ORDERED_SENDER_H_
