#include "ordered_sender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace standin {
namespace {

using Kind = OrderedSender::Kind;

// Records what was sent and keeps each command's answer for the test to give.
struct Recorder {
  std::vector<std::string> sent;
  std::vector<OrderedSender::Answered> answers;

  OrderedSender::SendFn Command(std::string name) {
    return [this, name](OrderedSender::Answered answered) {
      sent.push_back(name);
      answers.push_back(std::move(answered));
    };
  }
};

TEST(OrderedSender, ACommandWaitsForEarlierUnansweredCommandsOfOtherKinds) {
  OrderedSender sender;
  Recorder r;
  sender.Send(Kind::kInput, true, r.Command("click"));
  sender.Send(Kind::kInput, true, r.Command("key"));
  sender.Send(Kind::kScript, true, r.Command("script"));
  EXPECT_EQ(r.sent, (std::vector<std::string>{"click", "key"}));
  r.answers[0]();
  EXPECT_EQ(r.sent.size(), 2u);
  r.answers[1]();
  EXPECT_EQ(r.sent, (std::vector<std::string>{"click", "key", "script"}));
}

TEST(OrderedSender, InputANavigationSwallowedNoLongerHoldsBackWhatFollows) {
  OrderedSender sender;
  Recorder r;
  sender.Send(Kind::kInput, true, r.Command("lost move"));
  sender.Send(Kind::kScript, true, r.Command("script"));
  ASSERT_EQ(r.sent.size(), 1u);

  sender.Settle(Kind::kInput);
  EXPECT_EQ(r.sent, (std::vector<std::string>{"lost move", "script"}));

  // A late answer to the settled command must not count for later input.
  sender.Send(Kind::kInput, true, r.Command("click"));  // Waits for the script.
  r.answers[1]();                                       // The script's answer.
  sender.Send(Kind::kScript, true, r.Command("second script"));
  r.answers[0]();  // The lost move's answer after all.
  EXPECT_EQ(r.sent, (std::vector<std::string>{"lost move", "script", "click"}));
  r.answers[2]();
  EXPECT_EQ(r.sent.back(), "second script");
}

}  // namespace
}  // namespace standin
