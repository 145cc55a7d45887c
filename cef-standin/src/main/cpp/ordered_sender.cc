/*
 * Queues commands and sends from the front while no other kind has unanswered settling commands.
 * Send, Settle and each answer that still counts run Pump, so the queue moves whenever one of them
 * may have unblocked it.
 */
#include "ordered_sender.h"

namespace standin {

void OrderedSender::Send(Kind kind, bool settles, SendFn send) {
  waiting_.push_back({kind, settles, std::move(send)});
  Pump();
}

bool OrderedSender::Blocked(Kind kind) const {
  for (size_t other = 0; other < unsettled_.size(); ++other) {
    if (other != static_cast<size_t>(kind) && unsettled_[other] > 0)
      return true;
  }
  return false;
}

void OrderedSender::Settle(Kind kind) {
  const size_t index = static_cast<size_t>(kind);
  if (unsettled_[index] == 0)
    return;
  unsettled_[index] = 0;
  ++generation_[index];
  Pump();
}

void OrderedSender::Pump() {
  if (pumping_)
    return;  // The outer call goes on with the queue.
  pumping_ = true;
  while (!waiting_.empty() && !Blocked(waiting_.front().kind)) {
    Command command = std::move(waiting_.front());
    waiting_.pop_front();
    Answered answered = [] {};
    if (command.settles) {
      const size_t kind = static_cast<size_t>(command.kind);
      ++unsettled_[kind];
      std::weak_ptr<OrderedSender*> weak = self_;
      // Settle zeroes the count and raises the generation. With two commands out at generation 0,
      // their late answers find 1 and return, instead of taking the count to -2.
      answered = [weak, kind, generation = generation_[kind]] {
        auto alive = weak.lock();
        if (!alive || (*alive)->generation_[kind] != generation)
          return;
        --(*alive)->unsettled_[kind];
        (*alive)->Pump();
      };
    }
    command.send(std::move(answered));
  }
  pumping_ = false;
}

}  // namespace standin
