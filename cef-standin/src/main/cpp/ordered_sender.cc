#include "ordered_sender.h"

namespace standin {

void OrderedSender::Send(Kind kind, bool settles, const std::string& method, Json params,
                         ChromiumEngine::Reply reply) {
  waiting_.push_back({kind, settles, method, std::move(params), std::move(reply)});
  Pump();
}

bool OrderedSender::Blocked(Kind kind) const {
  for (size_t other = 0; other < unsettled_.size(); ++other) {
    if (other != static_cast<size_t>(kind) && unsettled_[other] > 0)
      return true;
  }
  return false;
}

void OrderedSender::Pump() {
  if (pumping_)
    return;  // The outer call goes on with the queue.
  pumping_ = true;
  while (!waiting_.empty() && !Blocked(waiting_.front().kind)) {
    Command command = std::move(waiting_.front());
    waiting_.pop_front();
    ChromiumEngine::Reply reply = std::move(command.reply);
    if (command.settles) {
      const size_t kind = static_cast<size_t>(command.kind);
      ++unsettled_[kind];
      std::weak_ptr<OrderedSender*> weak = self_;
      reply = [weak, kind, reply = std::move(reply)](const Json& result,
                                                     const std::string& error) {
        if (auto alive = weak.lock()) {
          --(*alive)->unsettled_[kind];
          (*alive)->Pump();
        }
        if (reply)
          reply(result, error);
      };
    }
    send_(command.method, std::move(command.params), std::move(reply));
  }
  pumping_ = false;
}

}  // namespace standin
