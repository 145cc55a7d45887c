// The payload parsers of the browser commands, the extension's among them,
// and of the peer's answers.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "EventGroupNames.h"
#include "ExtensionPayloads.h"
#include "FreeText.h"
#include "GeometryAnswers.h"
#include "PayloadFields.h"

namespace {

// Lets a parser refuse its input with a std::exception. Anything thrown that is not one leaves
// this function and ends the run.
template <class Parse>
void expectOnlyExceptions(Parse parse) {
  try {
    parse();
  } catch (const std::exception&) {
    // Bad input is answered with an error; anything else would crash here.
  }
}

}  // namespace

// Gives the same text to each parser in a call of its own, so that one refusing it does not keep
// the others from running. The results are dropped: only the way a parser fails matters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built from pointer and length, so zero bytes in the input stay in the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Browser commands.
  expectOnlyExceptions([&] {
    const auto f = ondrel::requireFields(text, '|', 4, "id|path|size|url");
    ondrel::toSize(f[2]);
  });
  expectOnlyExceptions([&] {
    // "3,4,1,2" reaches all four conversions. The first that throws ends the block, so the click
    // count is tried only after the three before it parsed.
    const auto f = ondrel::requireFields(text, ',', 4, "x,y,up,clickCount");
    ondrel::toInt(f[0]);
    ondrel::toInt(f[1]);
    ondrel::toFlag(f[2]);
    ondrel::toInt(f[3]);
  });
  // The extension's commands.
  expectOnlyExceptions([&] { ondrel::payloads::key(text); });
  expectOnlyExceptions([&] { ondrel::payloads::evaluation(text); });
  expectOnlyExceptions([&] { ondrel::payloads::dialogReply(text); });
  expectOnlyExceptions([&] { ondrel::payloads::frameRate(text); });
  expectOnlyExceptions([&] { ondrel::payloads::zoomLevel(text); });
  expectOnlyExceptions([&] { ondrel::payloads::extendedClick(text); });
  expectOnlyExceptions([&] { ondrel::payloads::extendedMove(text); });
  expectOnlyExceptions([&] { ondrel::payloads::extendedWheel(text); });
  expectOnlyExceptions([&] { ondrel::eventGroupBits(text); });
  expectOnlyExceptions([&] { ondrel::unescapeFreeText(text); });
  expectOnlyExceptions([&] { ondrel::escapeFreeTextField(text); });
  // The peer's answers.
  expectOnlyExceptions([&] { ondrel::parseViewRect(text); });
  expectOnlyExceptions([&] { ondrel::parseRootScreenRect(text); });
  expectOnlyExceptions([&] { ondrel::parseScreenInfo(text); });
  expectOnlyExceptions([&] { ondrel::parseScreenPoint(text); });
  return 0;
}
