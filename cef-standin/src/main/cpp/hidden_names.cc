/*
 * Puts a random token into the machinery's names and takes it out again. Both directions use the
 * one prefix made for this process, so a name hidden by another process is not recognised.
 */
#include "hidden_names.h"

#include <random>

namespace standin {
namespace {

constexpr std::string_view kPrefix = "__standin";

// "__standin" and 128 random bits in hex, made once per process.
const std::string& HiddenPrefix() {
  static const std::string prefix = [] {
    std::random_device random;
    std::string made(kPrefix);
    made += '_';
    constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
      made += kDigits[random() % 16];
    made += '_';
    return made;
  }();
  return prefix;
}

// The search goes on behind each match in the input, so inserted text is never searched again,
// even though it contains |from| here. |from| must not be empty, or the loop would not advance.
std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  for (size_t found; (found = text.find(from, at)) != std::string_view::npos;) {
    out.append(text.substr(at, found - at));
    out.append(to);
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::string Hidden(std::string_view text) {
  return Replaced(text, kPrefix, HiddenPrefix());
}

// "__standinX" was hidden as "__standin_", 32 hex digits, "_X"; only a name that begins with that
// whole prefix is cut back.
std::string Unhidden(std::string_view name) {
  if (name.substr(0, HiddenPrefix().size()) != HiddenPrefix())
    return std::string(name);
  return std::string(kPrefix) + std::string(name.substr(HiddenPrefix().size()));
}

}  // namespace standin
